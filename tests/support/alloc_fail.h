// Makes the program's zero-filled allocations (calloc) fail on demand.
#pragma once

namespace firedemo::test {

// The n-th calloc from now (1 = the next) and every later one return null.
void FailCallocFrom(int n);
// The n-th calloc from now returns null; the others succeed.
void FailCallocOnce(int n);
void StopFailingCalloc();

}  // namespace firedemo::test
