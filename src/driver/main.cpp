// firedemo in a web page, which passes no command line (the window program
// starts in window_main.cpp).
#include "driver/demo.h"
#include "pc/machine.h"

int main() {
  firedemo::machine::EndOnInterrupt();
  return firedemo::RunDemo();
}
