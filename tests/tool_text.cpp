// `vornelix text` and `vornelix list --char/--text/--lang` through the real
// executable, over fonts whose character maps the test writes, plus the
// input readers they share (in-process).
#include "base/characters.hpp"
#include "base/utf8.hpp"

#include "support/files.hpp"
#include "support/test_env.hpp"
#include "support/tiny_ttf.hpp"
#include "support/tool_run.hpp"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vx::test::Outcome;
using Ranges = vx::test::CharRanges;

// The offset reported is that of the lead byte of the broken sequence, not of the byte where the
// break shows: in "ok\xe4\xb8y" the y at offset 4 ends the sequence too early, yet the answer is
// 2, where 0xE4 stands.
TEST(TextInput, Utf8IsCheckedWithTheOffsetOfTheFault) {
  const struct {
    const char* text;
    std::size_t bad;  // npos: valid
  } cases[] = {
      {"a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", std::string::npos},
      {"\xff", 0},
      {"ab\xc3", 2},            // cut short at the end
      {"a\xc0\x80", 1},         // overlong NUL
      {"x\xed\xa0\x80", 1},     // a surrogate
      {"\xf4\x90\x80\x80", 0},  // past U+10FFFF
      {"ok\xe4\xb8y", 2},       // a continuation byte missing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects 12345, so a decoder that fails without setting the offset is caught by the
    // comparison below.
    std::size_t bad = 12345;
    const auto cps = vx::cli::decode_utf8(c.text, bad);
    EXPECT_EQ(cps.has_value(), c.bad == std::string::npos);
    if (!cps) {
      EXPECT_EQ(bad, c.bad);
    }
  }
}

