// Text input: the input is text as `vornelix text`, `list --text` and
// `list --char` are given it (any bytes).
//
// Checked: the input check and the UTF-8 reader agree; valid text splits
// into clusters that cover it in order, byte for byte, each with the code
// points of its bytes, the characters that need a glyph among them, and
// forms that are distinct, the first being the cluster as given; a --char
// value that is refused is described in valid UTF-8 that never holds the
// input's bytes raw; language tags and family names read without fault.
#include "fuzz_support.hpp"

#include "base/characters.hpp"
#include "facts/face_language.hpp"
#include "base/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

bool valid_utf8(const std::string& s) {
  std::size_t bad = 0;
  return vx::cli::decode_utf8(s, bad).has_value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t bad = 0;
  const auto cps = vx::cli::decode_utf8(text, bad);
  const auto problem = vx::cli::text_input_problem("TEXT", text);
  VX_FUZZ_CHECK(problem.has_value() == (!cps || cps->empty()));
  if (problem) VX_FUZZ_CHECK(valid_utf8(*problem));
  if (!cps) VX_FUZZ_CHECK(bad < size);

  if (cps && !cps->empty()) {
    const std::vector<vx::cli::Cluster> clusters = vx::cli::clusters_of(text);
    VX_FUZZ_CHECK(!clusters.empty());
    std::size_t at = 0, count = 0;
    for (const vx::cli::Cluster& c : clusters) {
      VX_FUZZ_CHECK(c.offset == at && c.length > 0);
      const auto own = vx::cli::decode_utf8(text.substr(c.offset, c.length), bad);
      VX_FUZZ_CHECK(own && *own == c.cps);
      std::vector<char32_t> needed;
      for (char32_t cp : c.cps)
        if (vx::cli::needs_glyph(cp)) needed.push_back(cp);
      VX_FUZZ_CHECK(needed == c.needed);
      VX_FUZZ_CHECK(!c.forms.empty() && c.forms.front() == c.needed);
      for (std::size_t i = 0; i < c.forms.size(); ++i) {
        for (char32_t cp : c.forms[i]) VX_FUZZ_CHECK(vx::cli::needs_glyph(cp));
        for (std::size_t k = i + 1; k < c.forms.size(); ++k)
          VX_FUZZ_CHECK(c.forms[i] != c.forms[k]);
      }
      at += c.length;
      count += c.cps.size();
    }
    VX_FUZZ_CHECK(at == size && count == cps->size());
    std::size_t streamed = 0;
    VX_FUZZ_CHECK(vx::cli::for_each_cluster(text, [&](vx::cli::Cluster&) { ++streamed; }));
    VX_FUZZ_CHECK(streamed == clusters.size());
  }

  // As a --char value: taken, or refused with a readable reason.
  if (const auto cp = vx::cli::parse_char(text)) {
    VX_FUZZ_CHECK(*cp <= 0x10FFFF && (*cp < 0xD800 || *cp > 0xDFFF));
  } else {
    const std::string why = vx::cli::char_problem(text);
    VX_FUZZ_CHECK(valid_utf8(why));
    for (char c : why) VX_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);
  }
  // As a language tag and a family name.
  const std::string lang = vx::cli::language_of_tag(text);
  VX_FUZZ_CHECK(lang.size() <= 5);
  (void)vx::cli::family_name_tags(text);
  (void)vx::cli::east_asian_language(lang);
  return 0;
}
