// Characters of note in what the tool reports: unassigned and private-use
// code points, named as such.
#pragma once

#include <string>
#include <vector>

namespace vx::cli {

bool unassigned(char32_t cp);
bool private_use(char32_t cp);

// "U+0378 (unassigned), U+E000 (private use)" for the characters of note,
// or of every character with `all`.
std::string noted(const std::vector<char32_t>& cps, bool all);

}  // namespace vx::cli
