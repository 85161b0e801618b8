// In order: --char values, a language's characters, the check of text
// input, and grapheme clusters with their forms and presentation.
#include "base/characters.hpp"

#include "base/utf8.hpp"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/unorm2.h>
#include <unicode/ures.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

namespace vx::cli {

namespace {

struct UResDone {
  void operator()(UResourceBundle* r) const noexcept { ures_close(r); }
};
struct USetDone {
  void operator()(USet* s) const noexcept { uset_close(s); }
};
struct BreakDone {
  void operator()(UBreakIterator* b) const noexcept { ubrk_close(b); }
};
struct UTextDone {
  void operator()(UText* t) const noexcept { utext_close(t); }
};

// The value after a "U+", "0x" prefix, when it is one, as hexadecimal
// digits (at most 8); nullopt otherwise.
std::optional<std::uint64_t> hex_value(std::string_view hex) {
  if (hex.size() > 2 && (hex.substr(0, 2) == "U+" || hex.substr(0, 2) == "u+" ||
                         hex.substr(0, 2) == "0x" || hex.substr(0, 2) == "0X"))
    hex.remove_prefix(2);
  if (hex.empty() || hex.size() > 8) return std::nullopt;
  std::uint64_t cp = 0;
  for (char c : hex) {
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
    if (d < 0) return std::nullopt;
    cp = cp * 16 + static_cast<std::uint64_t>(d);
  }
  return cp;
}

std::string byte_name(unsigned char b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", b);
  return buf;
}

}  // namespace

std::optional<char32_t> parse_char(const std::string& value) {
  std::size_t bad = 0;
  const auto cps = decode_utf8(value, bad);
  if (!cps || cps->empty()) return std::nullopt;
  if (cps->size() == 1) return (*cps)[0];  // the character itself
  const std::optional<std::uint64_t> cp = hex_value(value);
  if (!cp || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(*cp);
}

std::string char_problem(const std::string& value) {
  const std::string usage = "--char takes U+XXXX, hexadecimal digits or one character";
  if (value.empty()) return usage + ", not an empty value";
  std::size_t bad = 0;
  const auto cps = decode_utf8(value, bad);
  if (!cps)
    return "--char value is not valid UTF-8: byte " +
           byte_name(static_cast<unsigned char>(value[bad])) + " at offset " + std::to_string(bad) +
           " does not begin a valid character";
  if (const std::optional<std::uint64_t> cp = hex_value(value)) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "U+%04llX", static_cast<unsigned long long>(*cp));
    if (*cp > 0x10FFFF)
      return std::string("--char ") + shown + " is beyond U+10FFFF, the last code point";
    if (*cp >= 0xD800 && *cp <= 0xDFFF)
      return std::string("--char ") + shown +
             " is a surrogate, half of a UTF-16 pair, not a character of its own";
  }
  // Valid UTF-8 now: quoted, with what would not show as escapes.
  std::string quoted;
  for (char32_t c : *cps)
    if (needs_glyph(c) && c != '\'')
      append_utf8(quoted, c);
    else
      quoted += "<" + code_point_name(c) + ">";
  return usage + ", not '" + quoted + "'";
}

