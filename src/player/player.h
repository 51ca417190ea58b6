// What the viewer of a live run controls, the same in every host that shows
// one (the window, the page): pause, step and slow motion, a replay and a
// recording, which keys reach the demo while a replay gives its own, and
// the end asked for from outside.
#pragma once
#include <cstdint>
#include <string>

#include "files/recording.h"
#include "present/cadence.h"

namespace firedemo {

// Pause, single step and slow motion on a real clock: the emulated PC's
// clock is the real one, held still while paused and slowed to 1/2, 1/4 or
// 1/8 in slow motion, so the emulated program keeps its pace whatever the
// viewer does.
class TimeControl {
 public:
  static constexpr int kSlowest = 3;  // 1/8 speed

  // The emulated time at real time `real`. It starts equal to the real
  // clock, and only pausing and slow motion ever make them differ.
  int64_t Now(int64_t real) const;
  // The real time at which the emulated clock reaches `deadline` (when not
  // paused and nothing holds it; the speed may change before then).
  int64_t RealTimeOf(int64_t deadline) const;

  bool Paused() const { return paused_; }
  void SetPaused(bool paused, int64_t real);
  // Runs until a refresh shows a picture after `picture` (the one shown),
  // then pauses; asked again before that, one picture further each time.
  void Step(int64_t picture, int64_t real);
  bool Stepping() const { return stepping_; }
  // A refresh shows this picture; true when that ends a step (the clock
  // is paused from here).
  bool PictureShown(int64_t picture, int64_t real);

  int Slowdown() const { return slowdown_; }  // speed is 1 / 2^Slowdown
  void SetSlowdown(int slowdown, int64_t real);
  // The emulated clock's pace against the real one beside the slowdown: a
  // display's cadence may run the demo at its own pace (1: the real one).
  // The clock then runs free.
  void SetRate(double rate, int64_t real);
  double Rate() const { return rate_; }
  // The pace until the next refresh of a display locked to the clock, and
  // the emulated time the clock stands still at if that refresh is late
  // (present::LockAfterRefresh).
  void Lock(double rate, int64_t holdAt, int64_t real);

 private:
  static constexpr int64_t kNever = INT64_MAX;
  void Rebase(int64_t real);
  int64_t Running(int64_t real) const;  // Now while running, were nothing to hold it
  int64_t emulatedBase_ = 0;            // emulated time at realBase_
  int64_t realBase_ = 0;
  bool paused_ = false;
  bool stepping_ = false;
  int64_t stepTo_ = 0;  // the picture a step ends on
  int slowdown_ = 0;
  double rate_ = 1;
  int64_t holdAt_ = kNever;
};

class Player {
 public:
  // Characters the keyboard buffer holds; more typed ahead is dropped, as
  // the console's buffer does.
  static constexpr int kKeyBufferLimit = 32;

  // Before the run, in the data folder: the recording's keys are queued
  // (replay), or the session's recording begun (record). False with the
  // message; program names the program and its version in the recording.
  bool StartReplay(const std::string& path, std::string& error);
  bool StartRecording(const std::string& path, const std::string& program, std::string& error);
  // Finishes the recording, whose last line says where the run ended and
  // how (a signal, what asked for the end, or `how`). False with the message
  // when it could not be saved.
  bool FinishRecording(const char* how, std::string& error);
  // The session never began: an earlier recording of the name stays.
  void DiscardRecording() { recorder_.Discard(); }

  // The switch into mode 13h: the key buffer takes kKeyBufferLimit.
  void EnterGraphics();

  // The user's keys. While a replay has keys left only Escape counts, and
  // ends the replay at once (ahead of its keys); Escape goes on from a pause.
  void GiveKey(uint8_t character, int64_t real);
  void GiveExtendedKey(uint8_t scanCode);
  // An end asked for (Escape, the window closed, a signal): goes on from a
  // pause or a step, so the demo reads it. by, when not a key, says what
  // asked, for the recording.
  void EndAsked(int64_t real, const char* by = nullptr);

  // The viewer's controls.
  void SetPaused(bool paused, int64_t real);  // going on also ends a step
  void Step(int64_t real);                    // one picture further, then paused
  void SetSlowdown(int slowdown, int64_t real);
  // The display's pace for the demo (a cadence's speed), beside the viewer's.
  void SetRate(double rate, int64_t real) { time_.SetRate(rate, real); }
  // A refresh of a display at real time `real`, showing the pictures by
  // `cadence`, VGA refresh `shown`'s picture: every locks the clock's phase
  // to the refreshes.
  void DisplayRefreshed(const present::Cadence& cadence, int64_t real, int64_t shown);
  // The viewer's characters as typed: period steps, minus and plus (or =)
  // slow down and speed up, P is the pause key's (the host takes it as a
  // key). True when ch is one of them, which the demo then never sees.
  bool ViewerCharacter(unsigned char ch, int64_t real);

  // At each look for input: an end asked from outside becomes Escape ahead
  // of the waiting keys; the recording takes the keys read; a replay whose
  // keys have all been read hands the keys back to the user. True when that
  // changed State() (also when the recording could no longer be written).
  bool Poll();
  // Once, after Poll found the recording could no longer be written: why,
  // and what is left; "" otherwise.
  std::string TakeRecordingError();
  // At each refresh shown: the picture it shows. True when that changed
  // State() (a step ended there).
  bool PictureShown(int64_t real);

  const TimeControl& time() const { return time_; }
  int64_t picture() const { return picture_; }  // the one the screen shows
  bool replaying() const { return replaying_; }
  // "replaying, recording failed, paused at picture 12, 1/2 speed"; empty as usual.
  std::string State() const;

 private:
  TimeControl time_;
  int64_t picture_ = 0;
  bool replaying_ = false;  // replayed keys are still to come
  recording::Recorder recorder_;
  const char* endedBy_ = nullptr;
  bool recordingFailed_ = false;
  std::string recordingError_;  // not yet taken
};

}  // namespace firedemo
