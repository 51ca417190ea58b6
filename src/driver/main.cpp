// firedemo in a window.
#include "driver/demo.h"
#include "host/signals.h"

int main() {
  firedemo::host::EndRunOnSignals("firedemo");
  return firedemo::host::RunStatus(firedemo::RunDemo());
}
