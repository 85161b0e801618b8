// Text in every script: a face's language facts read from fonts the test
// writes, clusters with their canonical forms and emoji presentation, and
// `vornelix text` / `list` choosing faces by language, colour and composed
// form, reading standard input and files, and refusing bad input without
// writing a profile.
#include "base/characters.hpp"
#include "facts/face_language.hpp"

#include "support/files.hpp"
#include "support/test_env.hpp"
#include "support/tiny_ttf.hpp"
#include "support/tiny_ttf_language.hpp"
#include "support/tool_run.hpp"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vx::test::LanguageFace;
using vx::test::Outcome;

vx::test::CharSet with_ascii(const std::string& more) {
  vx::test::CharSet out = vx::test::ascii_chars();
  for (char32_t c : vx::test::code_points(more)) out.insert(c);
  return out;
}

LanguageFace han_face(const char* family, const std::string& more = "") {
  return {.face = {.family = family,
                   .chars = with_ascii("\u4e16\u754c" + more),
                   .cmap = vx::test::CmapFormat::k12}};
}

// ---- A face's language facts ------------------------------------------------

TEST(FaceLanguage, ReadFromTheFace) {
  vx::test::TestEnv env;
  LanguageFace tagged = han_face("Sample Sans CJK KR");
  LanguageFace named = han_face("Kappa");
  named.families = {{0x0411, "Kappa JA"}};
  LanguageFace paged = han_face("Paged");
  paged.code_pages = vx::cli::kCodePageTraditionalChinese | 1u;
  LanguageFace both = han_face("Both");  // the name says zh-CN, the code pages zh-TW: the name wins
  both.families = {{0x0804, "Both CN"}};
  both.code_pages = vx::cli::kCodePageTraditionalChinese;
  LanguageFace pan = han_face("Pan");  // every East Asian code page: made for none of them
  pan.code_pages = vx::cli::kCodePageJapan | vx::cli::kCodePageKorean |
                   vx::cli::kCodePageSimplifiedChinese | vx::cli::kCodePageTraditionalChinese;
  LanguageFace colour = han_face("Colour");
  colour.colr = true;
  const struct {
    const LanguageFace* face;
    const char* made_for;
    std::vector<std::string> serves;
  } cases[] = {
      {&tagged, "ko", {"ko"}},
      {&named, "ja", {"ja"}},
      {&paged, "zh-TW", {"zh-TW"}},
      {&both, "zh-CN", {"zh-CN", "zh-TW"}},
      {&pan, "", {"zh-CN", "zh-TW", "ja", "ko"}},
      {&colour, "", {}},
  };
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face->face.family);
    const std::string file = env.dir().str(c.face->face.family + ".ttf");
    vx::test::write_file_bytes(file, vx::test::ttf_file(*c.face));
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
    const vx::cli::FaceLanguage l = vx::cli::face_language(face);
    FT_Done_Face(face);
    EXPECT_EQ(vx::cli::face_made_for(l), c.made_for);
    EXPECT_EQ(vx::cli::face_serves(l), c.serves);
    EXPECT_EQ(l.color, c.face->colr);
    EXPECT_EQ(l.has_os2, c.face->code_pages.has_value());
    EXPECT_NE(std::find(l.name_languages.begin(), l.name_languages.end(), "en"),
              l.name_languages.end());
    // The stored form gives the same facts back.
    EXPECT_EQ(vx::cli::face_language_decode(vx::cli::face_language_encode(l)), l);
  }
  FT_Done_FreeType(library);
  EXPECT_EQ(vx::cli::face_language(nullptr), vx::cli::FaceLanguage{});
}

TEST(FaceLanguage, TagsAndLanguageNames) {
  const struct {
    const char* family;
    std::uint32_t tags;
  } families[] = {{"Noto Sans CJK JP", vx::cli::kTagJP},
                  {"AR PL UMing TW MBE", vx::cli::kTagTC},
                  {"Source Han Sans HK", vx::cli::kTagHK},
                  {"Noto-Serif-SC", vx::cli::kTagSC},
                  {"KRYPTON Sans", 0},
                  {"Bigfoot", 0},
                  {"IPAGothic", 0}};
  for (const auto& f : families) EXPECT_EQ(vx::cli::family_name_tags(f.family), f.tags) << f.family;
  const struct {
    const char* tag;
    const char* lang;
  } tags[] = {{"zh", "zh-CN"},         {"zh_CN.UTF-8", "zh-CN"},
              {"zh-Hans", "zh-CN"},    {"zh-SG", "zh-CN"},
              {"zh_TW", "zh-TW"},      {"zh-Hant", "zh-TW"},
              {"zh-Hant-HK", "zh-HK"}, {"zh_MO", "zh-HK"},
              {"ja_JP.UTF-8", "ja"},   {"KO", "ko"},
              {"hi_IN@x", "hi"},       {"C", ""},
              {"POSIX", ""},           {"", ""},
              {"C.UTF-8", ""}};
  for (const auto& t : tags) EXPECT_EQ(vx::cli::language_of_tag(t.tag), t.lang) << t.tag;
}

