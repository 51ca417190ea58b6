// firedemo in a web page, which passes no command line (the window program
// starts in window_main.cpp).
#include "driver/demo.h"
#include "host/page.h"
#include "host/signals.h"

int main() {
  if (!firedemo::page::StartSession()) return 2;
  firedemo::host::EndRunOnSignals("firedemo");
  return firedemo::host::RunStatus(firedemo::RunDemo());
}
