// Every byte the display shows over a long run with keys, against the
// hash recorded from the straightforward routines: any change to any frame
// or colour fails here. The data files are a fixed copy, so a change to the
// generator does not move the hash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <ios>
#include <string>

#include "driver/demo.h"
#include "files.h"
#include "host/headless.h"
#include "pc/machine.h"
#include "system_reset.h"

namespace firedemo {
namespace {

// FNV-1a, 64 bits, over the stream firedemo-capture --raw writes: per
// refresh the 64000 bytes of video memory, then the 768 DAC bytes.
struct Fnv64 {
  uint64_t hash = 14695981039346656037ull;
  void Add(const uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      hash ^= bytes[i];
      hash *= 1099511628211ull;
    }
  }
};

// Both directions on every axis, past every bound (the model leaves the
// depth range and comes back), capitals, extended keys and other characters.
std::string ScriptedKeys() {
  return std::string(25, 'k') + std::string(70, 'j') + std::string(30, 'k') + std::string(20, 'i') +
         std::string(45, 'm') + std::string(20, 'i') + "JKIMZA" + std::string("\0H\0P\0K\0M\0G\0O", 12) + " x/\r" +
         std::string(330, 'z') + std::string(620, 'a') + std::string(280, 'z') + "AZMIKJ";
}

TEST(FramesTest, LongScriptedRunShowsTheRecordedFrames) {
  test::ResetSystemToProgramStart();
  ASSERT_EQ(chdir(test::kSceneDataDir), 0);
  Fnv64 stream;
  int64_t refreshes = 0;
  headless::OnRefresh([&](const uint8_t* videoMemory, const machine::Dac& dac) {
    stream.Add(videoMemory, 64000);
    stream.Add(&dac[0][0], sizeof dac);
    ++refreshes;
  });
  headless::TypeKeys(ScriptedKeys());
  headless::EndAfterRetraceStarts(3001);  // the cleared frame and 3000 of the loop
  EXPECT_EQ(RunDemo(), 0);
  EXPECT_EQ(refreshes, 3001);
  // The stream is what firedemo-capture --data tests/driver/scene_data
  // --frames 3000 --raw - writes with these keys (--keys spells \r as \x0d;
  // docs/HACKING.md has the whole command). After a change meant to alter
  // the frames, take the new value from this test's failure message.
  EXPECT_EQ(stream.hash, 0x8376fb4818bcb2f6ull) << "the frames' hash is now 0x" << std::hex << stream.hash;
}

}  // namespace
}  // namespace firedemo
