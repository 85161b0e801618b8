// The tool on an ordinary system: `vornelix doctor` names each situation
// and what fixes it, and every answer is true where HOME, LANG and the fonts
// are ordinary. Divisions: helpers (a working directory for a run); doctor;
// the answers of a read-only HOME (as an unprivileged user); the other
// answers; font list edits at their edges; the shell's completion.
#include "support/files.hpp"
#include "support/json_check.hpp"
#include "support/other_user.hpp"
#include "support/test_env.hpp"
#include "support/tiny_ttf.hpp"
#include "support/tool_run.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vx::test::fixture;
using vx::test::Outcome;
using vx::test::ScopedEnv;
using vx::test::TestEnv;

// ---- Helpers ------------------------------------------------------------------

Outcome run(const std::vector<std::string>& args, const TestEnv& env) {
  return vx::test::run_tool(args, env);
}

// As run, with `cwd` as the tool's working directory: where no cache file
// can be made there, the library's last place for one is the user profile.
Outcome run_in(const std::string& cwd, const std::vector<std::string>& args, const TestEnv& env) {
  return vx::test::run_tool(args, env, cwd);
}

bool has(const std::string& text, const std::string& phrase) {
  return text.find(phrase) != std::string::npos;
}

// Registers a path by hand, as another program may have.
void register_by_hand(const std::string& path, const TestEnv& env) {
  ASSERT_EQ(run({"profile", "set", "@user", "PM_Fonts", path, path}, env).status, 0);
}

class Doctor : public ::testing::Test {
 protected:
  TestEnv env_;
  std::string fonts_ = env_.dir().str("fonts");
  void SetUp() override { fs::create_directories(fonts_); }
  std::string copy(const char* name, const std::string& as) {
    const std::string to = fonts_ + "/" + as;
    fs::copy_file(fixture(name), to);
    return to;
  }
};

// ---- doctor -------------------------------------------------------------------

