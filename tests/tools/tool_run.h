// Runs a program of the build as a child process, as a user would.
#pragma once
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "files.h"  // ReadFile, for what a tool wrote
#include "temp_dir.h"

namespace firedemo::test {

struct ToolResult {
  int status = -1;         // exit status, or -1 when it did not exit normally
  std::string out;         // standard output
  std::string err;         // standard error
  long peakKilobytes = 0;  // the most memory it held at once (its largest resident set)
};

// With interruptWhen, signalNumber is sent as soon as it returns true, and
// sent again 200 ms later while the program runs, times in all.
ToolResult RunTool(const std::string& program, const std::vector<std::string>& args,
                   const std::function<bool()>& interruptWhen = nullptr, int signalNumber = SIGINT, int times = 1);

// A suite whose tests share one data folder written by firedemo-assets:
// made before the suite's first test, removed after its last.
class GeneratedDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static TempDir* data;
};

}  // namespace firedemo::test
