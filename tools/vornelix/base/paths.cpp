#include "base/paths.hpp"

#include <algorithm>
#include <filesystem>

namespace vx::cli {

namespace fs = std::filesystem;

namespace {

// Registration order within a walk: by directory (a directory's own files
// before its subdirectories'), then by name without extension, so that a
// base name comes before the names it begins, then by extension.
bool registration_before(const fs::path& a, const fs::path& b) {
  if (const int c = a.parent_path().compare(b.parent_path()); c != 0) return c < 0;
  const std::string sa = a.stem().string(), sb = b.stem().string();
  if (sa != sb) return sa < sb;
  return a.extension().string() < b.extension().string();
}

}  // namespace

std::string absolute_path(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  return (ec ? fs::path(path) : p).lexically_normal().string();
}

std::string real_path(const std::string& path) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

std::vector<std::string> files_of(const std::string& path, bool& missing) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  missing = ec || !fs::exists(st);
  if (missing) return {};
  if (!fs::is_directory(st)) return {absolute_path(path)};
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.emplace_back(absolute_path(it->path().string()));
  }
  std::sort(files.begin(), files.end(), registration_before);
  std::vector<std::string> out;
  out.reserve(files.size());
  for (const fs::path& f : files) out.push_back(f.string());
  return out;
}

}  // namespace vx::cli