// One setup with every situation: each is a finding with its meaning and
// fixing command, the hints of match say the same, and once each is fixed
// nothing needs attention.
TEST_F(Doctor, NamesEachSituationAndTheCommandThatFixesIt) {
  copy("family-helvetica-regular.ttf", "helvetica.ttf");
  copy("family-times-new-roman-regular.ttf", "times.ttf");
  copy("names-lang.ttf", "lang.ttf");
  vx::test::write_file_bytes(fonts_ + "/mono-test.ttf",
                             vx::test::ttf_file({.family = "Mono Test", .fixed_pitch = true}));
  const std::string gone = copy("family-helvetica-italic.ttf", "gone.ttf");
  const std::string now_dir = copy("family-helvetica-light.ttf", "now-dir.ttf");
  const std::string now_fifo = copy("family-helvetica-bold-italic.ttf", "now-fifo.ttf");
  {
    // The cache is built under a Korean LANG.
    ScopedEnv korean("LANG", "ko_KR.UTF-8");
    ASSERT_EQ(run({"fonts", "add", "--quiet", fonts_}, env_).status, 0);
  }
  fs::remove(gone);
  fs::remove(now_dir);
  fs::create_directory(now_dir);
  fs::remove(now_fifo);
  ASSERT_EQ(::mkfifo(now_fifo.c_str(), 0600), 0);
  const vx::test::Watchdog watchdog(120);  // a tool that opened the FIFO would wait for ever
  const std::string cff = copy("cff-outlines.otf", "cff.otf");
  const std::string no_family = copy("names-no-family.ttf", "no-family.ttf");
  const std::string again = copy("family-helvetica-regular.ttf", "helvetica-again.ttf");
  for (const std::string& path : {cff, no_family, again}) register_by_hand(path, env_);

  Outcome r = run({"doctor", "--json"}, env_);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(vx::test::valid_json(r.out)) << r.out;
  for (const char* id : {"files-gone", "files-not-regular", "files-cff-opentype", "files-no-family",
                         "faces-twice", "generic-monospace"})
    EXPECT_TRUE(has(r.out, std::string("\"id\": \"") + id + "\"")) << id << "\n" << r.out;
  // Names kept from another LANG are told, with the LANG really used, and
  // need nothing: the face answers to its name in every language.
  EXPECT_TRUE(has(r.out, "\"names\": {\"read_under\": \"ko_KR\"")) << r.out;
  EXPECT_FALSE(has(r.out, "cache-names-other-lang")) << r.out;
  EXPECT_FALSE(has(r.out, "\"id\": \"generic-sans\"")) << r.out;
  EXPECT_FALSE(has(r.out, "cache-not-kept")) << r.out;

  r = run({"doctor"}, env_);
  EXPECT_EQ(r.status, 1);
  for (const std::string& phrase : std::vector<std::string>{
           "6 findings need attention",
           "1 registered file is gone\n     " + gone,
           "2 registered paths are no longer a regular file",  // the directory and the FIFO
           "1 registered file is OpenType with CFF outlines\n     " + cff,
           "-DVORNELIX_ALL_FONT_FORMATS=ON",
           "1 registered file gives faces without a family name\n     " + no_family,
           "fix:   vornelix fonts prune --unreadable",
           "Helvetica / Regular: " + fonts_ + "/helvetica.ttf (chosen), " + again,
           "fix:   vornelix fonts remove '" + again + "'",
           "installed fixed-width families: Mono Test; try --family 'Mono Test'",
           "names:         the cache kept family names read under LANG=ko_KR: 1 face is named "
           "otherwise under LANG=C",
           "a request by either name finds them",
           "sans          Helvetica / Regular",
       })
    EXPECT_TRUE(has(r.out, phrase)) << phrase << "\n" << r.out;

  // The everyday note counts the files that a prune takes; the files that
  // give no face by their nature are doctor's to name, not every command's.
  r = run({"list"}, env_);
  EXPECT_TRUE(has(r.err,
                  "3 of 10 registered font files cannot be read (1 missing, 2 not a "
                  "regular file)"))
      << r.err;
  EXPECT_FALSE(has(r.err, "family name")) << r.err;

  // The hints of match tell the same facts.
  r = run({"match", "--family", "monospace"}, env_);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.err, "\"monospace\" stands for the family \"Courier\", which is not installed"))
      << r.err;
  EXPECT_TRUE(has(r.err, "installed fixed-width families: Mono Test; try --family 'Mono Test'"))
      << r.err;
  // The face named in Korean answers to its English name.
  r = run({"match", "--family", "Lang English"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.out, "한국어")) << r.out;
  EXPECT_FALSE(has(r.out, "cache --rebuild")) << r.out;

  // Each fix, then nothing needs attention.
  r = run({"fonts", "prune", "--unreadable"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.out, "removed " + cff +
                             " (a format this build does not read: OpenType with "
                             "CFF outlines)"))
      << r.out;
  EXPECT_TRUE(has(r.out, "removed " + no_family + " (no face with a family name)")) << r.out;
  EXPECT_TRUE(has(r.out, "5 removed")) << r.out;
  EXPECT_EQ(run({"fonts", "remove", "--quiet", again}, env_).status, 0);
  EXPECT_EQ(run({"cache", "--rebuild"}, env_).status, 0);
  EXPECT_EQ(run({"fonts", "add", "--quiet", fixture("family-courier-regular.ttf")}, env_).status,
            0);
  r = run({"doctor"}, env_);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "nothing needs attention")) << r.out;
  EXPECT_TRUE(has(r.out, "monospace     Courier / Regular")) << r.out;
}

