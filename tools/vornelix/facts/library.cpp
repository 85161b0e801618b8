/*
 * Holds the FreeType handles that the run shares, each in a static owner from which callers only
 * borrow, and answers small questions about FreeType's version and the catalogue's names.
 */
#include "facts/library.hpp"

namespace vx::cli {

FT_Library run_library() {
  static LibraryPtr library;  // one a run, owned for its whole life
  if (library == nullptr) library = make_library();
  return library.get();
}

FT_Library every_format_library() {
  static LibraryPtr library;
  if (library == nullptr) {
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) == 0) library.reset(raw);
  }
  return library.get();
}

std::string freetype_version() {
  FT_Int major = 0, minor = 0, patch = 0;
  if (const LibraryPtr library = make_library())
    FT_Library_Version(library.get(), &major, &minor, &patch);
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// The loop does not stop at a match, so if two entries share the path and index, the last one's
// family is returned.
std::optional<std::string> catalogue_family_of(const std::string& path, int index) {
  std::optional<std::string> family;
  for (const auto& e : catalogue::entries())
    if (path == e.file && e.index == static_cast<unsigned>(index)) family = e.family;
  return family;
}

}  // namespace vx::cli
