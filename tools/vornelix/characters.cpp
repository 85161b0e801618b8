/*
 * Turns what a user typed, either one character or a language name, into code points. A character
 * value is decoded as UTF-8 first and read as hexadecimal only if it holds more than one
 * character. A language name becomes an ICU locale, whose exemplar pattern is parsed into a set
 * and flattened into a sorted list without duplicates. Both paths answer nullopt on failure, so a
 * returned list is never empty.
 */
#include "characters.hpp"

#include "utf8.hpp"

#include <unicode/uloc.h>
#include <unicode/ures.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace vx::cli {

namespace {

// Closes the ICU handle on every early return below.
struct UResDone {
  void operator()(UResourceBundle* r) const noexcept { ures_close(r); }
};
struct USetDone {
  void operator()(USet* s) const noexcept { uset_close(s); }
};

}  // namespace

std::optional<char32_t> parse_char(const std::string& value) {
  std::size_t bad = 0;
  const auto cps = decode_utf8(value, bad);
  if (!cps || cps->empty()) return std::nullopt;
  // This comes before the hexadecimal reading, so "4" is the digit U+0034 and not U+0004.
  if (cps->size() == 1) return (*cps)[0];  // the character itself
  std::string_view hex = value;
  // A bare "U+" keeps its prefix and is then refused at the "U", which is no hexadecimal digit.
  if (hex.size() > 2 && (hex.substr(0, 2) == "U+" || hex.substr(0, 2) == "u+" ||
                         hex.substr(0, 2) == "0x" || hex.substr(0, 2) == "0X"))
    hex.remove_prefix(2);
  // Eight digits fill 32 bits exactly, so the sum below cannot overflow before the range check.
  if (hex.empty() || hex.size() > 8) return std::nullopt;
  char32_t cp = 0;
  for (char c : hex) {
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
    if (d < 0) return std::nullopt;
    cp = cp * 16 + static_cast<char32_t>(d);
  }
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

std::optional<std::vector<char32_t>> language_characters(const std::string& lang) {
  if (lang.empty() || lang.size() >= ULOC_FULLNAME_CAPACITY) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  char locale[ULOC_FULLNAME_CAPACITY] = {};
  // A hyphen marks a language tag, so "sr-Latn" becomes "sr_Latn"; other names are already in
  // ICU's underscore form.
  if (lang.find('-') != std::string::npos)
    uloc_forLanguageTag(lang.c_str(), locale, sizeof locale, nullptr, &status);
  else
    uloc_canonicalize(lang.c_str(), locale, sizeof locale, &status);
  if (U_FAILURE(status) || locale[0] == 0) return std::nullopt;
  // ICU falls back to a parent ("pt_BR" to "pt") and says so; a language it
  // does not know at all falls back to the default locale, which is no
  // answer for it.
  status = U_ZERO_ERROR;
  const std::unique_ptr<UResourceBundle, UResDone> bundle(ures_open(nullptr, locale, &status));
  if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING) return std::nullopt;
  status = U_ZERO_ERROR;
  int32_t length = 0;
  // The pattern's memory belongs to the bundle, which must stay open until the set has been parsed
  // from it.
  const UChar* pattern = ures_getStringByKey(bundle.get(), "ExemplarCharacters", &length, &status);
  if (U_FAILURE(status) || pattern == nullptr) return std::nullopt;
  const std::unique_ptr<USet, USetDone> set(uset_openPattern(pattern, length, &status));
  if (U_FAILURE(status)) return std::nullopt;
  uset_closeOver(set.get(), USET_ADD_CASE_MAPPINGS);
  std::vector<char32_t> out;
  UChar text[64];
  for (int32_t i = 0, n = uset_getItemCount(set.get()); i < n; ++i) {
    UChar32 first = 0, last = 0;
    status = U_ZERO_ERROR;
    // A length of 0 means a range from first to last, both included; otherwise text holds a
    // string. One that does not fit in 64 units sets an error and is skipped.
    const int32_t len = uset_getItem(set.get(), i, &first, &last, text, 64, &status);
    if (U_FAILURE(status)) continue;
    if (len == 0) {
      for (UChar32 c = first; c <= last; ++c) out.push_back(static_cast<char32_t>(c));
      continue;
    }
    // A sequence such as "ch": each of its characters.
    for (int32_t k = 0; k < len;) {
      UChar32 c = 0;
      U16_NEXT(text, k, len, c);
      out.push_back(static_cast<char32_t>(c));
    }
  }
  // Sorting must come first, as unique drops only neighbours. Split sequences often repeat
  // letters: "ch" adds c and h again.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace vx::cli