// A generic name whose substitute is missing resolves through a stand-in:
// told as such, and no finding.
TEST_F(Doctor, AGenericNameThatAStandInServesNeedsNothing) {
  copy("family-helvetica-regular.ttf", "helvetica.ttf");
  copy("family-times-new-roman-regular.ttf", "times.ttf");
  vx::test::write_file_bytes(fonts_ + "/clone.ttf",
                             vx::test::ttf_file({.family = "Nimbus Mono PS", .fixed_pitch = true}));
  ASSERT_EQ(run({"fonts", "add", "--quiet", fonts_}, env_).status, 0);
  Outcome r = run({"doctor"}, env_);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "monospace     Nimbus Mono PS / Regular (stands in for Courier)"))
      << r.out;
  EXPECT_TRUE(has(r.out, "sans          Helvetica / Regular (stands for Helvetica)")) << r.out;
  r = run({"doctor", "--json"}, env_);
  EXPECT_TRUE(vx::test::valid_json(r.out)) << r.out;
  EXPECT_TRUE(has(r.out, "\"stand_in\": true, \"family\": \"Nimbus Mono PS\"")) << r.out;

  // The explanation shows why each later pass was reached, and what it chose.
  r = run({"match", "--family", "monospace", "--explain"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* phrase :
       {"pass 4, other name: not run: the passes above found nothing",
        "pass 5, stand-in: the passes above found nothing, and \"monospace\" is served by the "
        "stand-ins of \"Courier\": faces of \"Nimbus Mono PS\"",
        "chosen: Nimbus Mono PS / Regular"})
    EXPECT_TRUE(has(r.out, phrase)) << phrase << "\n" << r.out;
  r = run({"match", "--family", "monospace", "--explain", "--json"}, env_);
  EXPECT_TRUE(vx::test::valid_json(r.out)) << r.out;
  EXPECT_TRUE(has(r.out, "\"pass\": \"stand-in\", \"run\": true")) << r.out;
}

// A desktop's own fonts (Debian's fonts-dejavu, fonts-urw-base35 in Type 1,
// fonts-ipafont and fonts-nanum): what applications ask for resolves to an
// installed face of the right kind, also after a cache built under a
// Japanese LANG. Skipped where those fonts are not installed.
TEST_F(Doctor, WhatADesktopAsksForResolvesWithItsOwnFonts) {
  const std::vector<std::string> dirs = {
      "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/X11/Type1",
      "/usr/share/fonts/opentype/ipafont-gothic", "/usr/share/fonts/opentype/ipafont-mincho",
      "/usr/share/fonts/truetype/nanum"};
  for (const char* file : {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                           "/usr/share/fonts/X11/Type1/NimbusMonoPS-Regular.pfb",
                           "/usr/share/fonts/X11/Type1/NimbusRoman-Regular.pfb",
                           "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                           "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf"})
    if (!fs::exists(file)) GTEST_SKIP() << file << " is not installed";
  std::vector<std::string> add = {"fonts", "add", "--quiet"};
  for (const std::string& d : dirs)
    if (fs::is_directory(d)) add.push_back(d);
  {
    ScopedEnv japanese("LANG", "ja_JP.UTF-8");
    ASSERT_EQ(run(add, env_).status, 0);
  }
  const struct {
    std::vector<std::string> args;
    const char* family;  // the family of the answer
  } cases[] = {
      {{"match", "--family", "monospace"}, "Nimbus Mono PS"},
      {{"match", "--family", "Courier"}, "Nimbus Mono PS"},
      {{"match", "--family", "sans-serif"}, "Nimbus Sans"},
      {{"match", "--family", "Helvetica"}, "Nimbus Sans"},
      {{"match", "--family", "Arial"}, "Nimbus Sans"},
      {{"match", "--family", "serif"}, "DejaVu Serif"},
      {{"match", "--family", "Times New Roman"}, "Nimbus Roman"},
      {{"match", "--family", "Nothing", "--sort"}, "Nimbus Roman"},
      {{"match", "--family", "Nothing", "--lang", "ja", "--sort"}, "IPA明朝"},
      {{"match", "--family", "IPAGothic"}, "IPAゴシック"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.args, env_);
    SCOPED_TRACE(c.args[2]);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, std::string("\n") + c.family + "  ")) << r.out;
  }
  const Outcome r = run({"doctor"}, env_);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "monospace     Nimbus Mono PS / Regular (stands in for Courier)"))
      << r.out;
  EXPECT_TRUE(has(r.out, "read under LANG=ja_JP")) << r.out;
}

