/*
 * Turns font patterns into plain rows and prints them to stdout as JSON or as an aligned table. A
 * row copies what it needs out of the pattern, so the printers work without it. Both printers
 * share the number format and the marks for absent values: an empty file name or a negative index.
 */
#include "output.hpp"

#include <algorithm>
#include <cstdio>

namespace vx::cli {

namespace {

// Takes the first value of the property; a missing one, or one that is not a string, gives an
// empty string.
std::string get_string(const FcPattern* p, const char* name) {
  FcChar8* s = nullptr;
  if (FcPatternGetString(p, name, 0, &s) != FcResultMatch) return {};
  return reinterpret_cast<const char*>(s);
}

// %g drops trailing zeros and keeps six significant digits: 16.0 gives "16", 12.5 gives "12.5".
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

FaceRow row_of(const FcPattern* p) {
  FaceRow r;
  r.family = get_string(p, FC_FAMILY);
  r.style = get_string(p, FC_STYLE);
  r.file = get_string(p, FC_FILE);
  if (FcPatternGetInteger(p, FC_INDEX, 0, &r.index) != FcResultMatch) r.index = -1;
  FcPatternGetInteger(p, FC_WEIGHT, 0, &r.weight);
  FcPatternGetInteger(p, FC_SLANT, 0, &r.slant);
  FcPatternGetDouble(p, FC_PIXEL_SIZE, 0, &r.pixelsize);
  FcPatternGetDouble(p, FC_SIZE, 0, &r.size);
  return r;
}

std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);  // UTF-8 passes through
        }
    }
  }
  return out + "\"";
}

// Without as_array, pass a single row: several would be joined by commas with no brackets around
// them. No rows give "[]" as an array, else an empty line.
void print_json(const std::vector<FaceRow>& rows, bool as_array) {
  if (as_array) std::printf("[");
  for (size_t i = 0; i < rows.size(); ++i) {
    const FaceRow& r = rows[i];
    // The temporary strings behind these c_str() calls live until the whole printf statement ends.
    std::printf(
        "%s{\"family\": %s, \"style\": %s, \"file\": %s, \"index\": %s, \"weight\": %d, "
        "\"slant\": %d, \"pixelsize\": %s, \"size\": %s}",
        i > 0 ? ",\n " : "", json_string(r.family).c_str(), json_string(r.style).c_str(),
        r.file.empty() ? "null" : json_string(r.file).c_str(),
        r.index < 0 ? "null" : std::to_string(r.index).c_str(), r.weight, r.slant,
        number(r.pixelsize).c_str(), number(r.size).c_str());
  }
  std::printf(as_array ? "]\n" : "\n");
}

void print_table(const std::vector<FaceRow>& rows, bool numbers) {
  std::vector<std::string> headers = {"FAMILY", "STYLE"};
  if (numbers) headers.insert(headers.end(), {"WEIGHT", "SLANT", "PIXELSIZE"});
  headers.insert(headers.end(), {"INDEX", "FILE"});
  // The header is the first row, so its words count towards the column widths too. Each row must
  // add its cells under the same `numbers` test, since widths are indexed by header position.
  std::vector<std::vector<std::string>> cells{headers};
  for (const FaceRow& r : rows) {
    std::vector<std::string> row = {r.family, r.style};
    if (numbers)
      row.insert(row.end(),
                 {std::to_string(r.weight), std::to_string(r.slant), number(r.pixelsize)});
    row.insert(row.end(),
               {r.index < 0 ? "-" : std::to_string(r.index), r.file.empty() ? "-" : r.file});
    cells.push_back(std::move(row));
  }
  std::vector<size_t> width(headers.size(), 0);
  for (const auto& row : cells)
    for (size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  for (const auto& row : cells) {
    // The last column is left out of the padding, so lines do not end in filler blanks.
    for (size_t c = 0; c + 1 < row.size(); ++c)
      std::printf("%-*s  ", static_cast<int>(width[c]), row[c].c_str());
    std::printf("%s\n", row.back().c_str());
  }
}

}  // namespace vx::cli
