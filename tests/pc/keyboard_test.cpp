// The keyboard buffer behind kbhit and getch.
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "host/headless.h"
#include "host/signals.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace firedemo {
namespace {

std::vector<int> Drain() {
  // Asking kbhit before each getch means getch isn't called on an empty buffer.
  std::vector<int> out;
  while (kbhit()) out.push_back(getch());
  return out;
}

class KeyboardTest : public ::testing::Test {
 protected:
  // The machine's state outlives a test, so each one starts from a reset.
  void SetUp() override { headless::ResetMachine(); }
};

TEST_F(KeyboardTest, CharactersComeOutInOrderAndExtendedKeysAsTwo) {
  EXPECT_EQ(kbhit(), 0);
  machine::PushKey('a');
  machine::PushExtendedKey(72);
  machine::PushKey('K');
  EXPECT_EQ(Drain(), (std::vector<int>{'a', 0, 72, 'K'}));
}

TEST_F(KeyboardTest, EscapeGoesAheadOfWaitingKeys) {
  headless::TypeKeys("jk");
  machine::PushEscapeFirst();
  EXPECT_EQ(Drain(), (std::vector<int>{27, 'j', 'k'}));
}

TEST_F(KeyboardTest, AFullBufferDropsWholeKeys) {
  machine::SetKeyBufferLimit(3);
  machine::PushKey('a');
  machine::PushKey('b');
  machine::PushExtendedKey(75);  // needs two places, one is left
  // The dropped extended key took no place, so 'c' fills the third and 'd' is the next to be
  // dropped.
  machine::PushKey('c');
  machine::PushKey('d');
  EXPECT_EQ(Drain(), (std::vector<int>{'a', 'b', 'c'}));
}

TEST_F(KeyboardTest, AnEndSignalDeliversEscapeFirstOnce) {
  std::signal(SIGHUP, SIG_DFL);  // as a shell starts a program, even under nohup
  host::EndRunOnSignals("keyboard_test");
  // Typed before the signal, so the 27 has a waiting key to overtake.
  headless::TypeKeys("z");
  std::raise(SIGHUP);
  EXPECT_EQ(Drain(), (std::vector<int>{27, 'z'}));
  // A second drain shows that the signal's escape isn't delivered again.
  headless::TypeKeys("y");
  EXPECT_EQ(Drain(), (std::vector<int>{'y'}));
  EXPECT_EQ(host::RunStatus(0), 128 + SIGHUP);
  // Signal handling belongs to the whole process, so the default is put back for whatever runs
  // next.
  std::signal(SIGHUP, SIG_DFL);
}

TEST_F(KeyboardTest, EndAfterRetraceStartsDeliversEscapeOnce) {
  headless::TypeKeys("ab");
  headless::EndAfterRetraceStarts(1);
  SetVideoMode(kModeGraphics);
  // 'a' is taken before the end comes, which leaves 'b' for the escape to overtake.
  EXPECT_EQ(getch(), 'a');
  ReadPort(kPortInputStatus1);
  ReadPort(kPortInputStatus1);  // the first retrace start
  EXPECT_EQ(Drain(), (std::vector<int>{27, 'b'}));
}

}  // namespace
}  // namespace firedemo