// The scripts of LANG's language that no face draws: under a Korean LANG
// the fixture's Latin "A" draws no Hangul; under LANG=C no script is asked.
// A fixed-width family of two faces is offered once, and a face that only
// FreeType names (a Type 1 font: no name table to choose from) is not taken
// for one that the cache named under another LANG.
TEST_F(Doctor, FixedWidthFamilyOfTwoFacesOfferedOnceAndFreeTypeNamesNoLangDrift) {
  for (const char* style : {"Regular", "Bold"})
    vx::test::write_file_bytes(
        fonts_ + "/mono-" + style + ".ttf",
        vx::test::ttf_file({.family = "Mono Test", .style = style, .fixed_pitch = true}));
  copy("type1.pfb", "type1.pfb");
  {
    ScopedEnv korean("LANG", "ko_KR.UTF-8");
    ASSERT_EQ(run({"fonts", "add", "--quiet", fonts_}, env_).status, 0);
  }
  const Outcome r = run({"doctor"}, env_);
  EXPECT_TRUE(has(r.out, "installed fixed-width families: Mono Test; try --family 'Mono Test'"))
      << r.out;
  EXPECT_FALSE(has(r.out, "LANG=ko_KR")) << r.out;
  EXPECT_FALSE(has(r.out, "another LANG")) << r.out;
  EXPECT_FALSE(has(r.out, "cache --rebuild")) << r.out;
}

TEST_F(Doctor, NamesTheScriptsOfLangThatNoFaceDraws) {
  copy("family-helvetica-regular.ttf", "helvetica.ttf");
  copy("family-times-new-roman-regular.ttf", "times.ttf");
  copy("family-courier-regular.ttf", "courier.ttf");
  ASSERT_EQ(run({"fonts", "add", "--quiet", fonts_}, env_).status, 0);
  EXPECT_EQ(run({"doctor"}, env_).status, 0);
  ScopedEnv korean("LANG", "ko_KR.UTF-8");
  const Outcome r = run({"doctor"}, env_);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.out, "1. no installed face draws the Hangul script of LANG=ko_KR.UTF-8"))
      << r.out;
  EXPECT_TRUE(has(r.out, "no installed face draws any of them")) << r.out;
  EXPECT_TRUE(has(r.out, "'vornelix list --lang ko_KR'")) << r.out;
  EXPECT_FALSE(has(r.out, "Latin")) << r.out;
}

TEST_F(Doctor, BeforeAnyFontIsRegisteredSaysHowToStartAndCreatesNothing) {
  const Outcome r = run({"doctor"}, env_);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.out, "fix:   vornelix fonts add /usr/share/fonts")) << r.out;
  EXPECT_FALSE(fs::exists(env_.user_ini()));
  EXPECT_TRUE(fs::is_empty(env_.home()));
  EXPECT_TRUE(vx::test::valid_json(run({"--json", "doctor"}, env_).out));
}

// ---- A read-only HOME -----------------------------------------------------------

