#include "facts/library.hpp"

namespace vx::cli {

std::string freetype_version() {
  FT_Int major = 0, minor = 0, patch = 0;
  if (const LibraryPtr library = make_library())
    FT_Library_Version(library.get(), &major, &minor, &patch);
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::optional<std::string> catalogue_family_of(const std::string& path, int index) {
  std::optional<std::string> family;
  for (const auto& e : catalogue::entries())
    if (path == e.file && e.index == static_cast<unsigned>(index)) family = e.family;
  return family;
}

}  // namespace vx::cli
