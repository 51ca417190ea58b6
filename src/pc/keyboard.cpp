// The console keyboard: a BIOS-like buffer of characters that the host
// fills and kbhit/getch drain.
#include <csignal>
#include <deque>

#include "pc/host.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/pc_internal.h"

namespace firedemo {

namespace {

constexpr int64_t kGetchPollNs = 5000000;

std::deque<uint8_t> keyBuffer;
int64_t keyBufferLimit = 0;
volatile std::sig_atomic_t interruptRequested = 0;

void OnInterrupt(int signalNumber) {
  interruptRequested = 1;
  std::signal(signalNumber, SIG_DFL);
}

void TakeInput(bool waitingForKey) {
  host::PollInput(waitingForKey);
  if (interruptRequested) {
    interruptRequested = 0;
    machine::PushEscapeFirst();
  }
}

bool Fits(int64_t characters) {
  return keyBufferLimit == 0 || static_cast<int64_t>(keyBuffer.size()) + characters <= keyBufferLimit;
}

}  // namespace

int kbhit() {
  machine::CatchUpDisplay();
  TakeInput(false);
  return keyBuffer.empty() ? 0 : 1;
}

int getch() {
  machine::CatchUpDisplay();
  TakeInput(false);
  while (keyBuffer.empty()) {
    machine::WaitUntil(host::Now() + kGetchPollNs);
    TakeInput(true);
  }
  const uint8_t character = keyBuffer.front();
  keyBuffer.pop_front();
  return character;
}

namespace machine {

void ResetKeyboard() {
  keyBuffer.clear();
  keyBufferLimit = 0;
  interruptRequested = 0;
}

void PushKey(uint8_t character) {
  if (Fits(1)) keyBuffer.push_back(character);
}

void PushExtendedKey(uint8_t scanCode) {
  if (!Fits(2)) return;
  keyBuffer.push_back(kExtendedKeyPrefix);
  keyBuffer.push_back(scanCode);
}

void PushEscapeFirst() { keyBuffer.push_front(kKeyEscape); }

int64_t KeysWaiting() { return static_cast<int64_t>(keyBuffer.size()); }

void SetKeyBufferLimit(int64_t characters) { keyBufferLimit = characters; }

void EndOnInterrupt() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
}

}  // namespace machine
}  // namespace firedemo
