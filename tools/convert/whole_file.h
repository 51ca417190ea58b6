// Writes a file whole or not at all: under a temporary name in the target's
// folder, renamed into place only once everything is on disk.
#pragma once
#include <functional>
#include <string>

namespace firedemo::convert {

// False with a message naming the file; the target is then untouched.
bool WriteWhole(const std::string& path, const std::string& bytes, std::string& error);
// The same for a writer that makes the file at the path it is given.
bool WriteWholeWith(const std::string& path, const std::function<bool(const std::string&, std::string&)>& write,
                    std::string& error);

}  // namespace firedemo::convert