// A single character stands for itself even when it is a hexadecimal digit: "7" is U+0037 and "A"
// is U+0041, while the two digits "AB" are read as 0xAB. The prefix may be in either case or left
// out. A surrogate, a value past U+10FFFF and a prefix without digits give no value.
TEST(TextInput, CharValues) {
  const struct {
    const char* value;
    std::optional<char32_t> cp;
  } cases[] = {
      {"U+4E2D", 0x4E2D},
      {"u+4e2d", 0x4E2D},
      {"4E2D", 0x4E2D},
      {"0x4E2D", 0x4E2D},
      {"\xe4\xb8\xad", 0x4E2D},
      {"A", U'A'},
      {"7", U'7'},
      {"AB", 0xAB},
      {"U+1F600", 0x1F600},
      {"U+110000", {}},
      {"D800", {}},
      {"xyz", {}},
      {"", {}},
      {"U+", {}},
      {"ab\xc3", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(vx::cli::parse_char(c.value), c.cp);
  }
}

TEST(TextInput, LanguageCharactersFromTheLocaleData) {
  // Binary search needs the characters in ascending order. The tests for absence below mean
  // something only while language_characters keeps that order.
  const auto has = [](const std::vector<char32_t>& v, char32_t c) {
    return std::binary_search(v.begin(), v.end(), c);
  };
  const auto ko = vx::cli::language_characters("ko");
  // Fatal, because the next line dereferences the result.
  ASSERT_TRUE(ko);
  EXPECT_TRUE(has(*ko, 0xAC00));  // 가
  const auto ru = vx::cli::language_characters("ru");
  ASSERT_TRUE(ru);
  EXPECT_TRUE(has(*ru, 0x0436) && has(*ru, 0x0416));  // ж and Ж: both cases
  EXPECT_FALSE(has(*ru, U'q'));
  // A region may follow a hyphen or an underscore. An unknown language and an empty one both give
  // no set, rather than an empty set.
  EXPECT_TRUE(vx::cli::language_characters("pt-BR"));
  EXPECT_TRUE(vx::cli::language_characters("pt_BR"));
  EXPECT_FALSE(vx::cli::language_characters("xx"));
  EXPECT_FALSE(vx::cli::language_characters(""));
}

// Faces registered in this order (the catalogue's), with their maps:
//   Alpha Regular  ASCII
//   Alpha Bold     ASCII, U+4E2D
//   Alpha Italic   ASCII, U+4E2D, combining marks
//   Gamma Bold     ASCII, U+1F600
//   Beta Regular   ASCII, U+4E2D, U+1F600, U+E001 (private use)
class TextCommand : public ::testing::Test {
 protected:
  vx::test::TestEnv env_;
  // Its initialiser calls env_.dir(), so env_ has to stay declared above it: members are
  // initialised in the order of declaration.
  std::string fonts_ = env_.dir().str("fonts");

  // Runs before each TEST_F: writes the five fonts, then registers them with one command, so the
  // order of the table becomes the order of the catalogue. Reordering the rows changes what the
  // order and fallback tests prove.
  void SetUp() override {
    fs::create_directories(fonts_);
    const Ranges ascii = {{0x20, 0x7E}};
    const struct {
      const char* file;
      const char* family;
      const char* style;
      Ranges more;
    } faces[] = {
        {"alpha.ttf", "Alpha", "Regular", {}},
        {"alpha-bold.ttf", "Alpha", "Bold", {{0x4E2D, 0x4E2D}}},
        {"alpha-italic.ttf", "Alpha", "Italic", {{0x300, 0x36F}, {0x4E2D, 0x4E2D}}},
        {"gamma-bold.ttf", "Gamma", "Bold", {{0x1F600, 0x1F600}}},
        {"beta.ttf", "Beta", "Regular", {{0x4E2D, 0x4E2D}, {0xE001, 0xE001}, {0x1F600, 0x1F600}}},
    };
    std::vector<std::string> add = {"fonts", "add"};
    for (const auto& f : faces) {
      Ranges r = ascii;
      r.insert(r.end(), f.more.begin(), f.more.end());
      // U+1F600 lies above U+FFFF, out of reach of a 16-bit format 4 map, hence the format 12 map.
      vx::test::write_file_bytes(path(f.file),
                                 vx::test::ttf_file({.family = f.family,
                                                     .style = f.style,
                                                     .chars = vx::test::chars_in(r),
                                                     .cmap = vx::test::CmapFormat::k12}));
      add.push_back(path(f.file));
    }
    const Outcome r = run(add);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
    // half-filled catalogue.
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const Outcome listed = run({"list"});
    // The fallback test leans on this: with Bold listed before Italic, a win for Italic there can
    // come from its score alone and not from its place in the list.
    ASSERT_LT(listed.out.find("alpha-bold.ttf"), listed.out.find("alpha-italic.ttf"))
        << "registered in argument order" << listed.out;
  }

  std::string path(const char* name) const { return fonts_ + "/" + name; }
  // Passes the same environment each time, which is how later commands see the fonts that SetUp
  // registered.
  Outcome run(const std::vector<std::string>& args) { return vx::test::run_tool(args, env_); }
};

// The matched face first; then its family by style score (Italic scores 2
// against a regular request, Bold 1, so Italic wins though registered
// later); then every face by score (Beta Regular 3 over Gamma Bold 1). A
// cluster goes whole to one face; runs join clusters of the same face.
TEST_F(TextCommand, RunsFollowTheFallbackOrder) {
  const Outcome r =
      run({"text", "--family", "Alpha", "ae\u0301\u4e2d\U0001F600\u0378\uE001\u200d"});
  // One undrawn cluster is enough for status 1, though the runs that were found are still printed
  // in full.
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string expected = "\"a\"  Alpha / Regular  " + path("alpha.ttf") + " #0  match\n" +
                               "\"e\u0301\u4e2d\"  Alpha / Italic  " + path("alpha-italic.ttf") +
                               " #0  same family\n" + "\"\U0001F600\"  Beta / Regular  " +
                               path("beta.ttf") + " #0  fallback\n" +
                               "\"\u0378\"  no installed face draws U+0378 (unassigned)\n" +
                               "\"\uE001<U+200D>\"  Beta / Regular  " + path("beta.ttf") +
                               " #0  fallback  (U+E001 (private use))\n";
  // The e with U+0301 needs combining marks, which Alpha Italic alone maps. U+4E2D is in Bold too,
  // but goes to Italic by score and so joins the same run. U+200D is in none of the maps, yet it
  // does not keep its cluster from Beta; it is printed as <U+200D> because it is invisible.
  EXPECT_EQ(r.out, expected);
  // The six clusters are a, e with U+0301, U+4E2D, U+1F600, U+0378, and U+E001 with its joiner.
  EXPECT_NE(r.err.find("no installed face draws 1 of the 6 grapheme clusters"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("they need 1 code point: U+0378 (unassigned)"), std::string::npos) << r.err;
  // Both messages above share one line of standard error.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);

  // A bold request: the match draws the ideograph itself.
  const Outcome bold = run({"text", "--family", "Alpha", "--bold", "a\u4e2d"});
  EXPECT_EQ(bold.status, 0) << bold.err;
  EXPECT_EQ(bold.out, "\"a\u4e2d\"  Alpha / Bold  " + path("alpha-bold.ttf") + " #0  match\n");

  // No family: nothing is matched, every face is ranked by score.
  const Outcome any = run({"text", "\U0001F600"});
  EXPECT_EQ(any.status, 0) << any.err;
  // Gamma Bold also maps U+1F600 and was registered before Beta, so registration order would have
  // given Gamma.
  EXPECT_EQ(any.out, "\"\U0001F600\"  Beta / Regular  " + path("beta.ttf") + " #0  fallback\n");
}

// Two neighbouring clusters that two faces draw, each chosen as a fallback,
// are two runs: a run is one face.
TEST(TextRuns, NeighboursChosenAlikeByTwoFacesAreTwoRuns) {
  vx::test::TestEnv env;
  const std::string dir = env.dir().str("fonts");
  fs::create_directories(dir);
  const Ranges ascii = {{0x20, 0x7E}};
  const struct {
    const char* family;
    // Zero means that the face has nothing beyond ASCII.
    char32_t more;
  } faces[] = {{"Main", 0}, {"Left", 0x4E2D}, {"Right", 0x1F600}};
  std::vector<std::string> add = {"fonts", "add", "--quiet"};
  for (const auto& f : faces) {
    Ranges r = ascii;
    if (f.more != 0) r.push_back({f.more, f.more});
    const std::string file = dir + "/" + f.family + ".ttf";
    vx::test::write_file_bytes(file, vx::test::ttf_file({.family = f.family,
                                                         .chars = vx::test::chars_in(r),
                                                         .cmap = vx::test::CmapFormat::k12}));
    add.push_back(file);
  }
  ASSERT_EQ(vx::test::run_tool(add, env).status, 0);
  const Outcome r = vx::test::run_tool({"text", "--family", "Main", "a中😀"}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  // The closing quote right after the character is what proves the split: a joined run would print
  // both characters between one pair of quotes.
  EXPECT_NE(r.out.find("\"中\"  Left / Regular"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"😀\"  Right / Regular"), std::string::npos) << r.out;
}

// list --lang asks for every character of the language: a face that lacks
// only the last letter of a range (я, after а to ю) and the letters that are
// ranges of their own (ё, Ё) does not draw Russian.
TEST(TextRuns, ListLangAsksForEveryCharacterOfTheLanguage) {
  vx::test::TestEnv env;
  const std::string dir = env.dir().str("fonts");
  fs::create_directories(dir);
  // The whole block U+0400 to U+04FF holds more than Russian needs, so the three characters erased
  // below are what makes the second face fall short.
  vx::test::CharSet all = vx::test::chars_in({{0x20, 0x7E}, {0x400, 0x4FF}});
  vx::test::CharSet lacking = all;
  for (const char32_t c : {0x44F, 0x451, 0x401}) lacking.erase(c);
  const std::string whole = dir + "/whole.ttf", part = dir + "/part.ttf";
  vx::test::write_file_bytes(whole, vx::test::ttf_file({.family = "Whole", .chars = all}));
  vx::test::write_file_bytes(part, vx::test::ttf_file({.family = "Part", .chars = lacking}));
  ASSERT_EQ(vx::test::run_tool({"fonts", "add", "--quiet", whole, part}, env).status, 0);
  const Outcome r = vx::test::run_tool({"list", "--lang", "ru"}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(whole), std::string::npos) << r.out;
  // A partial face must be missing from the listing altogether, not merely come later. The closest
  // faces are offered when no face draws everything, and here the first one does.
  EXPECT_EQ(r.out.find(part), std::string::npos) << r.out;
}

TEST_F(TextCommand, Json) {
  const Outcome r = run({"--json", "text", "--family", "Alpha", "a\u0378"});
  EXPECT_EQ(r.status, 1);
  const std::string face = "{\"family\": \"Alpha\", \"style\": \"Regular\", \"file\": \"" +
                           path("alpha.ttf") + "\", \"index\": 0, \"weight\": 80, \"slant\": 0}";
  // Offset and length count bytes of UTF-8, not characters: U+0378 is encoded as CD B8, so its run
  // starts at 1, after the a, and has length 2. An undrawn run keeps its place in the list, with
  // null for both face and chosen_by.
  EXPECT_EQ(r.out, "{\"match\": " + face +
                       ", \"runs\": [{\"text\": \"a\", \"offset\": 0, \"length\": 1, "
                       "\"code_points\": [\"U+0061\"], \"face\": " +
                       face +
                       ", \"chosen_by\": \"match\", \"unassigned\": [], \"private_use\": []}, "
                       "{\"text\": \"\u0378\", \"offset\": 1, \"length\": 2, \"code_points\": "
                       "[\"U+0378\"], \"face\": null, \"chosen_by\": null, \"unassigned\": "
                       "[\"U+0378\"], \"private_use\": []}]}\n");
}

TEST_F(TextCommand, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"text", "ok\xe4\xb8y"}, "TEXT is not valid UTF-8: byte 0xE4 at offset 2"},
      {{"text", ""}, "TEXT is empty"},
      {{"text"}, "text takes exactly one TEXT"},
      {{"text", "a", "b"}, "text takes exactly one TEXT"},
      {{"text", "--weight", "x", "a"}, "--weight takes a whole number"},
      {{"list", "--char", "U+110000"}, "--char U+110000 is beyond U+10FFFF"},
      {{"list", "--char", "xyz"}, "--char takes U+XXXX, hexadecimal digits or one character"},
      {{"list", "--text", "\xff"}, "--text is not valid UTF-8: byte 0xFF at offset 0"},
      {{"list", "--lang", "xx"}, "knows no standard characters of the language 'xx'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Outcome r = run(c.args);
    // Status 2 means the request itself was wrong, as against 1 for a valid request that the
    // installed faces cannot meet. Standard output stays empty, so a script reading it gets no
    // partial answer.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(TextCommand, ListFacesThatDrawCharacters) {
  // Four ways to ask the same thing. The A in the last two changes nothing, since all five faces
  // map ASCII.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"list", "--char", "U+4E2D"},
                                               {"list", "--char", "\u4e2d"},
                                               {"list", "--char", "4e2d", "--char", "A"},
                                               {"list", "--text", "A\u4e2d"}}) {
    SCOPED_TRACE(args.back());
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // The full path includes the slash, so searching for alpha.ttf cannot hit alpha-bold.ttf or
    // alpha-italic.ttf.
    const auto at = [&](const char* file) { return r.out.find(path(file)); };
    EXPECT_EQ(at("alpha.ttf"), std::string::npos);
    EXPECT_EQ(at("gamma-bold.ttf"), std::string::npos);
    EXPECT_LT(at("alpha-bold.ttf"), at("alpha-italic.ttf"));
    EXPECT_LT(at("alpha-italic.ttf"), at("beta.ttf"));
    // npos is the largest size_t, so a missing file would count as coming last. Once Beta is known
    // to be present, the two comparisons above prove that Bold and Italic are present too.
    EXPECT_NE(at("beta.ttf"), std::string::npos);
  }
  const Outcome family = run({"list", "--family", "Alpha", "--char", "U+4E2D", "--json"});
  EXPECT_EQ(family.status, 0);
  // Each face is one flat JSON object, so counting opening braces counts faces: Alpha Bold and
  // Alpha Italic.
  EXPECT_EQ(std::count(family.out.begin(), family.out.end(), '{'), 2) << family.out;

  // None draws all: the closest, fewest missing first, and status 1.
  const Outcome none = run({"list", "--text", "\u4e2d\U0001F600\u0378"});
  EXPECT_EQ(none.status, 1);
  // rfind with position 0 can match only at the start, so this tests that the output begins with
  // the text. Beta maps U+4E2D and U+1F600 and lacks just U+0378; the other faces lack two or
  // three.
  EXPECT_EQ(none.out.rfind("no face draws all 3 characters; the closest:\n  Beta / Regular  " +
                               path("beta.ttf") + " #0  lacks 1 of 3 (U+0378)\n",
                           0),
            0u)
      << none.out;
  EXPECT_NE(none.err.find("the closest lacks 1 of 3 characters"), std::string::npos) << none.err;
  const Outcome none_json = run({"list", "--char", "U+0378", "--char", "A", "--json"});
  EXPECT_EQ(none_json.status, 1);
  EXPECT_NE(none_json.out.find("\"missing\": 1"), std::string::npos) << none_json.out;
  EXPECT_NE(none_json.err.find("(asked for U+0378 (unassigned))"), std::string::npos)
      << none_json.err;
  EXPECT_EQ(std::count(none_json.err.begin(), none_json.err.end(), '\n'), 1);

  // A private-use character is named, and found where a face maps it.
  const Outcome private_use = run({"list", "--char", "E001"});
  EXPECT_EQ(private_use.status, 0);
  EXPECT_NE(private_use.out.find(path("beta.ttf")), std::string::npos) << private_use.out;
  // The note goes to standard error even though the command succeeds.
  EXPECT_NE(private_use.err.find("note: asked for U+E001 (private use)"), std::string::npos);
}

}  // namespace

