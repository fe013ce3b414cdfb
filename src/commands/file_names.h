// The names the program gives its own files in the user's folders.
#pragma once

namespace salvek::commands {

// The beginning of the hidden name a file is written under until it is whole ("<prefix><random>.part");
// the next start removes any a killed run left.
inline constexpr const char* kStagedFilePrefix = ".salvek-";

}  // namespace salvek::commands