// ---- Clusters ---------------------------------------------------------------

TEST(Clusters, FormsPresentationAndScript) {
  using vx::cli::Presentation;
  const struct {
    const char* text;
    std::size_t clusters, code_points;
    Presentation first;
  } cases[] = {
      {"\u0928\u092e\u0938\u094d\u0924\u0947", 3, 6, Presentation::kText},  // नमस्ते
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1, 5, Presentation::kEmoji},
      {"\u2764\uFE0F", 1, 2, Presentation::kEmoji},
      {"\u2764", 1, 1, Presentation::kText},
      {"\U0001F600\uFE0E", 1, 2, Presentation::kTextSelected},
      {"\U0001F600", 1, 1, Presentation::kEmoji},
      {"\U0001F44D\U0001F3FD", 1, 2, Presentation::kEmoji},
      {"\U0001F1EF\U0001F1F5", 1, 2, Presentation::kEmoji},
      {"1\uFE0F\u20E3", 1, 3, Presentation::kEmoji},
      {"1", 1, 1, Presentation::kText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto clusters = vx::cli::clusters_of(c.text);
    ASSERT_EQ(clusters.size(), c.clusters);
    std::size_t cps = 0;
    for (const auto& k : clusters) cps += k.cps.size();
    EXPECT_EQ(cps, c.code_points);
    EXPECT_EQ(clusters.front().presentation, c.first);
  }
  // e + U+0301: as given, and composed; é: as given and decomposed. The
  // joiner is in neither form.
  const auto e = vx::cli::clusters_of("e\u0301\u200d");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].forms, (std::vector<std::vector<char32_t>>{{U'e', 0x301}, {0xE9}}));
  const auto composed = vx::cli::clusters_of("\u00e9");
  EXPECT_EQ(composed[0].forms, (std::vector<std::vector<char32_t>>{{0xE9}, {U'e', 0x301}}));
  EXPECT_TRUE(vx::cli::clusters_of("\u4e16")[0].east_asian);
  EXPECT_TRUE(vx::cli::clusters_of("\u3001")[0].east_asian);
  EXPECT_FALSE(vx::cli::clusters_of("a")[0].east_asian);
  EXPECT_TRUE(vx::cli::clusters_of("").empty());
}

TEST(Clusters, CharProblemsAndCaseMappings) {
  const struct {
    const char* value;
    const char* message;
  } cases[] = {
      {"U+110000", "--char U+110000 is beyond U+10FFFF"},
      {"D800", "--char U+D800 is a surrogate"},
      {"\xff", "--char value is not valid UTF-8: byte 0xFF at offset 0"},
      {"a\x01z", "not 'a<U+0001>z'"},
      {"", "not an empty value"},
  };
  for (const auto& c : cases) {
    const std::string got = vx::cli::char_problem(c.value);
    EXPECT_NE(got.find(c.message), std::string::npos) << got;
    EXPECT_EQ(got.find('\xff'), std::string::npos);
  }
  // Simple case mappings: Turkish dotted and dotless i both ways, no U+0307;
  // Greek without the combining marks of the full uppercase of ΐ.
  const auto tr = vx::cli::language_characters("tr");
  ASSERT_TRUE(tr);
  for (char32_t c : {U'i', U'I', char32_t{0x130}, char32_t{0x131}, char32_t{0xC7}, char32_t{0xE7}})
    EXPECT_TRUE(std::binary_search(tr->begin(), tr->end(), c)) << static_cast<unsigned>(c);
  EXPECT_FALSE(std::binary_search(tr->begin(), tr->end(), char32_t{0x307}));
  const auto el = vx::cli::language_characters("el");
  ASSERT_TRUE(el);
  EXPECT_TRUE(std::binary_search(el->begin(), el->end(), char32_t{0x3A9}));  // Ω
  EXPECT_TRUE(std::binary_search(el->begin(), el->end(), char32_t{0x3C9}));  // ω
  EXPECT_FALSE(std::binary_search(el->begin(), el->end(), char32_t{0x308}));
  EXPECT_FALSE(std::binary_search(el->begin(), el->end(), char32_t{0x301}));
  EXPECT_TRUE(vx::cli::text_input_problem("TEXT", "\xe4\xb8"));
  EXPECT_FALSE(vx::cli::text_input_problem("TEXT", "ok"));
}

