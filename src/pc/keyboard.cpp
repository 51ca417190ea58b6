// The console keyboard: a BIOS-like buffer of characters that the host
// fills and kbhit/getch drain.
#include <deque>

#include "pc/host.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/pc_internal.h"

namespace firedemo {

namespace {

constexpr uint8_t kEscape = 27;
constexpr int64_t kGetchPollNs = 5000000;

std::deque<uint8_t> keyBuffer;
int64_t keyBufferLimit = 0;

bool Fits(int64_t characters) {
  return keyBufferLimit == 0 || static_cast<int64_t>(keyBuffer.size()) + characters <= keyBufferLimit;
}

}  // namespace

int kbhit() {
  machine::CatchUpDisplay();
  host::PollInput(false);
  return keyBuffer.empty() ? 0 : 1;
}

int getch() {
  machine::CatchUpDisplay();
  host::PollInput(false);
  while (keyBuffer.empty()) {
    machine::WaitUntil(host::Now() + kGetchPollNs);
    host::PollInput(true);
  }
  const uint8_t character = keyBuffer.front();
  keyBuffer.pop_front();
  return character;
}

namespace machine {

void ResetKeyboard() {
  keyBuffer.clear();
  keyBufferLimit = 0;
}

void PushKey(uint8_t character) {
  if (Fits(1)) keyBuffer.push_back(character);
}

void PushExtendedKey(uint8_t scanCode) {
  if (!Fits(2)) return;
  keyBuffer.push_back(0);
  keyBuffer.push_back(scanCode);
}

void PushEscapeFirst() { keyBuffer.push_front(kEscape); }

int64_t KeysWaiting() { return static_cast<int64_t>(keyBuffer.size()); }

void SetKeyBufferLimit(int64_t characters) { keyBufferLimit = characters; }

}  // namespace machine
}  // namespace firedemo