// A user whose HOME may not be written, before and after a profile exists,
// a profile whose directory may not be written, and a registered file that
// may not be read: each answer names the true cause and what to do. Root
// passes every permission check, so the body runs as an unprivileged user.
TEST(ReadOnlyHome, EveryAnswerNamesTheTrueCause) {
  vx::test::as_unprivileged([] {
    TestEnv env;
    const std::string home = env.home();
    ScopedEnv no_ini("USER_INI", nullptr);  // the default profile, below HOME
    ScopedEnv no_temp("TEMP", nullptr);     // as on a stock system
    const std::string profile = home + "/.config/vornelix/user.ini";
    const std::string fonts = env.dir().str("fonts");
    fs::create_directories(fonts);
    for (const char* f : {"family-helvetica-regular.ttf", "family-helvetica-bold.ttf",
                          "family-times-new-roman-regular.ttf"})
      fs::copy_file(fixture(f), fonts + "/" + f);
    // A working directory that may not be written either.
    const std::string cwd = env.dir().str("cwd");
    fs::create_directories(cwd);
    ASSERT_EQ(::chmod(cwd.c_str(), 0555), 0);
    const auto in_cwd = [&](const std::vector<std::string>& args) {
      return run_in(cwd, args, env);
    };
    const std::string bold = fonts + "/family-helvetica-bold.ttf";

    // No profile yet, HOME read-only: fonts add names HOME.
    ASSERT_EQ(::chmod(home.c_str(), 0555), 0);
    Outcome r = in_cwd({"fonts", "add", bold});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, "HOME (" + home + ") may not be written, so the user profile " +
                               profile + " cannot be created"))
        << r.err;
    EXPECT_TRUE(has(r.err, "--user-profile FILE (or USER_INI=FILE)")) << r.err;
    EXPECT_FALSE(has(r.err, "mkdir")) << r.err;
    r = in_cwd({"doctor", "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, "user-profile-cannot-be-made")) << r.out;
    EXPECT_FALSE(fs::exists(home + "/.config"));

    // A profile made while HOME was writable; then HOME and all in it
    // read-only, and no cache anywhere.
    ASSERT_EQ(::chmod(home.c_str(), 0755), 0);
    ASSERT_EQ(in_cwd({"fonts", "add", "--quiet", bold}).status, 0);
    fs::remove(home + "/fccache.ini");
    for (const std::string& dir : {home + "/.config/vornelix", home + "/.config", home})
      ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(profile.c_str(), 0444), 0);
    r = in_cwd({"cache"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "(nothing can be kept there)")) << r.out;
    EXPECT_TRUE(has(r.err, "HOME (" + home +
                               ") may not be written, TEMP is unset, the current "
                               "directory (" +
                               cwd + ") may not be written"))
        << r.err;
    EXPECT_TRUE(has(r.err, "every start reads every face")) << r.err;
    r = in_cwd({"cache", "--rebuild"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, "the rebuild read 1 faces, but none could be kept")) << r.err;
    EXPECT_TRUE(has(r.err, "TEMP=/tmp")) << r.err;
    r = in_cwd({"doctor"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, "no font cache is kept")) << r.out;
    EXPECT_TRUE(has(r.out, "read-only: its fonts are used")) << r.out;
    // With a TEMP that may be written, the cache is kept there.
    {
      ScopedEnv temp("TEMP", env.temp().c_str());
      EXPECT_EQ(in_cwd({"cache", "--rebuild"}).status, 0);
      EXPECT_TRUE(fs::exists(env.temp() + "/fccache.ini"));
    }

    // The profile may be written, its directory not: the directory is why.
    ASSERT_EQ(::chmod(profile.c_str(), 0644), 0);
    r = in_cwd({"fonts", "add", fonts + "/family-helvetica-regular.ttf"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, "is read-only here: the file may be written, but its directory " + home +
                               "/.config/vornelix may not, and a change needs a journal beside "
                               "the file"))
        << r.err;
    for (const std::string& dir : {home, home + "/.config", home + "/.config/vornelix"})
      ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);

    // A registered file nobody may read: named, with what to do, and pruned
    // only when asked.
    const std::string times = fonts + "/family-times-new-roman-regular.ttf";
    ASSERT_EQ(in_cwd({"fonts", "add", "--quiet", times}).status, 0);
    ASSERT_EQ(::chmod(times.c_str(), 0), 0);
    r = in_cwd({"match", "--family", "Helvetica"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.err, "(1 unreadable: " + times + ")")) << r.err;
    EXPECT_TRUE(has(r.err, "chmod a+r FILE")) << r.err;
    EXPECT_TRUE(has(r.err, "'vornelix fonts prune --unreadable'")) << r.err;
    EXPECT_TRUE(has(in_cwd({"doctor"}).out, "1 registered file may not be read\n     " + times));
    EXPECT_TRUE(has(in_cwd({"fonts", "prune"}).out, "0 removed, 2 kept"));
    r = in_cwd({"fonts", "prune", "--unreadable"});
    EXPECT_TRUE(has(r.out, "removed " + times + " (may not be read)\n1 removed, 1 kept")) << r.out;
    ASSERT_EQ(::chmod(cwd.c_str(), 0755), 0);
  });
}