// ---- The commands -----------------------------------------------------------

// Registered in this order:
//   Plain Han    ASCII, 世界, U+2764, U+0301 (no language, first: wins without one)
//   Latin        ASCII, é (no U+0301)
//   Kappa        ASCII, 世界; a Japanese family name
//   Hana CJK KR  ASCII, 世界; tagged Korean
//   Tianxia      ASCII, 世界; code page 936 (simplified Chinese)
//   Taipei       ASCII, 世界; code page 950 (traditional Chinese)
//   Emoji        ASCII, U+2764, U+1F44D, U+1F3FD, U+1F468..; a COLR table
class TextLanguage : public ::testing::Test {
 protected:
  vx::test::TestEnv env_;
  std::string fonts_ = env_.dir().str("fonts");

  void SetUp() override {
    fs::create_directories(fonts_);
    LanguageFace plain = han_face("Plain Han", "\u2764\u0301");
    LanguageFace latin = {.face = {.family = "Latin", .chars = with_ascii("\u00e9")}};
    LanguageFace kappa = han_face("Kappa");
    kappa.families = {{0x0411, "Kappa JA"}};
    LanguageFace hana = han_face("Hana CJK KR");
    LanguageFace tianxia = han_face("Tianxia");
    tianxia.code_pages = vx::cli::kCodePageSimplifiedChinese;
    LanguageFace taipei = han_face("Taipei");
    taipei.code_pages = vx::cli::kCodePageTraditionalChinese;
    LanguageFace emoji = {
        .face = {.family = "Emoji",
                 .chars = with_ascii("\u2764\U0001F44D\U0001F3FD\U0001F468\U0001F469\U0001F467"),
                 .cmap = vx::test::CmapFormat::k12},
        .colr = true};
    std::vector<std::string> add = {"fonts", "add"};
    for (const LanguageFace* f : {&plain, &latin, &kappa, &hana, &tianxia, &taipei, &emoji}) {
      const std::string file = path(f->face.family + ".ttf");
      vx::test::write_file_bytes(file, vx::test::ttf_file(*f));
      add.push_back(file);
    }
    const Outcome r = run(add);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }

  std::string path(const std::string& name) const { return fonts_ + "/" + name; }
  Outcome run(const std::vector<std::string>& args, const std::string& stdin_path = "/dev/null") {
    return vx::test::run_tool(args, env_, {}, stdin_path);
  }
  // The family of the face of each line of `text`'s plain output.
  static std::vector<std::string> families(const std::string& out) {
    std::vector<std::string> got;
    for (std::size_t at = 0; (at = out.find("\"  ", at)) != std::string::npos;) {
      at += 3;
      got.push_back(out.substr(at, out.find(" / ", at) - at));
    }
    return got;
  }
};

