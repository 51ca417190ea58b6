// Ending a run from outside: SIGINT (Ctrl+C), SIGTERM and SIGHUP (the
// terminal closed) all end it as Escape does, so the demo shuts down as
// usual and every output is finished; a second SIGINT or SIGTERM ends the
// process at once (SIGHUP never does: a closed terminal sends it twice).
// A run ended so exits with 128 + the first signal (130, 143, 129), as
// shells report it; a run ended by Escape keeps the demo's own status.
// Windows has console events in their place (signals_windows.cpp).
#pragma once

namespace firedemo::host {

// Takes the three signals from now on, for a run that has taken none yet,
// but for one the program was started with ignored (nohup); program names
// the messages.
void EndRunOnSignals(const char* program);
// Asks for the end as a first signal does, without a signal's status (a
// window closed); safe in a signal handler and from any thread.
void RequestEnd();
// True once per request; the host then puts Escape ahead of waiting keys.
bool TakeEndRequest();
// An end was asked for and the program has not taken it yet.
bool EndRequestWaiting();
// The first of the signals taken, 0 for none.
int EndSignal();
// What that signal is called ("Interrupt", "Ctrl+C"), for a recording's end.
const char* EndSignalName();
// The status a run exits with: 128 + the signal after one, else demoStatus.
int RunStatus(int demoStatus);
// Ends the process now, for a program that did not answer a request: says
// so on standard error and exits with 128 + the signal, or 1 after a close.
[[noreturn]] void EndUnanswered();

// Sleeps until an end request may have come or timeoutMs pass (negative:
// no limit), for a thread that watches for requests left unanswered; a
// request made meanwhile, or one made before that has woken nobody, cuts
// it short, so the watcher takes no turns while nothing happens.
void WaitForEndRequest(int timeoutMs);
// Cuts that sleep short; safe in a signal handler and from any thread.
void WakeEndRequestWaiter();

// For the platform's handlers: forgets every request (a new run), and
// records a first end signal with its request (false when one was there).
void ResetEndRequests();
bool NoteEndSignal(int number);

}  // namespace firedemo::host
