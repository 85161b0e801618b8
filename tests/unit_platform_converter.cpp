// The character-set converter: each code set the library asks for, and where
// a conversion stops.
#include "vx.hpp"

#include "platform/platform.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

using vx::platform::Converter;

std::string to_utf8(const char* from, const std::string& in, std::size_t room) {
  Converter c("UTF-8", from);
  EXPECT_TRUE(c.ok()) << from;
  std::string out(room, '\x7F');
  out.resize(c.convert(in.data(), in.size(), out.data(), out.size()));
  return out;
}

// The longest prefix of a UTF-8 string that ends on a character boundary and
// fits room bytes.
std::string whole_prefix(const std::string& utf8, std::size_t room) {
  std::size_t end = std::min(room, utf8.size());
  while (end > 0 && end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
    --end;
  }
  return utf8.substr(0, end);
}

struct Sample {
  const char* code_set;
  std::string in;
  std::string utf8;
};

// Family names as fonts carry them in each encoding.
const Sample kSamples[] = {
    {"UTF-8", "Caf\xC3\xA9 \xE4\xB8\xAD", "Caf\xC3\xA9 \xE4\xB8\xAD"},
    {"UCS-2BE", std::string("\x00\x41\x00\xE9\x4E\x2D", 6), "A\xC3\xA9\xE4\xB8\xAD"},
    // MS Gothic, in Shift-JIS.
    {"IBM-943", "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E",
     "\xEF\xBC\xAD\xEF\xBC\xB3\x20\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"},
    // Gulimche in Wansung, then a syllable only the Unified Hangul tables hold.
    {"IBM-949", "\xB1\xBC\xB8\xB2\xC3\xBC\x8C\x63",
     "\xEA\xB5\xB4\xEB\xA6\xBC\xEC\xB2\xB4\xEB\x98\xA0"},
    // PMingLiU's Chinese name, in Big5.
    {"IBM-950", "\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9",
     "\xE6\x96\xB0\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94"},
    // SimSun's Chinese name in GB 2312, then a GBK-only character.
    {"IBM-1381", "\xCB\xCE\xCC\xE5\x41\x86\xB4", "\xE5\xAE\x8B\xE4\xBD\x93\x41\xE5\x96\x86"},
};

TEST(Converter, EachCodeSetToUtf8) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.code_set);
    EXPECT_EQ(to_utf8(s.code_set, s.in, 64), s.utf8);
  }
}

TEST(Converter, ShortOutputEndsAfterTheLastWholeCharacter) {
  for (const Sample& s : kSamples) {
    for (std::size_t room = 1; room <= s.utf8.size(); ++room) {
      SCOPED_TRACE(std::string(s.code_set) + " room " + std::to_string(room));
      EXPECT_EQ(to_utf8(s.code_set, s.in, room), whole_prefix(s.utf8, room));
    }
  }
}

TEST(Converter, StopsBeforeARejectedOrIncompleteSequence) {
  const struct {
    const char* code_set;
    std::string in, utf8;
  } cases[] = {
      {"UTF-8",
       "ab\xFF"
       "cd",
       "ab"},
      {"UTF-8", "ab\xE4\xB8", "ab"},                                 // cut three-byte character
      {"UCS-2BE", std::string("\x00\x41\x00", 3), "A"},              // odd byte at the end
      {"UCS-2BE", std::string("\x00\x41\xD8\x00\x00\x42", 6), "A"},  // a surrogate is not UCS-2
      {"IBM-943", "\x82\x60\x82", "\xEF\xBC\xA1"},                   // lead byte without its trail
      {"IBM-950", "\xB7\x73\xFF\xFF", "\xE6\x96\xB0"},
      {"IBM-1381", "\xCB\xCE\xFF", "\xE5\xAE\x8B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code_set);
    EXPECT_EQ(to_utf8(c.code_set, c.in, 64), c.utf8);
  }
}

TEST(Converter, EmptyNameIsTheCurrentLocaleCodeSet) {
  const std::string latin = "Caf\xC3\xA9";
  // A program that never set its locale runs in "C": ASCII only.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  EXPECT_EQ(to_utf8("", latin, 64), "Caf");
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  EXPECT_EQ(to_utf8("", latin, 64), latin);
  std::setlocale(LC_CTYPE, "C");
}

TEST(Converter, EachCallStandsAlone) {
  Converter c("UTF-8", "IBM-943");
  ASSERT_TRUE(c.ok());
  char out[16];
  // An incomplete sequence left at the end of one call does not carry over.
  EXPECT_EQ(c.convert("A\x82", 2, out, sizeof out), 1u);
  EXPECT_EQ(c.convert("\x60", 1, out, sizeof out), 1u);
  EXPECT_EQ(out[0], '\x60');
  EXPECT_EQ(c.convert(nullptr, 0, out, sizeof out), 0u);
  EXPECT_EQ(c.convert("A", 1, out, 0), 0u);
}

TEST(Converter, UnknownOrNullNamesDoNotOpen) {
  EXPECT_FALSE(Converter("UTF-8", "NO-SUCH-CODE-SET").ok());
  EXPECT_FALSE(Converter(nullptr, "UTF-8").ok());
  EXPECT_FALSE(Converter("UTF-8", nullptr).ok());
  Converter closed("UTF-8", nullptr);
  char out[4];
  EXPECT_EQ(closed.convert("A", 1, out, sizeof out), 0u);
}

}  // namespace