std::optional<std::vector<char32_t>> language_characters(const std::string& lang) {
  if (lang.empty() || lang.size() >= ULOC_FULLNAME_CAPACITY) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  char locale[ULOC_FULLNAME_CAPACITY] = {};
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
  const UChar* pattern = ures_getStringByKey(bundle.get(), "ExemplarCharacters", &length, &status);
  if (U_FAILURE(status) || pattern == nullptr) return std::nullopt;
  const std::unique_ptr<USet, USetDone> set(uset_openPattern(pattern, length, &status));
  if (U_FAILURE(status)) return std::nullopt;
  std::vector<char32_t> out;
  // Both cases by the simple mappings: the full ones would add sequences
  // (i + U+0307 for Turkish, U+0308 U+0301 for Greek) that no text needs
  // as such.
  const auto add_cased = [&out](UChar32 c) {
    out.push_back(static_cast<char32_t>(c));
    for (UChar32 m : {u_tolower(c), u_toupper(c), u_totitle(c)})
      if (m != c) out.push_back(static_cast<char32_t>(m));
  };
  UChar text[64];
  for (int32_t i = 0, n = uset_getItemCount(set.get()); i < n; ++i) {
    UChar32 first = 0, last = 0;
    status = U_ZERO_ERROR;
    const int32_t len = uset_getItem(set.get(), i, &first, &last, text, 64, &status);
    if (U_FAILURE(status)) continue;
    if (len == 0) {
      for (UChar32 c = first; c <= last; ++c) add_cased(c);
      continue;
    }
    // A sequence such as "ch": each of its characters.
    for (int32_t k = 0; k < len;) {
      UChar32 c = 0;
      U16_NEXT(text, k, len, c);
      add_cased(c);
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> text_input_problem(const std::string& what, const std::string& text) {
  if (text.empty()) return what + " is empty";
  std::size_t bad = 0;
  if (!decode_utf8(text, bad))
    return what + " is not valid UTF-8: byte " + byte_name(static_cast<unsigned char>(text[bad])) +
           " at offset " + std::to_string(bad) + " does not begin a valid character";
  return std::nullopt;
}

bool needs_glyph(char32_t cp) {
  if (cp < 0x80) return cp >= 0x20 && cp != 0x7F;  // the common case, without ICU
  const auto c = static_cast<UChar32>(cp);
  return u_charType(c) != U_CONTROL_CHAR &&
         !u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// ---- Clusters ---------------------------------------------------------------

namespace {

// The characters of `cps` in normalization form `norm`; `cps` itself when
// ICU cannot normalize them.
std::vector<char32_t> normalized(const UNormalizer2* norm, const std::vector<char32_t>& cps) {
  std::u16string in;
  for (char32_t c : cps) {
    UChar units[2];
    int32_t n = 0;
    U16_APPEND_UNSAFE(units, n, static_cast<UChar32>(c));
    in.append(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(n));
  }
  std::u16string out(in.size() * 3 + 8, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t len = unorm2_normalize(
      norm, reinterpret_cast<const UChar*>(in.data()), static_cast<int32_t>(in.size()),
      reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &status);
  if (U_FAILURE(status)) return cps;
  std::vector<char32_t> result;
  const auto* u = reinterpret_cast<const UChar*>(out.data());
  for (int32_t i = 0; i < len;) {
    UChar32 c = 0;
    U16_NEXT(u, i, len, c);
    result.push_back(static_cast<char32_t>(c));
  }
  return result;
}

std::vector<char32_t> needed_of(const std::vector<char32_t>& cps) {
  std::vector<char32_t> out;
  for (char32_t c : cps)
    if (needs_glyph(c)) out.push_back(c);
  return out;
}

bool has(UChar32 c, UProperty p) { return u_hasBinaryProperty(c, p) != 0; }

Presentation presentation_of(const std::vector<char32_t>& cps) {
  // Below U+00A9 (the first emoji of its own) only digits, '#' and '*' are
  // emoji at all, and they need U+20E3 or U+FE0F to show as such.
  if (std::all_of(cps.begin(), cps.end(), [](char32_t c) { return c < 0xA9; }))
    return Presentation::kText;
  bool fe0f = false, zwj = false, modifier = false, keycap = false, tags = false;
  int regional = 0;
  for (char32_t cp : cps) {
    const auto c = static_cast<UChar32>(cp);
    if (c == 0xFE0E) return Presentation::kTextSelected;
    fe0f = fe0f || c == 0xFE0F;
    zwj = zwj || c == 0x200D;
    modifier = modifier || has(c, UCHAR_EMOJI_MODIFIER);
    keycap = keycap || c == 0x20E3;
    tags = tags || (c >= 0xE0020 && c <= 0xE007F);
    regional += has(c, UCHAR_REGIONAL_INDICATOR) ? 1 : 0;
  }
  const auto first = static_cast<UChar32>(cps.front());
  const bool emoji = fe0f || (modifier && has(first, UCHAR_EMOJI_MODIFIER_BASE)) ||
                     (zwj && has(first, UCHAR_EXTENDED_PICTOGRAPHIC)) || regional >= 2 ||
                     (keycap && has(first, UCHAR_EMOJI_COMPONENT)) || (tags && first == 0x1F3F4) ||
                     has(first, UCHAR_EMOJI_PRESENTATION);
  return emoji ? Presentation::kEmoji : Presentation::kText;
}

bool east_asian_char(char32_t cp) {
  UErrorCode status = U_ZERO_ERROR;
  switch (uscript_getScript(static_cast<UChar32>(cp), &status)) {
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_HANGUL:
    case USCRIPT_BOPOMOFO: return true;
    default: break;
  }
  // CJK symbols and punctuation, enclosed and compatibility forms, the
  // vertical and small forms, the halfwidth and fullwidth forms.
  return (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0x3200 && cp <= 0x33FF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

// Whether the character is its own NFC and NFD form whatever follows it: it
// has no canonical decomposition and does not combine with what comes
// before.
bool inert(const UNormalizer2* nfd, char32_t cp) {
  if (cp < 0xC0) return true;
  return unorm2_isInert(nfd, static_cast<UChar32>(cp)) != 0;
}

}  // namespace

std::vector<Cluster> clusters_of(const std::string& text) {
  std::vector<Cluster> out;
  if (!for_each_cluster(text, [&out](Cluster& c) { out.push_back(std::move(c)); })) out.clear();
  return out;
}

bool for_each_cluster(const std::string& text, const std::function<void(Cluster&)>& each) {
  if (text.empty()) return true;
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  const std::unique_ptr<UText, UTextDone> utext(
      utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
  const std::unique_ptr<UBreakIterator, BreakDone> breaks(
      ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
  if (U_FAILURE(status)) return false;
  ubrk_setUText(breaks.get(), utext.get(), &status);
  if (U_FAILURE(status)) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  int32_t start = ubrk_first(breaks.get());
  Cluster c;  // one, its vectors reused from cluster to cluster
  for (int32_t end = ubrk_next(breaks.get()); end != UBRK_DONE;
       start = end, end = ubrk_next(breaks.get())) {
    c.cps.clear(), c.needed.clear(), c.forms.resize(1);
    c.east_asian = false;
    c.offset = static_cast<std::size_t>(start);
    c.length = static_cast<std::size_t>(end - start);
    bool all_inert = true;
    for (std::size_t i = c.offset; i < c.offset + c.length;) {
      char32_t cp = 0;
      const std::size_t n = utf8_char(bytes + i, text.size() - i, cp);
      if (n == 0) break;  // the text was checked before
      c.cps.push_back(cp);
      all_inert = all_inert && inert(nfd, cp);
      if (needs_glyph(cp)) {
        c.needed.push_back(cp);
        c.east_asian = c.east_asian || (cp >= 0x1100 && east_asian_char(cp));
      }
      i += n;
    }
    if (c.cps.empty()) continue;
    c.forms[0].assign(c.needed.begin(), c.needed.end());
    if (!all_inert)  // the composed and decomposed forms may differ
      for (const UNormalizer2* norm : {nfc, nfd}) {
        std::vector<char32_t> form = needed_of(normalized(norm, c.cps));
        if (std::find(c.forms.begin(), c.forms.end(), form) == c.forms.end())
          c.forms.push_back(std::move(form));
      }
    c.presentation = presentation_of(c.cps);
    each(c);
  }
  return true;
}

}  // namespace vx::cli
