// firedemo in a window.
#include "driver/demo.h"
#include "pc/machine.h"

int main() {
  firedemo::machine::EndOnInterrupt();
  return firedemo::RunDemo();
}