namespace {

// The faces ("file#index") whose Unicode map FreeType says has every one
// of `cps`, over every face of `files`.
std::set<std::string> freetype_has(const std::vector<std::string>& files,
                                   const std::vector<char32_t>& cps) {
  std::set<std::string> out;
  FT_Library library = nullptr;
  // An empty set also stands for a failed start of FreeType; the system font test then skips.
  if (FT_Init_FreeType(&library) != 0) return out;
  for (const std::string& file : files) {
    // The number of faces is known only after one is opened, so the loop starts with a bound of 1
    // and takes the real count from the face. A collection of three is thus read at indices 0, 1
    // and 2.
    FT_Long faces = 1;
    for (FT_Long index = 0; index < faces; ++index) {
      FT_Face face = nullptr;
      if (FT_New_Face(library, file.c_str(), index, &face) != 0) break;
      faces = face->num_faces;
      // A face without a Unicode map counts as having none of the characters. Glyph index 0 is
      // FreeType's answer for an unmapped character.
      bool all = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
      for (char32_t cp : cps) all = all && FT_Get_Char_Index(face, cp) != 0;
      if (all) out.insert(file + "#" + std::to_string(index));
      FT_Done_Face(face);
    }
  }
  FT_Done_FreeType(library);
  return out;
}

// "file#index" of every face in the tool's JSON output.
std::set<std::string> faces_in(const std::string& json) {
  std::set<std::string> out;
  // Depends on "index" following "file" directly, with this exact spacing. The set folds repeated
  // mentions of a face into one.
  const std::regex face("\"file\": \"([^\"]*)\", \"index\": ([0-9]+)");
  for (std::sregex_iterator it(json.begin(), json.end(), face), end; it != end; ++it)
    out.insert((*it)[1].str() + "#" + (*it)[2].str());
  return out;
}

// On the installed Latin, CJK and symbol fonts: the listings and the runs
// agree with what FreeType itself says of each face. Skips where they are
// not installed.
TEST(TextSystemFonts, AnswersAgreeWithFreeType) {
  std::vector<std::string> files;
  const char* dirs[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/wqy",
                        "/usr/share/fonts/type1/urw-base35"};
  for (const char* d : dirs) {
    std::error_code ec;
    // With the error_code overload a missing directory gives an empty loop instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(d, ec)) {
      const std::string ext = e.path().extension();
      if (ext == ".ttf" || ext == ".ttc" || ext == ".t1") files.push_back(e.path());
    }
  }
  // Directory order is unspecified; sorting makes the registration order repeatable.
  std::sort(files.begin(), files.end());
  const std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (std::find(files.begin(), files.end(), sans) == files.end() ||
      freetype_has(files, {0x4E2D}).empty() || freetype_has(files, {0x2708}).empty())
    GTEST_SKIP() << "needs DejaVu Sans, a TrueType CJK face and a face with U+2708";

