// Running a program of the build as a child process for tests.
#include "tool_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "temp_dir.h"

namespace firedemo::test {

TempDir* GeneratedDataTest::data = nullptr;

void GeneratedDataTest::SetUpTestSuite() {
  data = new TempDir;
  ASSERT_EQ(RunTool(FIREDEMO_ASSETS, {data->path()}).status, 0);
}

void GeneratedDataTest::TearDownTestSuite() {
  delete data;
  data = nullptr;
}

ToolResult RunTool(const std::string& program, const std::vector<std::string>& args,
                   const std::function<bool()>& interruptWhen, int signalNumber, int times) {
  // Output goes to files, so a large output cannot stall the child.
  TempDir streams;
  const std::string outPath = streams.File("out"), errPath = streams.File("err");
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // As a shell starts a program in the foreground, even if these tests
    // were started under nohup or in the background.
    for (int number : {SIGINT, SIGTERM, SIGHUP}) signal(number, SIG_DFL);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  ToolResult result;
  int status = 0;
  bool ended = false;
  struct rusage usage = {};
  while (interruptWhen && !ended) {
    ended = wait4(child, &status, WNOHANG, &usage) == child;
    if (!ended && interruptWhen()) {
      kill(child, signalNumber);
      for (int sent = 1; sent < times && !ended; ++sent) {
        usleep(200000);
        ended = wait4(child, &status, WNOHANG, &usage) == child;
        if (!ended) kill(child, signalNumber);
      }
      break;
    }
    usleep(10000);
  }
  if (!ended) wait4(child, &status, 0, &usage);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.peakKilobytes = usage.ru_maxrss;
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

}  // namespace firedemo::test
