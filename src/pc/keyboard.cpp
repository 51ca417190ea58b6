// The console keyboard: a BIOS-like buffer of characters that the host
// fills and kbhit/getch drain.
#include <deque>
#include <vector>

#include "pc/host.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/pc_internal.h"

namespace firedemo {

namespace {

// In nanoseconds, so 5 ms: how long a blocked getch sleeps between two looks at the host's input.
constexpr int64_t kGetchPollNs = 5000000;

std::deque<uint8_t> keyBuffer;
int64_t keyBufferLimit = 0;
int64_t keyChecks = 0;
bool logKeysRead = false;
std::vector<machine::PictureKey> keysRead;
std::deque<machine::PictureKey> replayQueue;

// Stops at the first key not yet due, so keys must be queued in ascending picture order: at check
// 5, pictures 3, 7, 4 release only the 3.
void GiveReplayKeys() {
  while (!replayQueue.empty() && replayQueue.front().picture <= keyChecks) {
    keyBuffer.push_back(replayQueue.front().code);
    replayQueue.pop_front();
  }
}

// With a limit of 15 and 14 waiting, a plain key fits but an extended key's two characters do not.
bool Fits(int64_t characters) {
  return keyBufferLimit == 0 || static_cast<int64_t>(keyBuffer.size()) + characters <= keyBufferLimit;
}

}  // namespace

int kbhit() {
  // Counted first: from here on video memory holds the picture of this number.
  ++keyChecks;
  machine::CatchUpDisplay();
  host::PollInput(false);
  GiveReplayKeys();
  return keyBuffer.empty() ? 0 : 1;
}

int getch() {
  machine::CatchUpDisplay();
  host::PollInput(false);
  // Replay keys enter through kbhit alone, so only the host can end this wait.
  while (keyBuffer.empty()) {
    machine::WaitUntil(host::Now() + kGetchPollNs);
    host::PollInput(true);
  }
  const uint8_t character = keyBuffer.front();
  keyBuffer.pop_front();
  // Stamped with the latest kbhit's count, so a replay releases it at that same check; an extended
  // key makes two entries.
  if (logKeysRead) keysRead.push_back({keyChecks, character});
  return character;
}

namespace machine {

// Limit and logging are cleared too, so set them after a reset.
void ResetKeyboard() {
  keyBuffer.clear();
  keyBufferLimit = 0;
  keyChecks = 0;
  logKeysRead = false;
  keysRead.clear();
  replayQueue.clear();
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

int64_t KeyChecks() { return keyChecks; }
void LogKeysRead(bool on) { logKeysRead = on; }
// A live reference: later getch calls extend it and ResetKeyboard empties it.
const std::vector<PictureKey>& KeysRead() { return keysRead; }
void QueueReplayKey(PictureKey key) { replayQueue.push_back(key); }
int64_t ReplayKeysLeft() { return static_cast<int64_t>(replayQueue.size()); }

}  // namespace machine
}  // namespace firedemo
