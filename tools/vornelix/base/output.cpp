/*
 * Turns results into the tool's two output formats, JSON and an aligned text table, both from the
 * same FaceRow records. All JSON strings pass through escape_json, which hands its pieces to a
 * callback, so one set of rules serves both a string in memory and a direct write to a stream. The
 * table is built completely before printing, since a column's width depends on every row.
 */
#include "base/output.hpp"

#include "base/utf8.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vx::cli {

namespace {

std::string number(double v) {
  char buf[32];
  // %g keeps six significant digits and drops trailing zeros: 12.0 gives "12", 10.5 gives "10.5".
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The length of the valid UTF-8 character at s[0..n), or 0.
std::size_t utf8_length(const unsigned char* s, std::size_t n) {
  char32_t cp = 0;
  return utf8_char(s, n, cp);
}

// Terminal columns of UTF-8 text: one a character, two for the wide East
// Asian ranges, so that columns of CJK names line up.
std::size_t display_width(const std::string& s) {
  std::size_t width = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const std::size_t n = utf8_char(p + i, s.size() - i, cp);
    if (n == 0) {
      // A byte that begins no valid character counts as one column, and stepping over it keeps the
      // loop moving.
      ++width, ++i;
      continue;
    }
    const bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                      (cp >= 0xFFE0 && cp <= 0xFFE6) || cp >= 0x20000;
    width += wide ? 2 : 1;
    i += n;
  }
  return width;
}

}  // namespace

std::string joined(const std::vector<std::string>& items, std::size_t most) {
  std::string out;
  // With five items and `most` 3 this gives "a, b, c", and the next line adds " and 2 more".
  for (std::size_t i = 0; i < items.size() && i < most; ++i) out += (i > 0 ? ", " : "") + items[i];
  if (items.size() > most) out += " and " + std::to_string(items.size() - most) + " more";
  return out;
}

std::string pattern_string(const FcPattern* p, const char* name) {
  FcChar8* s = nullptr;
  // Only the first value of the property is read. The pointer belongs to the pattern, so the text
  // is copied into the returned string; a missing property gives an empty one.
  if (FcPatternGetString(p, name, 0, &s) != FcResultMatch || s == nullptr) return {};
  return reinterpret_cast<const char*>(s);
}

namespace {

// The one JSON escaping of the tool: put(bytes, n) receives the escaped
// text piece by piece, without the quotes. Every byte that is not part of
// valid UTF-8 becomes U+FFFD.
template <class Put>
void escape_json(std::string_view s, Put&& put) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = bytes[i];
    if (c >= 0x80) {
      const std::size_t n = utf8_length(bytes + i, s.size() - i);
      if (n == 0) {
        put("\\ufffd", 6);
        // Only one byte is skipped, so a valid character right after a broken one is still found.
        ++i;
      } else {
        put(s.data() + i, n);
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"': put("\\\"", 2); break;
      case '\\': put("\\\\", 2); break;
      case '\n': put("\\n", 2); break;
      case '\t': put("\\t", 2); break;
      case '\r': put("\\r", 2); break;
      default:
        if (c < 0x20) {
          char buf[8];
          const int n = std::snprintf(buf, sizeof buf, "\\u%04x", c);
          put(buf, static_cast<std::size_t>(n));
        } else {
          put(s.data() + i, 1);
        }
    }
    ++i;
  }
}

}  // namespace

std::string json_string(const std::string& s) {
  std::string out = "\"";
  escape_json(s, [&out](const char* p, std::size_t n) { out.append(p, n); });
  return out + "\"";
}

// Writes each piece straight to the stream without building a std::string, which keeps allocation
// out of this noexcept function. `s` must not be null, as its length is measured.
void print_json_string(std::FILE* out, const char* s) noexcept {
  std::fputc('"', out);
  escape_json(s, [out](const char* p, std::size_t n) { std::fwrite(p, 1, n, out); });
  std::fputc('"', out);
}

// JSON has no spelling for infinity or NaN, hence null.
std::string json_number(double v) { return std::isfinite(v) ? number(v) : "null"; }