TEST_F(TextLanguage, HanGoesToAFaceOfTheLanguage) {
  const struct {
    const char* lang;  // nullptr: from LANG
    const char* env_lang;
    const char* family;
  } cases[] = {
      {"ja", "C", "Kappa"},        {"ko", "C", "Hana CJK KR"},
      {"zh-CN", "C", "Tianxia"},   {"zh-TW", "C", "Taipei"},
      {"zh-HK", "C", "Taipei"},    {nullptr, "ja_JP.UTF-8", "Kappa"},
      {nullptr, "C", "Plain Han"}, {"fr", "ko_KR.UTF-8", "Plain Han"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lang ? c.lang : "-") + " " + c.env_lang);
    vx::test::ScopedEnv lang("LANG", c.env_lang);
    std::vector<std::string> args = {"text", "\u4e16\u754c"};
    if (c.lang != nullptr) args.insert(args.end(), {"--lang", c.lang});
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(families(r.out), std::vector<std::string>{c.family}) << r.out;
  }
  EXPECT_NE(run({"text", "--lang", "ja", "\u4e16"}).out.find("fallback, made for ja"),
            std::string::npos);
  EXPECT_EQ(run({"text", "\u4e16"}).out.find("made for"), std::string::npos);
  // The Latin letters of the same text stay with the first face that has them.
  const Outcome mixed = run({"text", "--lang", "ko", "a\u4e16"});
  EXPECT_EQ(families(mixed.out), (std::vector<std::string>{"Plain Han", "Hana CJK KR"}))
      << mixed.out;
  // list: the faces made for the language (LANG here) first, and a note
  // that says so.
  vx::test::ScopedEnv lang("LANG", "zh_TW.UTF-8");
  const Outcome list = run({"list", "--char", "\u4e16"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_LT(list.out.find("Taipei"), list.out.find("Plain Han")) << list.out;
  EXPECT_NE(list.err.find("faces made for zh-TW come first"), std::string::npos) << list.err;
}

TEST_F(TextLanguage, EmojiCanonicalFormsAndJoiners) {
  const struct {
    const char* text;
    std::vector<std::string> families;
  } cases[] = {
      {"\u2764\uFE0F", {"Emoji"}},
      {"\u2764", {"Plain Han"}},
      {"\u2764\uFE0E", {"Plain Han"}},
      {"\U0001F44D\U0001F3FD", {"Emoji"}},
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", {"Emoji"}},
      {"I \u2764\uFE0F", {"Plain Han", "Emoji"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Outcome r = run({"text", c.text});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(families(r.out), c.families) << r.out;
  }
  const Outcome emoji = run({"text", "\U0001F44D"});
  EXPECT_NE(emoji.out.find("colour emoji"), std::string::npos) << emoji.out;

  // e + U+0301 stays in the matched Latin face, which has é; so does é.
  for (const char* text : {"e\u0301", "\u00e9"}) {
    const Outcome r = run({"text", "--family", "Latin", text});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Latin / Regular"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("match"), std::string::npos) << r.out;
  }

  // A joiner needs no glyph, in every output: never listed as undrawn, and
  // left out of list's question the same way for --char and --text.
  const Outcome undrawn = run({"text", "\u0378\u200d"});
  EXPECT_EQ(undrawn.status, 1);
  EXPECT_EQ(undrawn.out.find("U+200D ("), std::string::npos) << undrawn.out;
  EXPECT_EQ(undrawn.out.find("draws U+0378 (unassigned), U+200D"), std::string::npos);
  EXPECT_EQ(undrawn.err.find("U+200D"), std::string::npos) << undrawn.err;
  const Outcome by_char = run({"list", "--char", "a", "--char", "U+200D"});
  const Outcome by_text = run({"list", "--text", "a\u200d"});
  EXPECT_EQ(by_char.status, 0);
  EXPECT_EQ(by_char.out, by_text.out);
  EXPECT_NE(by_char.out.find("Emoji"), std::string::npos);
  const Outcome only_joiner = run({"list", "--char", "U+200D"});
  EXPECT_EQ(only_joiner.status, 2);
  EXPECT_NE(only_joiner.err.find("U+200D needs no glyph"), std::string::npos) << only_joiner.err;
}

TEST_F(TextLanguage, CountsMissingFamiliesAndLanguagesNoFaceDraws) {
  // Counts say what they count: clusters, and the code points they need.
  const Outcome hindi = run({"text", "\u0928\u092e\u0938\u094d\u0924\u0947"});
  EXPECT_EQ(hindi.status, 1);
  EXPECT_NE(hindi.err.find("draws 3 of the 3 grapheme clusters"), std::string::npos) << hindi.err;
  EXPECT_NE(hindi.err.find("they need 6 distinct code points"), std::string::npos) << hindi.err;

  // A family that resolves to nothing is said, with what was used instead.
  const Outcome missing = run({"text", "--family", "No Such Font Here", "a"});
  EXPECT_EQ(missing.status, 0);
  EXPECT_NE(missing.err.find("the family \"No Such Font Here\" resolves to no installed face"),
            std::string::npos)
      << missing.err;
  EXPECT_NE(missing.err.find("fallback faces instead: Plain Han"), std::string::npos)
      << missing.err;
  EXPECT_EQ(run({"text", "--family", "Latin", "a"}).err, "");

  // No face draws any of the language's letters: said, and no closest faces.
  const Outcome hi = run({"list", "--lang", "hi"});
  EXPECT_EQ(hi.status, 1);
  EXPECT_EQ(hi.out, "");
  EXPECT_NE(hi.err.find("no installed face draws any of the"), std::string::npos) << hi.err;
  EXPECT_EQ(run({"--json", "list", "--lang", "hi"}).out, "[]\n");
}

TEST_F(TextLanguage, TextFromFilesAndStandardInput) {
  // A large text (over the 128 KiB of one argument) from a file and from
  // standard input gives the same runs.
  std::string big;
  while (big.size() < (200u << 10)) big += "Plain text \u4e16\u754c and \u2764\uFE0F. ";
  const std::string file = env_.dir().str("big.txt");
  vx::test::write_file_bytes(file, big);
  const Outcome from_file = run({"text", "--file", file});
  const Outcome from_stdin = run({"text", "-"}, file);
  const Outcome from_dash = run({"text", "--file", "-"}, file);
  EXPECT_EQ(from_file.status, 0) << from_file.err;
  EXPECT_EQ(from_file.out, from_stdin.out);
  EXPECT_EQ(from_file.out, from_dash.out);
  EXPECT_NE(from_file.out.find("Emoji"), std::string::npos);

  const std::string bad = env_.dir().str("bad.txt");
  vx::test::write_file_bytes(bad, "ok\xff");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"text", "--file", bad}, "is not valid UTF-8: byte 0xFF at offset 2"},
      {{"text", "--file", env_.dir().str("absent.txt")}, "cannot open"},
      {{"text", "--file", fonts_}, "is a directory"},
      {{"text", "-"}, "standard input is empty"},
      {{"text", "--file", file, "more"}, "not both"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// A usage error writes no profile: not the user profile, not the cache.
TEST(TextUsage, NothingWrittenOnAUsageError) {
  vx::test::TestEnv env;
  const std::vector<std::vector<std::string>> errors = {{"text", "\xff"},
                                                        {"text", "--file", "/nonexistent/x"},
                                                        {"text", ""},
                                                        {"list", "--char", "D800"},
                                                        {"list", "--text", "\xc3"},
                                                        {"list", "--lang", "xx"},
                                                        {"list", "--char", "U+200D"}};
  for (const auto& args : errors) {
    const Outcome r = vx::test::run_tool(args, env);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err.find('\xff'), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(env.dir().str("user.ini")));
  EXPECT_FALSE(fs::exists(env.dir().str("home/fccache.ini")));
  EXPECT_TRUE(fs::is_empty(env.dir().str("home")) || !fs::exists(env.dir().str("home")));
}

}  // namespace

namespace {

// On this machine's CJK and emoji fonts, where they are installed: Han to a
// face of the asked language, emoji sequences to the colour face. Skips
// where the fonts are absent.
TEST(TextLanguageSystemFonts, HanByLanguageAndEmojiInColour) {
  const struct {
    const char* file;
    const char* lang;
    const char* family_prefix;  // of the face `text --lang` must give
  } fonts[] = {
      {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", "ja", "IPA"},
      {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf", "ko", "Nanum"},
      {"/usr/share/fonts/truetype/arphic/uming.ttc", "zh-TW", "AR PL UMing TW"},
      {"/usr/share/fonts/truetype/arphic/uming.ttc", "zh-CN", "AR PL UMing CN"},
  };
  const std::string emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::vector<std::string> files = {dejavu, emoji};
  for (const auto& f : fonts) files.push_back(f.file);
  for (const std::string& f : files)
    if (!fs::exists(f)) GTEST_SKIP() << "needs " << f;
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  vx::test::TestEnv env;
  std::vector<std::string> add = {"fonts", "add", "--quiet"};
  add.insert(add.end(), files.begin(), files.end());
  ASSERT_EQ(vx::test::run_tool(add, env).status, 0);
  for (const auto& f : fonts) {
    SCOPED_TRACE(f.lang);
    const Outcome r = vx::test::run_tool({"text", "--lang", f.lang, "\u4e16\u754c"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find(std::string("\"\u4e16\u754c\"  ") + f.family_prefix), 0u) << r.out;
  }
  const Outcome family =
      vx::test::run_tool({"text", "\U0001F468\u200D\U0001F469\u200D\U0001F467 \u2764\uFE0F"}, env);
  EXPECT_EQ(family.status, 0) << family.err;
  EXPECT_NE(family.out.find("Noto Color Emoji"), std::string::npos) << family.out;
  EXPECT_EQ(family.out.find("no installed face"), std::string::npos) << family.out;
  const Outcome text_heart = vx::test::run_tool({"text", "\u2764\uFE0E"}, env);
  EXPECT_NE(text_heart.out.find("DejaVu Sans"), std::string::npos) << text_heart.out;
}

}  // namespace
