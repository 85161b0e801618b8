// Faces registered twice: their names and strikes.
#include "facts/facts.hpp"

#include "base/characters.hpp"
#include "base/cli.hpp"
#include "base/output.hpp"
#include "facts/coverage.hpp"
#include "facts/library.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/family_name.hpp"
#include "catalogue/freetype.hpp"
#include "catalogue/other_names.hpp"
#include "pattern/pattern.hpp"
#include "select/match.hpp"
#include "select/stand_ins.hpp"

#include FT_BDF_H
#include FT_FONT_FORMATS_H

#include <unicode/uscript.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <unordered_set>

#include <unistd.h>

namespace vx::cli {

namespace fs = std::filesystem;

std::string name_key(const char* family, const char* style) {
  return folded(family) + '\n' + folded(style);
}

std::string face_strike(FT_Face face) {
  // The glyph count tells apart faces that share names but not their
  // characters; a bitmap face adds its size and its character set (the
  // ISO 8859 variants of one bitmap font).
  std::string out = std::to_string(face->num_glyphs);
  if (FT_IS_SCALABLE(face) || face->num_fixed_sizes <= 0 || face->available_sizes == nullptr)
    return out;
  out += ' ' + std::to_string(face->available_sizes[0].width) + 'x' +
         std::to_string(face->available_sizes[0].height);
  const char* encoding = nullptr;
  const char* registry = nullptr;
  if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0)
    out += std::string(" ") + (registry ? registry : "") + "-" + (encoding ? encoding : "");
  return out;
}

std::string face_strike(FT_Library library, const std::string& file, long index) {
  const catalogue::FacePtr face = catalogue::open_face(library, file.c_str(), index);
  return face != nullptr ? face_strike(face.get()) : std::string();
}

std::vector<DuplicateFace> duplicate_faces() {
  // Faces are opened only when their names meet another's.
  std::map<std::string, std::vector<const FontEntry*>> by_name;
  for (const auto& e : catalogue::entries()) by_name[name_key(e.family, e.style)].push_back(&e);
  FT_Library library = nullptr;  // the run's, asked for when names first meet
  std::vector<std::pair<const FontEntry*, const FontEntry*>> pairs;  // first, again
  for (const auto& [key, faces] : by_name) {
    if (faces.size() < 2) continue;
    if (library == nullptr) library = run_library();
    if (library == nullptr) break;
    std::map<std::string, const FontEntry*> first;  // by strike
    for (const FontEntry* e : faces) {
      const auto [at, fresh] = first.emplace(face_strike(library, e->file, e->index), e);
      if (!fresh && std::strcmp(at->second->file, e->file) != 0) pairs.emplace_back(at->second, e);
    }
  }
  // In catalogue order of the later face.
  std::map<const FontEntry*, std::size_t> order;
  std::size_t n = 0;
  for (const auto& e : catalogue::entries()) order[&e] = n++;
  std::sort(pairs.begin(), pairs.end(),
            [&](const auto& a, const auto& b) { return order[a.second] < order[b.second]; });
  std::vector<DuplicateFace> out;
  for (const auto& [a, b] : pairs) out.push_back({b->family, b->style, a->file, b->file});
  return out;
}

}  // namespace vx::cli