std::string json_object(const FaceRow& r,
                        const std::vector<std::pair<std::string, std::string>>& extra) {
  std::string out = "{\"family\": " + json_string(r.family);
  // The name is escaped here but the value is inserted as it is, so it must already be JSON: "3",
  // or text passed through json_string first.
  for (const auto& [name, value] : extra) out += ", " + json_string(name) + ": " + value;
  out += ", \"style\": " + json_string(r.style);
  out += ", \"file\": " + (r.file.empty() ? std::string("null") : json_string(r.file));
  out += ", \"index\": " + (r.index < 0 ? std::string("null") : std::to_string(r.index));
  // From here on a property without a value is left out altogether, whereas a missing file or
  // index is written as null.
  if (r.weight) out += ", \"weight\": " + std::to_string(*r.weight);
  if (r.slant) out += ", \"slant\": " + std::to_string(*r.slant);
  if (r.pixelsize) out += ", \"pixelsize\": " + json_number(*r.pixelsize);
  if (r.size) out += ", \"size\": " + json_number(*r.size);
  return out + "}";
}

// Without `as_array` only the brackets go, not the commas between rows, so the output is one JSON
// value just for a single row. An empty array prints as "[]".
void print_json(const std::vector<FaceRow>& rows, bool as_array) {
  if (as_array) std::printf("[");
  for (std::size_t i = 0; i < rows.size(); ++i)
    std::printf("%s%s", i > 0 ? ",\n " : "", json_object(rows[i]).c_str());
  std::printf(as_array ? "]\n" : "\n");
}

void print_table(const std::vector<FaceRow>& rows, const char* family_label) {
  const auto any = [&](auto member) {
    // Tests whether the value is present, not what it is: a slant of 0 still brings in its column.
    return std::any_of(rows.begin(), rows.end(), [&](const FaceRow& r) { return bool(r.*member); });
  };
  const bool weight = any(&FaceRow::weight), slant = any(&FaceRow::slant);
  const bool pixelsize = any(&FaceRow::pixelsize), size = any(&FaceRow::size);
  std::vector<std::string> headers = {family_label, "STYLE"};
  if (weight) headers.push_back("WEIGHT");
  if (slant) headers.push_back("SLANT");
  if (pixelsize) headers.push_back("PIXELSIZE");
  if (size) headers.push_back("SIZE");
  headers.insert(headers.end(), {"INDEX", "FILE"});
  // The headers are the first row, so they count towards the column widths.
  std::vector<std::vector<std::string>> cells{headers};
  for (const FaceRow& r : rows) {
    std::vector<std::string> row = {r.family, r.style};
    // These conditions and their order must match those of the headers, or cells would land under
    // the wrong heading and `width` could be indexed past its end.
    if (weight) row.push_back(r.weight ? std::to_string(*r.weight) : "-");
    if (slant) row.push_back(r.slant ? std::to_string(*r.slant) : "-");
    if (pixelsize) row.push_back(r.pixelsize ? number(*r.pixelsize) : "-");
    if (size) row.push_back(r.size ? number(*r.size) : "-");
    row.insert(row.end(),
               {r.index < 0 ? "-" : std::to_string(r.index), r.file.empty() ? "-" : r.file});
    cells.push_back(std::move(row));
  }
  std::vector<std::size_t> width(headers.size(), 0);
  for (const auto& row : cells)
    for (std::size_t c = 0; c < row.size(); ++c)
      width[c] = std::max(width[c], display_width(row[c]));
  for (const auto& row : cells) {
    // The last column is left unpadded, so lines carry no trailing blanks. The padding is printed
    // separately because a printf field width counts bytes: in a column 10 wide, two Han
    // characters take 4 columns (6 bytes) and get 10 - 4 + 2 = 8 blanks.
    for (std::size_t c = 0; c + 1 < row.size(); ++c)
      std::printf("%s%*s", row[c].c_str(), static_cast<int>(width[c] - display_width(row[c]) + 2),
                  "");
    std::printf("%s\n", row.back().c_str());
  }
}

}  // namespace vx::cli
