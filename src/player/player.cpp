// The viewer's controls of a live run, replays and recordings, the keys.
#include "player/player.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/signals.h"
#include "pc/keys.h"
#include "pc/machine.h"

namespace firedemo {

// Turns the host's real time into the emulated clock and decides which keys reach the demo.
// TimeControl counts on from a pair of matching times, emulatedBase_ and realBase_, by rate_ and
// slowdown_; its setters call Rebase before changing these, so the clock goes on without a jump.
// Player drives that clock from the viewer's characters, from refreshes and from requests to end,
// and keeps the user's keys back during a replay. Real times come in as arguments.
int64_t TimeControl::Now(int64_t real) const {
  if (paused_) return emulatedBase_;
  return std::min(holdAt_, Running(real));
}

// At rate 0.5 and slowdown 1, 1000 ns of real time move the clock 250 ns.
int64_t TimeControl::Running(int64_t real) const {
  const int64_t passed = real - realBase_;
  if (rate_ == 1) return emulatedBase_ + (passed >> slowdown_);
  return emulatedBase_ + (static_cast<int64_t>(static_cast<double>(passed) * rate_) >> slowdown_);
}

// The inverse of Running, leaving out holdAt_ and a pause: at rate 1 and slowdown 2, a deadline
// 100 ns ahead is 400 ns of real time away.
int64_t TimeControl::RealTimeOf(int64_t deadline) const {
  if (deadline <= emulatedBase_) return realBase_;
  const int64_t ahead = (deadline - emulatedBase_) << slowdown_;
  if (rate_ == 1) return realBase_ + ahead;
  int64_t real = realBase_ + static_cast<int64_t>(std::ceil(static_cast<double>(ahead) / rate_));
  while (Running(real) < deadline) ++real;  // past the rounding of the division
  return real;
}

// Has to run while paused_, slowdown_, rate_ and holdAt_ still have their old values. Otherwise
// 1000 ns run at full speed would count as 500 once slowdown_ became 1, and the clock would jump
// back.
void TimeControl::Rebase(int64_t real) {
  emulatedBase_ = Now(real);
  realBase_ = real;
}

void TimeControl::SetPaused(bool paused, int64_t real) {
  Rebase(real);
  paused_ = paused;
  stepping_ = false;
}

void TimeControl::Step(int64_t picture, int64_t real) {
  // From picture 12 a first step aims at 13; a second one before 13 is shown aims at 14.
  stepTo_ = stepping_ ? stepTo_ + 1 : picture + 1;
  // Done while paused_ is still set, so the real time spent in the pause is dropped.
  Rebase(real);
  paused_ = false;
  stepping_ = true;
}

bool TimeControl::PictureShown(int64_t picture, int64_t real) {
  if (!stepping_ || picture < stepTo_) return false;
  SetPaused(true, real);
  return true;
}

void TimeControl::SetSlowdown(int slowdown, int64_t real) {
  Rebase(real);
  slowdown_ = std::clamp(slowdown, 0, kSlowest);
}

void TimeControl::SetRate(double rate, int64_t real) { Lock(rate, kNever, real); }

void TimeControl::Lock(double rate, int64_t holdAt, int64_t real) {
  Rebase(real);
  // RealTimeOf divides by rate_, so zero or less becomes 1.
  rate_ = rate > 0 ? rate : 1;
  // A hold already behind the clock is raised to its present time, so Now does not step back.
  holdAt_ = std::max(holdAt, emulatedBase_);
}

bool Player::StartReplay(const std::string& path, std::string& error) {
  recording::Recording replay;
  if (!recording::Load(path, replay, error)) return false;
  recording::StartReplay(replay, path, "firedemo", false);
  // A recording without keys leaves the user's keys in force from the start.
  replaying_ = !replay.keys.empty();
  return true;
}

bool Player::StartRecording(const std::string& path, const std::string& program, std::string& error) {
  if (!recorder_.Start(path, program, error)) {
    error = "--record: " + error;
    return false;
  }
  return true;
}

bool Player::FinishRecording(const char* how, std::string& error) {
  if (!recorder_.Active()) return true;
  const int signal = host::EndSignal();
  // A signal comes before the reason EndAsked kept, and that before how.
  const std::string ending = "ended at picture " + std::to_string(machine::KeyChecks()) + ": " +
                             (signal != 0 ? "signal " + std::to_string(signal) + " (" + host::EndSignalName() + ")"
                                          : std::string(endedBy_ != nullptr ? endedBy_ : how));
  if (recorder_.Finish(ending, error)) return true;
  error = "--record: " + error;
  return false;
}

void Player::EnterGraphics() { machine::SetKeyBufferLimit(kKeyBufferLimit); }

void Player::GiveKey(uint8_t character, int64_t real) {
  if (replaying_ && character != kKeyEscape) return;
  // Ends a pause first, since the demo has to run on to read the Escape.
  if (character == kKeyEscape) EndAsked(real);
  if (replaying_) {
    machine::PushEscapeFirst();
  } else {
    machine::PushKey(character);
  }
}

void Player::GiveExtendedKey(uint8_t scanCode) {
  if (!replaying_) machine::PushExtendedKey(scanCode);
}

void Player::EndAsked(int64_t real, const char* by) {
  // Only the pointer is kept, so the text must last until FinishRecording; an end without a reason
  // leaves an earlier one standing.
  if (by != nullptr) endedBy_ = by;
  if (time_.Paused() || time_.Stepping()) time_.SetPaused(false, real);
}

void Player::SetPaused(bool paused, int64_t real) {
  if (time_.Paused() != paused || time_.Stepping()) time_.SetPaused(paused, real);
}

void Player::Step(int64_t real) { time_.Step(picture_, real); }

void Player::SetSlowdown(int slowdown, int64_t real) { time_.SetSlowdown(slowdown, real); }

bool Player::ViewerCharacter(unsigned char ch, int64_t real) {
  switch (ch) {
    case 'p':
    case 'P': return true;
    case '.': Step(real); return true;
    case '-': SetSlowdown(time_.Slowdown() + 1, real); return true;
    case '+':
    case '=': SetSlowdown(time_.Slowdown() - 1, real); return true;
    default: return false;
  }
}

bool Player::Poll() {
  if (host::TakeEndRequest()) machine::PushEscapeFirst();
  const bool recordingFailed = recorder_.Update(recordingError_);
  if (recordingFailed) {
    recordingError_ = "--record: " + recordingError_;
    recordingFailed_ = true;
  }
  // Replayed keys wait in the buffer until the demo reads them (many may come
  // at one picture): only while the replay lasts does Escape go ahead of them.
  if (!replaying_ || machine::ReplayKeysLeft() != 0 || machine::KeysWaiting() != 0) return recordingFailed;
  replaying_ = false;  // the user's keys count from here
  return true;
}

void Player::DisplayRefreshed(const present::Cadence& cadence, int64_t real, int64_t shown) {
  if (cadence.mode != present::Sync::kEvery || time_.Paused()) return;
  // The cadence counts from the switch into mode 13h, the clock from its start.
  const int64_t origin = machine::LineStart(0);
  // The lock counts from the switch into mode 13h, so origin is taken off here and added back to
  // holdAt below.
  const present::Lock lock = present::LockAfterRefresh(cadence, time_.Slowdown(), time_.Now(real) - origin, shown);
  time_.Lock(cadence.speed * lock.pace, origin + lock.holdAt, real);
}

bool Player::PictureShown(int64_t real) {
  // Pictures are numbered by the demo's keyboard checks, the same count FinishRecording writes.
  picture_ = machine::KeyChecks();
  return time_.PictureShown(picture_, real);
}

std::string Player::TakeRecordingError() {
  std::string error;
  // The swap empties the member, so a second call returns an empty string, while recordingFailed_
  // keeps the failure in State.
  error.swap(recordingError_);
  return error;
}

std::string Player::State() const {
  std::string state;
  auto add = [&state](const std::string& part) { state += (state.empty() ? "" : ", ") + part; };
  if (replaying_) add("replaying");
  if (recordingFailed_) add("recording failed");
  if (time_.Paused()) add("paused at picture " + std::to_string(picture_));
  if (time_.Slowdown() > 0) add("1/" + std::to_string(1 << time_.Slowdown()) + " speed");
  return state;
}

}  // namespace firedemo