// ---- The other answers ------------------------------------------------------------

class Answers : public Doctor {
 protected:
  void SetUp() override {
    Doctor::SetUp();
    copy("family-helvetica-regular.ttf", "helvetica.ttf");
    copy("family-helvetica-bold.ttf", "helvetica-bold.ttf");
    ASSERT_EQ(run({"fonts", "add", "--quiet", fonts_}, env_).status, 0);
  }
};

TEST_F(Answers, HelpOfEachCommandAndAction) {
  EXPECT_EQ(run({"help", "match"}, env_).out, run({"match", "--help"}, env_).out);
  EXPECT_EQ(run({"help", "fonts", "add"}, env_).out, run({"fonts", "add", "--help"}, env_).out);
  EXPECT_TRUE(has(run({"help", "doctor"}, env_).out, "usage: vornelix doctor"));
  std::set<std::string> texts;
  for (const char* action : {"keys", "get", "set", "delete"}) {
    SCOPED_TRACE(action);
    const Outcome r = run({"profile", action, "--help"}, env_);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(std::string("usage: vornelix profile ") + action, 0), 0u) << r.out;
    texts.insert(r.out);
  }
  EXPECT_EQ(texts.size(), 4u);
}

TEST_F(Answers, FontsListJsonAndProfileAliases) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"fonts", "list", "--json"}, {"--json", "fonts", "list"}}) {
    const Outcome r = run(args, env_);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(vx::test::valid_json(r.out)) << r.out;
    EXPECT_TRUE(has(r.out, "\"file\": \"" + fonts_ + "/helvetica.ttf\", \"state\": \"ok\""))
        << r.out;
  }
  EXPECT_EQ(run({"fonts", "prune", "--json"}, env_).status, 2);

  Outcome r = run({"profile", "keys", "@bogus", "PM_Fonts"}, env_);
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(has(r.err, "unknown profile alias '@bogus'")) << r.err;
  EXPECT_TRUE(has(run({"profile", "keys", "--help"}, env_).out,
                  "2 usage or input error (an "
                  "unknown @alias"));
}

TEST_F(Answers, AnEmptyHomeIsCalledEmpty) {
  ScopedEnv no_ini("USER_INI", nullptr);
  for (const char* value : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
    ScopedEnv home("HOME", value);
    const Outcome r = run({"fonts", "list"}, env_);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, value ? "HOME is empty" : "HOME is unset")) << r.err;
  }
}

// The no-match hints suggest what works with this catalogue, show blanks in
// words, and show says what match says.
TEST_F(Answers, NoMatchHintsWorkHere) {
  Outcome r = run({"match", "--family", "Times New Roman"}, env_);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.err, "\"Times New Roman\" or \"Times New Roman\" with one trailing blank"))
      << r.err;
  r = run({"match"}, env_);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.err, "add --family NAME: sans (here Helvetica)")) << r.err;
  EXPECT_FALSE(has(r.err, "monospace")) << "monospace resolves to nothing here\n" << r.err;
  EXPECT_TRUE(
      has(run({"list", "--family", "Nothing "}, env_).err, "\"Nothing\" with one trailing blank"));

  const Outcome matched = run({"match", "--family", "monospace"}, env_);
  const Outcome shown = run({"show", "--family", "monospace", "-o", env_.dir().str("x.png")}, env_);
  EXPECT_EQ(shown.status, 1);
  ASSERT_FALSE(matched.err.empty());
  EXPECT_EQ(shown.err, matched.err.substr(0, matched.err.size() - 1) + "; nothing written\n");
  EXPECT_FALSE(fs::exists(env_.dir().str("x.png")));

  // The listings of a family say what list says: a sheet, and the faces
  // that draw a character.
  const Outcome listed = run({"list", "--family", "monospace"}, env_);
  EXPECT_EQ(listed.status, 1);
  EXPECT_TRUE(has(listed.err, "\"monospace\" stands for")) << listed.err;
  const Outcome sheet =
      run({"show", "--list", "--family", "monospace", "-o", env_.dir().str("y.png")}, env_);
  EXPECT_EQ(sheet.status, 1);
  EXPECT_EQ(sheet.err, listed.err.substr(0, listed.err.size() - 1) + "; nothing written\n");
  EXPECT_FALSE(fs::exists(env_.dir().str("y.png")));
  const Outcome by_char = run({"list", "--char", "A", "--family", "monospace"}, env_);
  EXPECT_EQ(by_char.status, 1);
  EXPECT_EQ(by_char.err, listed.err);
}

