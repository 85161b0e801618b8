#include "facts/library.hpp"

namespace vx::cli {

std::string freetype_version() {
  FT_Int major = 0, minor = 0, patch = 0;
  if (const LibraryPtr library = make_library())
    FT_Library_Version(library.get(), &major, &minor, &patch);
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

}  // namespace vx::cli