  vx::test::TestEnv env;
  std::vector<std::string> add = {"fonts", "add", "--quiet"};
  add.insert(add.end(), files.begin(), files.end());
  ASSERT_EQ(vx::test::run_tool(add, env).status, 0);

  const std::vector<std::vector<char32_t>> asked = {
      {0x4E2D}, {0x2708}, {0x03B1, 0x0436}, {U'A', 0x4E2D, 0x6587}};
  for (const auto& cps : asked) {
    std::vector<std::string> args = {"list", "--json"};
    for (char32_t cp : cps) args.insert(args.end(), {"--char", vx::cli::code_point_name(cp)});
    SCOPED_TRACE(args.back());
    const Outcome r = vx::test::run_tool(args, env);
    const std::set<std::string> expected = freetype_has(files, cps);
    EXPECT_EQ(r.status, expected.empty() ? 1 : 0) << r.err;
    // When no face has all the characters, list still prints the closest ones with their missing
    // counts, so its output would not be an empty set to compare.
    if (!expected.empty()) {
      EXPECT_EQ(faces_in(r.out), expected);
    }
  }

  // Each run's face has its characters; the Latin one is the match's.
  const Outcome text =
      vx::test::run_tool({"--json", "text", "--family", "DejaVu Sans", "a\u4e2d\u2708"}, env);
  EXPECT_EQ(text.status, 0) << text.err;
  // Matches run objects that have a face. The leading "match" object has no "text" key, [^{]*
  // cannot cross into another object, and a run whose face is null is passed over.
  const std::regex run("\\{\"text\": \"([^\"]*)\", [^{]*\"face\": (\\{[^}]*\\})");
  int runs = 0;
  for (std::sregex_iterator it(text.out.begin(), text.out.end(), run), end; it != end; ++it) {
    ++runs;
    std::size_t bad = 0;
    const auto cps = vx::cli::decode_utf8((*it)[1].str(), bad);
    ASSERT_TRUE(cps);
    const std::set<std::string> face = faces_in((*it)[2].str());
    ASSERT_EQ(face.size(), 1u);
    EXPECT_TRUE(freetype_has(files, *cps).count(*face.begin())) << *face.begin();
    if ((*cps)[0] == U'a') {
      EXPECT_EQ(*face.begin(), sans + "#0");
    }
  }
  // U+4E2D and U+2708 may land in one face or in two, so two or three runs are both right. The
  // check also fails if the pattern matches nothing, which would leave the loop body unrun.
  EXPECT_GE(runs, 2) << text.out;
}

}  // namespace
