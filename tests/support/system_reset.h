// Puts every module back as it is when the program starts, each through its
// own reset, so a test does not depend on what an earlier test in the same
// process did.
#pragma once

namespace firedemo::test {

// Call at the start of each test (or fixture SetUp) that runs demo code.
void ResetSystemToProgramStart();

}  // namespace firedemo::test
