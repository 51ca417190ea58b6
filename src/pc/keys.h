// The codes getch returns: the characters of the keys that have one, and
// the scan codes that follow a 0 for the keys that have none.
#pragma once
#include <cstdint>

namespace firedemo {

constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyTab = 9;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEscape = 27;

// An extended key arrives as this, then its scan code.
constexpr uint8_t kExtendedKeyPrefix = 0;

// Scan codes of the extended keys.
constexpr uint8_t kScanF1 = 59;  // F1 to F10 are 59 to 68
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanPageUp = 73;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanEnd = 79;
constexpr uint8_t kScanDown = 80;
constexpr uint8_t kScanPageDown = 81;
constexpr uint8_t kScanInsert = 82;
constexpr uint8_t kScanDelete = 83;
constexpr uint8_t kScanF11 = 133;
constexpr uint8_t kScanF12 = 134;

// The scan code the BIOS gives (after the 0) for Alt with the key that
// bears `key` on a US keyboard: a letter (lower case), a digit, - or =.
// -1 for any other key, which gives nothing with Alt.
constexpr int AltScanCode(char key) {
  constexpr const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr int kRowStarts[] = {0x10, 0x1E, 0x2C};
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; kRows[row][i] != '\0'; ++i) {
      if (kRows[row][i] == key) return kRowStarts[row] + i;
    }
  }
  if (key >= '1' && key <= '9') return 0x78 + (key - '1');
  if (key == '0') return 0x81;
  if (key == '-') return 0x82;
  if (key == '=') return 0x83;
  return -1;
}

}  // namespace firedemo