// ---- Font list edits at their edges ---------------------------------------------

TEST_F(Doctor, RemoveTakesTheNamedFileOrDirectoryAlone) {
  fs::create_directories(fonts_ + "/dir");
  fs::create_directories(fonts_ + "/dir-extra");
  const std::string in_dir = copy("family-helvetica-regular.ttf", "dir/a.ttf");
  const std::string in_extra = copy("family-helvetica-bold.ttf", "dir-extra/b.ttf");
  const std::string file = copy("family-helvetica-italic.ttf", "c.ttf");
  const std::string old = copy("family-helvetica-light.ttf", "c.ttf.old");
  ASSERT_EQ(run({"fonts", "add", "--quiet", fonts_}, env_).status, 0);
  Outcome r = run({"fonts", "remove", fonts_ + "/dir"}, env_);
  EXPECT_EQ(r.out, "removed " + in_dir + "\n1 removed, 3 still registered\n");
  r = run({"fonts", "remove", file}, env_);
  EXPECT_EQ(r.out, "removed " + file + "\n1 removed, 2 still registered\n");
  EXPECT_EQ(run({"fonts", "list"}, env_).out, old + "\n" + in_extra + "\n");
}

// A completed path has 259 bytes and its NUL: a path of 259 bytes is
// added and served, one of 260 is refused.
TEST_F(Doctor, PathsOf259BytesAreAddedAnd260Refused) {
  for (const std::size_t length : {std::size_t{259}, std::size_t{260}}) {
    SCOPED_TRACE(length);
    const std::string base = env_.dir().str("long" + std::to_string(length));
    const std::size_t filler = length - base.size() - std::string("/").size() * 2 - 5;
    ASSERT_LT(filler, 250u);
    const std::string dir = base + "/" + std::string(filler, 'd');
    fs::create_directories(dir);
    const std::string path = dir + "/f.ttf";
    ASSERT_EQ(path.size(), length);
    fs::copy_file(fixture("family-helvetica-regular.ttf"), path);
    const Outcome r = run({"fonts", "add", path}, env_);
    if (length == 259) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, "1 added, 0 skipped\n");
      EXPECT_TRUE(has(run({"list"}, env_).out, path));
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(has(r.err, "was not added: path longer than 259 bytes")) << r.err;
    }
  }
}

