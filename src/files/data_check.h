// What is wrong with a data file in the current folder, in words. The demo
// drops a file it cannot use without a word (a picture then shows as a black
// block, a line of the model short of numbers gives a triangle with zeros),
// so the programs say it before the run.
#pragma once
#include <string>

namespace firedemo::data_check {

// "" when the file reads as the demo expects, or is missing (that is said
// elsewhere); otherwise what is wrong ("ends after 28 bytes, where its
// header promises 16018") and what the demo then does.
std::string Problem(const char* name);

}  // namespace firedemo::data_check
