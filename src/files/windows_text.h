// Windows' own text for paths and errors: UTF-8, which the programs use
// throughout, to and from the UTF-16 of Windows' wide functions, and its
// error codes as the C library's errno values for messages.
#pragma once
#include <string>

namespace firedemo::host {

std::wstring Wide(const std::string& utf8);  // "" for text that is not UTF-8
std::string Utf8(const std::wstring& wide);  // "" for text that is not UTF-16
int ErrnoOf(unsigned long windowsError);     // EIO for the codes it does not know

}  // namespace firedemo::host
