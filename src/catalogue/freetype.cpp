#include "vx.hpp"

#include "catalogue/freetype.hpp"

#include "platform/platform.hpp"

#include FT_MODULE_H

namespace vx::catalogue {

bool keeps_all_font_formats() noexcept { return VORNELIX_ALL_FONT_FORMATS != 0; }

LibraryPtr make_library() noexcept {
  FT_Library raw = nullptr;
  if (FT_Init_FreeType(&raw) != 0) return nullptr;
  LibraryPtr library(raw);
#if !VORNELIX_ALL_FONT_FORMATS
  for (const char* name : kRemovedModules) {
    if (FT_Module module = FT_Get_Module(library.get(), name))
      (void)FT_Remove_Module(library.get(), module);
  }
#endif
  return library;
}

FacePtr open_face(FT_Library library, const char* path, FT_Long index) noexcept {
  if (!platform::regular_file(path)) return nullptr;
  return open_checked_face(library, path, index);
}

FT_Long count_faces(FT_Library library, const char* path) noexcept {
  if (!platform::regular_file(path)) return 0;
  return count_checked_faces(library, path);
}

FacePtr open_checked_face(FT_Library library, const char* path, FT_Long index) noexcept {
  if (library == nullptr || path == nullptr) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path, index, &face) != 0) return nullptr;
  return FacePtr(face);
}

FT_Long count_checked_faces(FT_Library library, const char* path) noexcept {
  if (library == nullptr || path == nullptr) return 0;
  FT_Open_Args args{};
  args.flags = FT_OPEN_PATHNAME;
  args.pathname = const_cast<FT_String*>(path);  // FreeType only reads it
  FT_Face raw = nullptr;
  if (FT_Open_Face(library, &args, -1, &raw) != 0) return 0;
  const FacePtr face(raw);
  return face->num_faces > 0 ? face->num_faces : 0;
}

}  // namespace vx::catalogue
