// Keeps the window program's promise to end within a second of a signal
// while its one thread is held up elsewhere (a data file on a slow mount, a
// display that stopped taking pictures): a second thread ends the process
// when an end asked for has gone unanswered for most of a second. It only
// looks at the end requests (host/signals.h) and never touches SDL, whose
// events stay on the thread that started its video.
#pragma once

namespace firedemo::window_watchdog {

// From just before the display is connected until the window closes.
void Start();
void Stop();

}  // namespace firedemo::window_watchdog
