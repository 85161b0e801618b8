// How the tool prints faces: aligned columns for people, JSON for programs.
#pragma once

#include "vornelix.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vx::cli {

// What the tool says of one face. Weight and slant come from the library's
// own reading of the style name (the one selection uses); the sizes only
// where the answer carries them. An unset field is left out, never printed
// as a default that means nothing.
struct FaceRow {
  std::string family, style, file;
  int index = -1;  // -1: the pattern names no face index
  std::optional<int> weight = std::nullopt, slant = std::nullopt;
  std::optional<double> pixelsize = std::nullopt, size = std::nullopt;
};

// A string as the public API's FcChar8 text.
inline const FcChar8* u8(const std::string& s) {
  return reinterpret_cast<const FcChar8*>(s.c_str());
}

// The first string value of `name` in `p`; "" when it has none.
std::string pattern_string(const FcPattern* p, const char* name);

// "a, b, c" of at most `most` items, then " and N more".
std::string joined(const std::vector<std::string>& items, std::size_t most = 6);

// A JSON string: escaped, and every byte that is not part of valid UTF-8
// replaced by U+FFFD, so any parser takes it.
std::string json_string(const std::string& s);
// The same, written to `out` without allocating (for the match observer).
void print_json_string(std::FILE* out, const char* s) noexcept;
// A JSON number, or null when v is not finite.
std::string json_number(double v);
// One face as a JSON object; `extra` members (name, JSON text) come after
// the family.
std::string json_object(const FaceRow& r,
                        const std::vector<std::pair<std::string, std::string>>& extra = {});
// One JSON object, or with `as_array` a JSON array of the rows.
void print_json(const std::vector<FaceRow>& rows, bool as_array);
// Aligned columns with a header line; a column that no row fills is left
// out. family_label heads the family column.
void print_table(const std::vector<FaceRow>& rows, const char* family_label = "FAMILY");

}  // namespace vx::cli
