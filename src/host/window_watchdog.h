// Keeps the window program answering while its one thread is held up
// elsewhere (a data file on a slow mount, a display that stopped taking
// pictures): a second thread takes the window's close button while the
// program is out of SDL for long, and ends the process when a close or a
// signal has gone unanswered for most of a second.
#pragma once

namespace firedemo::window_watchdog {

// From just before the display is connected until the window closes.
void Start();
void Stop();

// Held by the program around all its own SDL calls while the watchdog
// runs, so that the two threads never use SDL at once.
class InSdl {
 public:
  InSdl();
  ~InSdl();
  InSdl(const InSdl&) = delete;
  InSdl& operator=(const InSdl&) = delete;
};

}  // namespace firedemo::window_watchdog
