// Puts every global of the system back as it is when the program starts, so
// a test does not depend on what an earlier test in the same process did.
#pragma once

namespace firedemo::test {

void ResetSystemToProgramStart();

}  // namespace firedemo::test
