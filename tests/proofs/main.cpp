// firedemo-proofs: the exhaustive precision proofs (scripts/reliability.sh
// runs it; docs/PRECISION.md explains what it proves). Prints the counts
// checked and the time taken; exit status 1 when anything differs.
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine3d/engine.h"
#include "proofs.h"

namespace firedemo::proofs {
namespace {

// The turn's domain: every pair within +-2048 (a model's coordinates are
// 8-bit and a turn keeps a vertex's length, so its turns stay within +-222),
// and every pair within +-256 with all nine neighbouring tables.
constexpr int kTurnRadius = 2048;
constexpr int kAllTablesRadius = 256;
// Values of a, or depths, in one job: 17 jobs for each angle of the turns and 256 for the
// projection.
constexpr int kSlice = 256;

// The results of one proof, gathered from many jobs. The lock guards tally and sensitive while
// workers merge into them; the mutex also makes a Part impossible to copy or move, so jobs refer
// to it by pointer.
struct Part {
  explicit Part(const char* title) : name(title) {}
  const char* name;
  Tally tally;
  std::vector<Sensitivity> sensitive;
  std::mutex lock;
};

// One slice of a proof. run writes to the tally and list it is handed, not to part, so it needs no
// lock of its own.
struct Job {
  Part* part;
  std::function<void(Tally*, std::vector<Sensitivity>*)> run;
};

// Runs the jobs on the given number of threads and returns when all are done. After the joins the
// parts can be read without their locks. With threads at 0 nothing would run, so the caller must
// pass at least 1.
void RunJobs(std::vector<Job>& jobs, unsigned threads) {
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // The atomic increment hands each index to one worker, and a thread that draws short jobs
    // simply takes more of them. A worker stops at the first index past the end.
    for (size_t j; (j = next++) < jobs.size();) {
      Tally tally;
      std::vector<Sensitivity> sensitive;
      jobs[j].run(&tally, &sensitive);
      // Taken after the slice is computed, so threads wait for each other just during the short
      // merge.
      std::lock_guard<std::mutex> hold(jobs[j].part->lock);
      jobs[j].part->tally.Add(tally);
      MergeSensitivities(sensitive, &jobs[j].part->sensitive);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
}

const char* StepName(int step) { return step < 0 ? "-1 ulp" : step > 0 ? "+1 ulp" : "as is"; }

std::string Thousands(uint64_t n) {
  std::string digits = std::to_string(n);
  // Works from the right so that the positions still to come stay valid: 1234567 becomes 1234,567
  // and then 1,234,567. Stopping at i > 0 keeps 123 from becoming ,123.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return digits;
}

// The processors this process may run on (as nproc counts them).
unsigned UsableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

int Main(int argc, char** argv) {
  unsigned threads = UsableProcessors();
  if (argc == 3 && std::strcmp(argv[1], "--threads") == 0) {
    // Text that isn't a number gives 0, which is raised to 1 below, as is an unknown processor
    // count.
    threads = static_cast<unsigned>(std::atoi(argv[2]));
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: firedemo-proofs [--threads N]\n");
    return 2;
  }
  if (threads == 0) threads = 1;
  const auto started = std::chrono::steady_clock::now();
  // Comes before the tables are compared and the jobs started, since both read cosTable and
  // sinTable.
  InitEngine();
  bool passed = true;

  const CorrectTables correct = ComputeCorrectTables();
  int differing = 0;
  std::string listed;
  for (int i = 0; i < kTrigEntries; ++i) {
    for (const auto& [platform, right, name] :
         {std::tuple{cosTable[i], correct.cosine[i], "cos"}, std::tuple{sinTable[i], correct.sine[i], "sin"}}) {
      if (platform == right) continue;
      ++differing;
      // Names the first 12 entries; the count goes on, and the report adds dots when it passes 12.
      if (differing <= 12) listed += std::string(" ") + name + "[" + std::to_string(i) + "]";
      // nextafter gives the neighbour of the right value on the platform's side, so inequality
      // means a distance of more than one ulp. A difference of exactly one is counted but doesn't
      // fail the run.
      if (platform != std::nextafter(right, platform)) {
        std::printf("FAIL: %s[%d] of this C library is more than one ulp from the correctly rounded value\n", name, i);
        passed = false;
      }
    }
  }
  std::printf(
      "tables: correctly rounded in binary128, the closest exact value %.3g ulp from a rounding midpoint;\n"
      "  this C library's tables differ from them by one ulp in %d of 720 entries%s%s\n",
      correct.closestToMidpoint, differing, listed.c_str(), differing > 12 ? " ..." : "");
  // Written as a negated comparison so that a NaN fails too.
  if (!(correct.closestToMidpoint > 1e-9)) {
    std::printf("FAIL: an entry lies too near a rounding midpoint to be rounded with certainty\n");
    passed = false;
  }

  Part turns{"turns"}, allTables{"turns, all nine tables"}, projection{"projection"};
  std::vector<Job> jobs;
  for (int angle = 1; angle < kTrigEntries; ++angle) {
    for (int a = -kTurnRadius; a <= kTurnRadius; a += kSlice) {
      // 4097 values don't divide by 256: the last slice starts at 2048 and is cut to that single
      // value.
      const int to = std::min(a + kSlice - 1, kTurnRadius);
      // angle, a and to are copied because the loops change them before the job runs; correct is
      // taken by reference and lives until Main returns.
      jobs.push_back({&turns, [=, &correct](Tally* t, std::vector<Sensitivity>* s) {
                        ProveTurns(angle, a, to, kTurnRadius, correct, t, s);
                      }});
    }
  }
  // 65536 depths are exactly 256 slices, so the last ends at 32767 and needs no cut.
  for (int z = -32768; z <= 32767; z += kSlice) {
    jobs.push_back({&projection, [=](Tally* t, std::vector<Sensitivity>*) { ProveProjection(z, z + kSlice - 1, t); }});
  }
  // One job per angle takes the whole square, 513 * 513 pairs with 36 results each.
  for (int angle = 1; angle < kTrigEntries; ++angle) {
    jobs.push_back({&allTables, [=, &correct](Tally* t, std::vector<Sensitivity>* s) {
                      ProveTurnsAllTables(angle, -kAllTablesRadius, kAllTablesRadius, kAllTablesRadius, correct, t, s);
                    }});
  }
  RunJobs(jobs, threads);

  std::printf(
      "turns: %s coordinates turned by RotateBatch (359 angles, every pair within +-%d), each the\n"
      "  truncation of the extended and of the double sum; %s pairs within 2^-30 of a whole number,\n"
      "  turned with the nine neighbouring tables too (%s results)\n",
      Thousands(turns.tally.checked).c_str(), kTurnRadius, Thousands(turns.tally.nearWhole).c_str(),
      Thousands(turns.tally.neighbourChecks).c_str());
  std::printf(
      "turns, all nine tables: %s results (every pair within +-%d, both coordinates, double and\n"
      "  extended), each the truncation with the correctly rounded table\n",
      Thousands(allTables.tally.neighbourChecks).c_str(), kAllTablesRadius);
  std::printf(
      "projection: %s coordinates from ProjectBatch (every 16-bit coordinate and depth, x and y),\n"
      "  each the truncation of the extended and of the double projection; %s near a whole number\n",
      Thousands(projection.tally.checked).c_str(), Thousands(projection.tally.nearWhole).c_str());
  for (Part* part : {&turns, &allTables, &projection}) {
    // Each tally keeps at most eight descriptions; the full number of differences follows from
    // failureCount.
    for (const Failure& f : part->tally.failures) std::printf("FAIL: %s\n", f.what.c_str());
    if (part->tally.failureCount != 0) {
      std::printf("FAIL: %s: %s differences\n", part->name, Thousands(part->tally.failureCount).c_str());
      passed = false;
    }
  }
  // Table values that would change a turn: this library must give the
  // correctly rounded value there.
  bool anySensitive = false;
  // The projection is left out because it uses no sine or cosine table and its jobs record no
  // sensitivities.
  for (Part* part : {&turns, &allTables}) {
    for (const Sensitivity& s : part->sensitive) {
      anySensitive = true;
      const bool right = cosTable[s.angle] == correct.cosine[s.angle] && sinTable[s.angle] == correct.sine[s.angle];
      std::printf("%s: angle %d with cos %s and sin %s changes %s inputs, the first (%d, %d)%s\n", part->name, s.angle,
                  StepName(s.cosineStep), StepName(s.sineStep), Thousands(s.changed).c_str(), s.a, s.b,
                  right ? "; this library's entry is the correctly rounded one" : "");
      // A sensitive angle is harmless while both entries of this library are the correct ones.
      // Otherwise the library may itself hold the value that changes a turn, so the run fails.
      if (!right) passed = false;
    }
  }
  if (!anySensitive) std::printf("no table value one ulp from the correctly rounded one changes a turn\n");

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%s in %.1f s on %u threads\n", passed ? "proofs passed" : "PROOFS FAILED", seconds, threads);
  return passed ? 0 : 1;
}

}  // namespace
}  // namespace firedemo::proofs

int main(int argc, char** argv) { return firedemo::proofs::Main(argc, argv); }