// A registered path where a directory or a FIFO now stands is unregistered,
// and the FIFO is never opened (which would wait for a writer).
TEST_F(Doctor, PruneUnregistersPathsThatBecameADirectoryOrAFifo) {
  const std::string dir = copy("family-helvetica-regular.ttf", "a.ttf");
  const std::string fifo = copy("family-helvetica-bold.ttf", "b.ttf");
  const std::string kept = copy("family-helvetica-italic.ttf", "c.ttf");
  ASSERT_EQ(run({"fonts", "add", "--quiet", fonts_}, env_).status, 0);
  fs::remove(dir);
  fs::create_directory(dir);
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const vx::test::Watchdog watchdog(60);  // a tool that opened the FIFO would wait for ever
  const Outcome r = run({"fonts", "prune"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "removed " + dir + " (not a regular file)\nremoved " + fifo +
                       " (not a regular file)\n2 removed, 1 kept\n");
  EXPECT_EQ(run({"fonts", "list"}, env_).out, kept + "\n");
}

// ---- Completion -------------------------------------------------------------------

// What the completion offers for a command line whose last word is being
// completed, one candidate a line.
std::string complete(const std::string& line, const TestEnv& env) {
  const std::string script =
      std::string(VX_FIXTURES) + "/../../tools/vornelix/vornelix.bash-completion";
  const std::string tool_dir = fs::path(VX_TOOL).parent_path().string();
  const std::string program =
      "source '" + script + "'; COMP_WORDS=(" + line +
      "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _vornelix; printf '%s\\n' \"${COMPREPLY[@]}\"";
  ScopedEnv path("PATH",
                 (tool_dir + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")).c_str());
  const std::string file = env.dir().str("completion.sh");
  vx::test::write_file_bytes(file, program);
  const std::string out = env.dir().str("completion.out");
  const std::string command = "bash --norc --noprofile '" + file + "' > '" + out + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return vx::test::file_bytes(out);
}

TEST_F(Answers, CompletionOffersFamiliesAndEachOptionOnce) {
  copy("family-times-new-roman-regular.ttf", "times.ttf");
  ASSERT_EQ(run({"fonts", "add", "--quiet", fonts_}, env_).status, 0);
  EXPECT_EQ(complete("vornelix match --family ''", env_), "Helvetica\nTimes\\ New\\ Roman\n");
  EXPECT_EQ(complete("vornelix show --family T", env_), "Times\\ New\\ Roman\n");
  // Past the first blank of a family, escaped or quoted as typed.
  for (const char* typed : {"'Times\\ N'", "'\"Times N'", "\"'Times N\""})
    EXPECT_EQ(complete(std::string("vornelix show --family ") + typed, env_),
              "Times\\ New\\ Roman\n")
        << typed;
  const std::string options = complete("vornelix match --json -", env_);
  std::istringstream lines(options);
  std::set<std::string> seen;
  for (std::string w; std::getline(lines, w);) EXPECT_TRUE(seen.insert(w).second) << w;
  EXPECT_EQ(seen.count("--json"), 0u) << options;
  EXPECT_EQ(seen.count("--explain"), 1u) << options;
  EXPECT_TRUE(has(complete("vornelix show -", env_), "\n-o\n"));
  EXPECT_TRUE(has(complete("vornelix d", env_), "doctor"));
}

// The completion offers what the tool's option tables say, and each command's
// --help names every option of its table: the three are made from one table.
TEST_F(Answers, CompletionAndHelpFollowTheOptionTables) {
  const Outcome tables = run({"--options"}, env_);
  ASSERT_EQ(tables.status, 0) << tables.err;
  // command (and action) -> its options
  std::map<std::string, std::set<std::string>> options;
  std::map<std::string, std::vector<std::string>> actions;
  std::istringstream lines(tables.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind, command, name, takes, action;
    words >> kind >> command;
    if (kind == "command") {
      while (words >> action) actions[command].push_back(action);
      continue;
    }
    ASSERT_EQ(kind, "option") << line;
    words >> name >> takes;
    std::vector<std::string> its;
    while (words >> action) its.push_back(action);
    if (its.empty()) its = actions[command];
    if (its.empty()) its.push_back("");
    for (const std::string& a : its) options[command + (a.empty() ? "" : " " + a)].insert(name);
  }
  ASSERT_TRUE(options.count("match") == 1 && options.count("fonts add") == 1) << tables.out;
  for (const auto& [command, names] : options) {
    if (command == "vornelix" || command.rfind("profile", 0) == 0) continue;
    std::set<std::string> offered;
    std::istringstream got(complete("vornelix " + command + " -", env_));
    for (std::string w; std::getline(got, w);) offered.insert(w);
    std::set<std::string> expected = names;
    expected.insert("--help");
    EXPECT_EQ(offered, expected) << command;
    std::vector<std::string> help_args;
    std::istringstream split(command);
    for (std::string w; split >> w;) help_args.push_back(w);
    help_args.push_back("--help");
    const std::string help = run(help_args, env_).out;
    for (const std::string& name : names)
      EXPECT_TRUE(has(help, name)) << command << " --help does not name " << name;
  }
  const std::string global = run({"--help"}, env_).out;
  for (const std::string& name : options["vornelix"]) EXPECT_TRUE(has(global, name)) << name;
}

}  // namespace
