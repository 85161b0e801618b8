// Paths as `vornelix fonts` takes them: made absolute, resolved, and the
// font files a PATH names.
#pragma once

#include <string>
#include <vector>

namespace vx::cli {

// `path` made absolute and normal (as given when that fails).
std::string absolute_path(const std::string& path);
// `path` with its links resolved, as far as it exists (as given on failure).
std::string real_path(const std::string& path);
// The files a PATH names: itself, or every regular file below a directory
// in registration order. Empty with `missing` set when it does not exist.
std::vector<std::string> files_of(const std::string& path, bool& missing);

}  // namespace vx::cli
