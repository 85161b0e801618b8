// The vornelix tool end to end: the real executable in temporary profiles.
#include "support/files.hpp"
#include "support/json_check.hpp"
#include "support/other_user.hpp"
#include "support/test_env.hpp"
#include "support/tiny_ttf.hpp"
#include "support/tool_run.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using vx::test::fixture;
using vx::test::Outcome;
using vx::test::valid_json;

// Drives the built executable through child processes and checks its exit status, its two output
// streams and the files it leaves behind. A Tool test has a temporary HOME, TEMP and USER_INI of
// its own, so what one command registers is there for the later commands of that test, and the
// order of the runs matters. The words go through run to run_tool, which spawns the tool in the
// current environment and returns an Outcome. A tool ended by a signal reports 128 plus the signal
// number, so it can't pass for the expected 0, 1 or 2.
Outcome run(const std::vector<std::string>& args, const vx::test::TestEnv& env) {
  return vx::test::run_tool(args, env);
}

// Counts newline characters, not pieces of text: "a\nb" gives 1 and an empty string gives 0. A
// check for one line of error text therefore also requires that the message ends with a newline.
int count_lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

// Every file below dir with its size: what a command that creates nothing
// leaves as it was.
std::vector<std::string> tree_of(const std::string& dir) {
  std::vector<std::string> out;
  // The walk doesn't enter directories through symbolic links, the default of this iterator. The
  // capture files are left out only directly in dir, since run_tool truncates and rewrites them
  // there on each run; a file named stdout further down would be listed.
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // The runner's own capture files.
    if (e.path().parent_path() == dir &&
        (e.path().filename() == "stdout" || e.path().filename() == "stderr"))
      continue;
    // A regular file is listed as its path and size, anything else as its path alone, so a new,
    // removed, grown or shortened file changes the list.
    std::string line = e.path().string();
    if (e.is_regular_file()) line += " " + std::to_string(e.file_size());
    out.push_back(line);
  }
  // Directory iteration has no specified order, and callers compare two of these lists with ==, so
  // they have to be sorted first.
  std::sort(out.begin(), out.end());
  return out;
}

// Starts the tool with args, its output dropped; the caller waits for it.
pid_t start_tool(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const int fd : {0, 1, 2})
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  const pid_t pid = vx::test::spawn_tool(args, actions);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Googletest makes a new object of this class for each test, so each test starts with fresh
// directories and with nothing registered.
class Tool : public ::testing::Test {
 protected:
  // Must stay declared before fonts_, whose initializer calls env_.dir(). It is also destroyed
  // after fonts_, and it removes the whole temporary directory, fonts included.
  vx::test::TestEnv env_;
  // A font directory of copies, so that paths are ours to change.
  std::string fonts_ = env_.dir().str("fonts");

  // Lays out six files and registers none of them. Three are single-face TrueType files, one is an
  // OpenType file with CFF outlines, one is a collection of three faces and one is plain text.
  // Adding the directory thus registers 4 files that hold 6 faces, numbers that many tests below
  // rely on.
  void SetUp() override {
    fs::create_directories(fonts_ + "/sub");
    for (const char* f : {"family-helvetica-regular.ttf", "family-helvetica-bold.ttf",
                          "family-times-new-roman-regular.ttf", "cff-outlines.otf"})
      fs::copy_file(fixture(f), fonts_ + "/" + f);
    fs::copy_file(fixture("collection-3.ttc"), fonts_ + "/sub/collection-3.ttc");
    // The unnamed stream is destroyed at the end of this statement, which writes the text out and
    // closes the file before a tool run can look at it.
    std::ofstream(fonts_ + "/sub/notes.txt") << "not a font\n";
  }
};

// `fonts add` of many files is one commit: killed at any moment, it has
// registered all of them or none, and a run after the kill completes it.
TEST_F(Tool, FontsAddKilledAtAnyMomentIsWholeOrAbsent) {
  constexpr int kFiles = 1500;
  const std::string many = env_.dir().str("many");
  fs::create_directories(many);
  for (int i = 0; i < kFiles; ++i) {
    char family[32];
    std::snprintf(family, sizeof family, "Generated %04d", i);
    vx::test::write_file_bytes(many + "/g" + std::to_string(i) + ".ttf",
                               vx::test::ttf_file({.family = family, .chars = {0x41}}));
  }
  ASSERT_EQ(run({"fonts", "add", fonts_ + "/family-helvetica-regular.ttf"}, env_).status, 0);
  const std::string start = env_.dir().str("start.ini");
  fs::copy_file(env_.user_ini(), start);
  const auto registered = [&] { return count_lines(run({"fonts", "list"}, env_).out); };
  const auto fresh = [&] {
    fs::remove(env_.user_ini() + "-journal");
    fs::copy_file(start, env_.user_ini(), fs::copy_options::overwrite_existing);
    for (const std::string& c :
         {env_.home() + "/fccache.ini", env_.home() + "/fccache.ini-journal"})
      fs::remove(c);
  };
  // How long a whole run takes, to spread the kills over it.
  fresh();
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(run({"fonts", "add", many, "--quiet"}, env_).status, 0);
  const auto whole = std::chrono::steady_clock::now() - t0;
  ASSERT_EQ(registered(), 1 + kFiles);
  int none = 0, all = 0;
  for (int tenth = 1; tenth <= 12; ++tenth) {
    SCOPED_TRACE("killed at " + std::to_string(tenth * 10) + "% of a whole run");
    fresh();
    const pid_t pid = start_tool({"fonts", "add", many, "--quiet"});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(whole * tenth / 10);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const int n = registered();
    EXPECT_TRUE(n == 1 || n == 1 + kFiles) << n << " registered";
    (n == 1 ? none : all) += 1;
    EXPECT_EQ(run({"fonts", "add", many, "--quiet"}, env_).status, 0);
    EXPECT_EQ(registered(), 1 + kFiles);
  }
  RecordProperty("killed_before_commit", none);
  RecordProperty("killed_after_commit", all);
}

// A collection is a duplicate only when every one of its faces is
// registered already: one face known and one new, it is added.
TEST_F(Tool, CollectionIsADuplicateOnlyWhenEveryFaceIsKnown) {
  const vx::test::TtfFace known{.family = "Dup Alpha"}, fresh{.family = "Dup Beta"};
  vx::test::write_file_bytes(fonts_ + "/alpha.ttf", vx::test::ttf_file(known));
  vx::test::write_file_bytes(fonts_ + "/beta.ttf", vx::test::ttf_file(fresh));
  vx::test::write_file_bytes(fonts_ + "/half.ttc", vx::test::ttc_file({known, fresh}));
  ASSERT_EQ(run({"fonts", "add", fonts_ + "/alpha.ttf"}, env_).status, 0);
  Outcome r = run({"fonts", "add", fonts_ + "/half.ttc"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("1 added, 0 skipped", 0), 0u) << r.out;
  // Now both its faces are known: a copy of it is a duplicate.
  fs::copy_file(fonts_ + "/half.ttc", fonts_ + "/copy.ttc");
  r = run({"fonts", "add", fonts_ + "/copy.ttc"}, env_);
  EXPECT_TRUE(r.out.find("0 added, 1 skipped: 1 duplicate face") != std::string::npos) << r.out;
}

// The summary counts each reason apart: OpenType with CFF outlines, other
// formats, faces without a family name, and faces already registered from
// another file (a copy under another name).
TEST_F(Tool, FontsAddWalksSkipsAndNeverAddsTwice) {
  // These two bring the directory to eight files, 4 to add and 4 to skip. The copy lies in sub,
  // and a directory's own files are walked before its subdirectories, so the original is
  // registered first and the copy is the one reported as a duplicate.
  fs::copy_file(fixture("family-helvetica-bold.ttf"), fonts_ + "/sub/zz-bold-copy.ttf");
  fs::copy_file(fixture("names-no-family.ttf"), fonts_ + "/sub/no-family.ttf");
  Outcome r = run({"fonts", "add", "--verbose", fonts_}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  // Each expected line is searched together with a newline, so that a reason with more text after
  // it doesn't match.
  for (const std::string& line :
       {"skipped " + fonts_ + "/cff-outlines.otf: OpenType with CFF outlines",
        "skipped " + fonts_ + "/sub/notes.txt: unsupported format",
        "skipped " + fonts_ + "/sub/zz-bold-copy.ttf: duplicate face of " + fonts_ +
            "/family-helvetica-bold.ttf",
        "skipped " + fonts_ + "/sub/no-family.ttf: without a family name",
        "added " + fonts_ + "/family-helvetica-bold.ttf"})
    EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line << "\n" << r.out;
  EXPECT_NE(r.out.find("4 added, 4 skipped: 1 OpenType with CFF outlines, 1 unsupported format, "
                       "1 without a family name, 1 duplicate face; this build reads TrueType"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("VORNELIX_ALL_FONT_FORMATS"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("'vornelix doctor'"), std::string::npos) << r.out;

  // A face registered already from another file is done too.
  r = run({"fonts", "add", fonts_ + "/sub/zz-bold-copy.ttf"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "0 added, 1 skipped: 1 duplicate face; --verbose names each file; 'vornelix doctor' "
            "looks at the whole setup\n");
  // Already registered is done: exit 0, one summary line and nothing else.
  r = run({"fonts", "add", fonts_ + "/family-helvetica-bold.ttf"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  // The whole output is compared here. Unlike the duplicate case above, a file that is registered
  // already brings no pointer to 'vornelix doctor'.
  EXPECT_EQ(r.out, "0 added, 1 skipped: 1 already registered; --verbose names each file\n");
  EXPECT_EQ(r.err, "");
  // Adds the whole directory again, with its unsupported and duplicate files. None of these counts
  // as a failure in a directory walk, and --quiet drops the summary too; joining both streams
  // checks them in one comparison.
  r = run({"fonts", "add", "--quiet", fonts_}, env_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out + r.err, "");

  r = run({"fonts", "list"}, env_);
  EXPECT_EQ(r.status, 0);
  // Name order of the walk, a directory's own files first, and stable
  // across later adds.
  EXPECT_EQ(r.out, fonts_ + "/family-helvetica-bold.ttf\n" + fonts_ +
                       "/family-helvetica-regular.ttf\n" + fonts_ +
                       "/family-times-new-roman-regular.ttf\n" + fonts_ +
                       "/sub/collection-3.ttc\n");

  // Naming a directory removes the registrations below it. Only the collection was registered from
  // sub, so 4 registered files become 3.
  r = run({"fonts", "remove", fonts_ + "/sub"}, env_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "removed " + fonts_ + "/sub/collection-3.ttc\n1 removed, 3 still registered\n");
  r = run({"fonts", "list"}, env_);
  EXPECT_EQ(count_lines(r.out), 3);

  r = run({"fonts", "add", env_.dir().str("no-such-dir")}, env_);
  // Status 2 means that the request itself could not be carried out: bad usage, or a path or
  // profile that can't be used. Status 1 is kept for a request that was understood but gave
  // nothing, such as a family that is not installed.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no such file or directory"), std::string::npos);
}

TEST_F(Tool, MatchListAndQuery) {
  // An ASSERT rather than an EXPECT, because all that follows needs the registered fonts and would
  // only add misleading failures without them.
  ASSERT_EQ(run({"fonts", "add", fonts_}, env_).status, 0);

  // No face here is called "sans". It is a generic name that stands for Helvetica, so this checks
  // the substitution and the choice of the bold face together.
  Outcome r = run({"match", "--family", "sans", "--bold", "--json"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"family\": \"Helvetica\", \"style\": \"Bold\""), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"file\": \"" + fonts_ + "/family-helvetica-bold.ttf\""),
            std::string::npos);
  EXPECT_NE(r.out.find("\"weight\": 200"), std::string::npos);
  // No size is given on the command line, so 12.5 is the default that the answer carries.
  EXPECT_NE(r.out.find("\"pixelsize\": 12.5"), std::string::npos);
  // The quotes are part of the searched text. Without them the "pixelsize" field, which the answer
  // does have, would match as well.
  EXPECT_EQ(r.out.find("\"size\""), std::string::npos) << "the answer carries no size";

  r = run({"match", "--family", "Nothing"}, env_);
  EXPECT_EQ(r.status, 1);
  // With --sort an unknown family falls back to Times New Roman, which is installed here, so the
  // status is 0 where the plain match above gives 1.
  r = run({"match", "--family", "Nothing", "--sort"}, env_);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Times New Roman"), std::string::npos);
  // The registered faces are all outline faces, so excluding outlines leaves nothing to choose
  // although the family exists.
  r = run({"match", "--family", "Helvetica", "--no-outline"}, env_);
  EXPECT_EQ(r.status, 1);

  r = run({"match", "--family", "Helvetica", "--explain"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("exact family"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("chosen"), std::string::npos) << r.out;

  r = run({"list", "--json"}, env_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.front(), '[');
  EXPECT_NE(r.out.find("\"family\": \"Collection Three\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("pixelsize"), std::string::npos) << "a listed face has no size";
  // Part of a family name in another letter case is enough for list: "helv" finds the regular and
  // the bold Helvetica.
  r = run({"list", "--family", "helv"}, env_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_lines(r.out), 3);  // header and two faces
  r = run({"list", "--family", "Nothing"}, env_);
  EXPECT_EQ(r.status, 1);

  // Face indexes start at 0, so 2 is the last of the three faces. Index 3 is refused in
  // EveryFailureSaysWhatHappenedInOneLine.
  r = run({"query", fonts_ + "/sub/collection-3.ttc", "--index", "2", "--json"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"faces\": 3"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Collection Three"), std::string::npos);
  // The same file is merely skipped when its directory is added. Asked about by name it is an
  // error, as there is no other answer to give.
  r = run({"query", fonts_ + "/cff-outlines.otf"}, env_);
  EXPECT_EQ(r.status, 2);
}

TEST_F(Tool, EmptyInstalledListSaysHowToAddFonts) {
  // SetUp has copied the fonts but registered none, so this also shows that files lying in a
  // directory don't count until they are added.
  Outcome r = run({"match", "--family", "sans"}, env_);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("vornelix fonts add"), std::string::npos) << r.err;
}

TEST_F(Tool, UsageErrors) {
  // The rows cover a missing command, an unknown command or option, a missing operand, an option
  // without its value, a value that is not a number, and two options that exclude each other. Only
  // the status and the presence of a message are checked here.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"match", "--weight", "heavy"},
      {"match", "--family"},
      {"match", "--colour", "red"},
      {"query"},
      {"fonts"},
      {"fonts", "add"},
      {"profile", "get", "@user", "PM_Fonts"},
      {"--user-profile"},
      {"fonts", "add", "--verbose", "--quiet", "x"},
  };
  for (const auto& args : cases) {
    // The joined words name the failing row in the test output; the row without arguments shows up
    // as an empty trace.
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    const Outcome r = run(args, env_);
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(r.err.empty());
  }
  // Help is a success and goes to standard output, even for commands such as query and fonts that
  // are usage errors when they stand alone.
  for (const char* command : {"match", "list", "query", "fonts", "profile", "cache"}) {
    SCOPED_TRACE(command);
    const Outcome r = run({command, "--help"}, env_);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: vornelix"), std::string::npos);
  }
}

TEST_F(Tool, ProfileCommandsAndUserProfileOption) {
  const std::string other = env_.dir().str("other.ini");
  // @user names whatever profile is in use as the user profile. The option redirects it to
  // other.ini, which is why the file named by USER_INI must still not exist afterwards.
  Outcome r =
      run({"--user-profile", other, "profile", "set", "@user", "App", "Key", "value"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(env_.user_ini()));
  r = run({"profile", "get", other, "App", "Key"}, env_);
  EXPECT_EQ(r.status, 0);
  // The explicit length keeps the final NUL in the expected string: five letters and the NUL make
  // 6 bytes. Without it the constructor would stop at the NUL, and the comparison would fail.
  EXPECT_EQ(r.out, std::string("value\0", 6));  // stored with its NUL
  r = run({"profile", "get", other, "App", "Key", "--hex"}, env_);
  EXPECT_NE(r.out.find("76 61 6c 75 65 00"), std::string::npos) << r.out;

  const std::string blob = env_.dir().str("blob");
  // Three bytes with a NUL in the middle. With --file the bytes are stored as they are, with no
  // NUL added, unlike a value given on the command line; the get below expects exactly these 3
  // bytes.
  std::ofstream(blob, std::ios::binary) << std::string("a\0b", 3);
  EXPECT_EQ(run({"profile", "set", other, "App", "Blob", "--file", blob}, env_).status, 0);
  r = run({"profile", "keys", other, "App"}, env_);
  // Keys come in the order they were written, not sorted, or Blob would be first.
  EXPECT_EQ(r.out, "Key\nBlob\n");
  r = run({"profile", "get", other, "App", "Blob"}, env_);
  EXPECT_EQ(r.out, std::string("a\0b", 3));
  EXPECT_EQ(run({"profile", "delete", other, "App", "Key"}, env_).status, 0);
  EXPECT_EQ(run({"profile", "get", other, "App", "Key"}, env_).status, 1);
  // Reading a profile that is named by its path and doesn't exist gives 2 and must not create it.
  // Asking for a key that isn't in an existing profile, as just above, gives 1.
  EXPECT_EQ(run({"profile", "keys", env_.dir().str("missing.ini"), "App"}, env_).status, 2);
  EXPECT_FALSE(fs::exists(env_.dir().str("missing.ini")));
}

TEST_F(Tool, CacheTellsWhereAndRebuilds) {
  // Asking where the cache is creates nothing.
  Outcome where = run({"cache"}, env_);
  EXPECT_EQ(where.status, 0) << where.err;
  EXPECT_NE(where.out.find(env_.home() + "/fccache.ini (not created yet)"), std::string::npos)
      << where.out;
  // HOME is a subdirectory of the test's directory, while the captured output goes into the
  // parent, so anything found in HOME would have been made by the tool.
  EXPECT_TRUE(fs::is_empty(env_.home()));
  ASSERT_EQ(run({"fonts", "add", fonts_}, env_).status, 0);
  Outcome r = run({"cache", "--rebuild"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  r = run({"cache"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(env_.home() + "/fccache.ini"), std::string::npos) << r.out;
  // Faces are counted, not files: three single-face files and a collection of three make 6.
  EXPECT_NE(r.out.find("6 faces"), std::string::npos) << r.out;
}

// Where no fccache.ini can be used (each place holds a file that is not a
// profile), the cache would go into the user profile: asking about it
// before the user profile exists still creates nothing.
TEST_F(Tool, CacheInTheUserProfileIsToldWithoutCreatingIt) {
  // HOME and TEMP are two of the places tried for the cache file, and the working directory is the
  // third. All three need an unusable file, since one usable place would keep the cache out of the
  // user profile.
  for (const std::string& dir : {env_.home(), env_.temp()})
    std::ofstream(dir + "/fccache.ini") << "not a profile\n";
  std::ofstream(env_.dir().str("fccache.ini")) << "not a profile\n";
  // Calls run_tool directly because run has no parameter for the working directory, which must be
  // the one that holds the third unusable fccache.ini.
  const Outcome r = vx::test::run_tool({"cache"}, env_, env_.dir().str());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("the user profile (@user), " + env_.user_ini() + " (not created yet)"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(env_.user_ini()));
  // The JSON form says the same as doctor does: it is not there.
  const Outcome j = vx::test::run_tool({"cache", "--json"}, env_, env_.dir().str());
  EXPECT_NE(j.out.find("\"exists\": false"), std::string::npos) << j.out;
  EXPECT_FALSE(fs::exists(env_.user_ini()));
}

// A special file is skipped with its reason at once; registrations whose
// files are gone are pruned; after each command the profile is its file alone.
TEST_F(Tool, FontsSkipSpecialFilesPruneMissingOnesAndLeaveOneFile) {
  const std::string fifo = env_.dir().str("font.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading blocks until somebody opens it for writing, and nobody does here.
  // The alarm is set in the test process, which waits for the tool, and its 60 seconds cover all
  // the runs of this test together.
  const vx::test::Watchdog watchdog(60);  // a tool that opened the FIFO would wait for ever
  Outcome r = run({"fonts", "add", "--verbose", fifo, fonts_ + "/family-helvetica-bold.ttf",
                   fonts_ + "/family-helvetica-regular.ttf"},
                  env_);
  // The FIFO gave no font: said on its own line, while the fonts were added.
  EXPECT_EQ(r.status, 1);
  // A path that the user named and that gave no font is reported on standard error even without
  // --verbose. The "skipped" line on standard output is the detail that --verbose adds.
  EXPECT_NE(r.err.find(fifo + " was not added: not a regular file"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("skipped " + fifo + ": not a regular file"), std::string::npos) << r.out;
  // These are the suffixes of the side files that SQLite keeps next to a database. With none of
  // them left, the profile can be copied as one file, as the read-only test below does.
  for (const char* side : {"-journal", "-wal", "-shm"})
    EXPECT_FALSE(fs::exists(env_.user_ini() + side)) << side;

  fs::remove(fonts_ + "/family-helvetica-bold.ttf");
  r = run({"fonts", "prune"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("removed " + fonts_ + "/family-helvetica-bold.ttf (no such file)"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("1 removed, 1 kept"), std::string::npos) << r.out;
  EXPECT_EQ(run({"fonts", "list"}, env_).out, fonts_ + "/family-helvetica-regular.ttf\n");
  // A second prune finds nothing to remove and still succeeds, so the command can be repeated
  // freely.
  r = run({"fonts", "prune"}, env_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "0 removed, 1 kept\n");
  for (const char* side : {"-journal", "-wal", "-shm"})
    EXPECT_FALSE(fs::exists(env_.user_ini() + side)) << side;
}

// A font list that may be read but not written is listed and used, and a
// change is refused as read-only. Root may write anywhere: the body runs as
// an unprivileged user.
TEST(ToolReadOnly, ReadOnlyUserProfileIsUsedAndSaidToBeReadOnly) {
  // When the suite runs as root, the body runs in a forked child, and its failures reach this test
  // only through the child's exit status. The TestEnv is made inside the body so that its
  // directory belongs to the unprivileged user; one made outside would be root's private
  // directory, closed to the child.
  vx::test::as_unprivileged([] {
    vx::test::TestEnv env;
    const std::string fonts = env.dir().str("fonts");
    fs::create_directories(fonts);
    for (const char* f : {"family-helvetica-bold.ttf", "family-helvetica-regular.ttf"})
      fs::copy_file(fixture(f), fonts + "/" + f);
    ASSERT_EQ(run({"fonts", "add", fonts + "/family-helvetica-bold.ttf"}, env).status, 0);
    const std::string etc = env.dir().str("etc");
    fs::create_directories(etc);
    fs::copy_file(env.user_ini(), etc + "/fonts.ini");
    // The directory loses its write permission, while nothing here changes the mode of fonts.ini
    // itself. No file can be created beside the profile, and the tool has to call that read-only
    // too.
    fs::permissions(etc, fs::perms::owner_read | fs::perms::owner_exec);
    const std::vector<std::string> global{"--user-profile", etc + "/fonts.ini"};
    // Takes the arguments by value so that the global option can be put in front of them without
    // touching the caller's list.
    const auto with = [&](std::vector<std::string> args) {
      args.insert(args.begin(), global.begin(), global.end());
      return run(args, env);
    };
    EXPECT_EQ(with({"fonts", "list"}).out, fonts + "/family-helvetica-bold.ttf\n");
    EXPECT_EQ(with({"match", "--family", "Helvetica"}).status, 0);
    const Outcome r = with({"fonts", "add", fonts + "/family-helvetica-regular.ttf"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
    // Only fonts.ini may be in the directory: neither reading nor the refused change may leave a
    // file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(etc), fs::directory_iterator()), 1);
    // Gives the permission back so that the temporary directory can be removed. The cleanup in
    // TempDir restores it for the top directory only, and the profile can't be unlinked from a
    // directory without write permission. The checks since it was taken away are all EXPECTs, so a
    // failed one doesn't skip this line.
    fs::permissions(etc, fs::perms::owner_all);
  });
}

// Tests the checker itself, because a valid_json that accepted everything would make the JSON
// tests below pass without checking anything.
TEST(JsonCheckerSelf, TellsValidFromInvalid) {
  for (const char* ok : {"{}", "[]", "null", "{\"a\": [1, -2.5e3, true, \"x\\u00e9\"]}", " 0 "})
    EXPECT_TRUE(valid_json(ok)) << ok;
  // Among these are a bare nan, which is no JSON number, a number with a leading zero, two values
  // in a row, and a string with the byte 0xFF, which never occurs in UTF-8.
  for (const char* bad :
       {"", "{", "nan", "{\"a\": nan}", "[1,]", "01", "{\"a\" 1}", "[1] [2]", "\"\xff\""})
    EXPECT_FALSE(valid_json(bad)) << bad;
}

// Every failure says on standard error, in one line, what happened and what
// to try.
TEST_F(Tool, EveryFailureSaysWhatHappenedInOneLine) {
  // These run before anything is registered, when the user profile and the cache don't exist yet.
  // A missing @user or @cache is an ordinary early state and gives 1, while a missing profile
  // named by its path gives 2 in the second table.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* phrase;
  } before_adding[] = {
      {{"match", "--family", "sans"}, 1, "vornelix fonts add"},
      {{"list"}, 1, "vornelix fonts add"},
      {{"fonts", "list"}, 1, "vornelix fonts add"},
      {{"fonts", "remove", "/x.ttf"}, 1, "not registered"},
      {{"profile", "keys", "@user", "PM_Fonts"}, 1, "does not exist yet"},
      {{"profile", "keys", "@cache", "PM_Fonts_Vornelix_Cache_v1.3_with_GCC"},
       1,
       "no cache profile yet"},
      {{"cache", "--rebuild"}, 1, "no fonts are registered"},
  };
  for (const auto& c : before_adding) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    const Outcome r = run(c.args, env_);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.phrase), std::string::npos) << r.err;
    EXPECT_EQ(count_lines(r.err), 1) << r.err;
  }

  ASSERT_EQ(run({"fonts", "add", fonts_}, env_).status, 0);
  // A row looks for one phrase only, so a command whose message must say several things has
  // several rows. The "monospace" rows depend on SetUp providing no Courier face: the generic name
  // is understood, but its substitute is not installed.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* phrase;
  } cases[] = {
      // A generic name: what it stands for, that none is installed, --explain.
      {{"match", "--family", "monospace"}, 1, "\"monospace\" stands for the family \"Courier\""},
      {{"match", "--family", "monospace"}, 1, "--explain shows the passes"},
      {{"match", "--family", "monospace", "--explain"}, 1, "\"Courier\""},
      {{"match", "--family", "Nothing", "--lang", "ja", "--sort"},
       1,
       "nor the fallback family \"Times New Roman WT J\""},
      {{"match", "--lang", "ja"}, 1, "names no family; faces are chosen by family: add --family"},
      {{"match", "--family", "Helvetica", "--no-outline"}, 1, "--no-outline"},
      {{"match", "--family", "Nothing"}, 1, "no installed family is or contains \"Nothing\""},
      {{"list", "--family", "Nothing"}, 1, "no installed family contains \"Nothing\""},
      {{"profile", "keys", "@user", "NoApp"}, 1, "no application 'NoApp'"},
      {{"profile", "get", "@user", "PM_Fonts", "nokey"}, 1, "no key 'nokey'"},
      {{"fonts", "remove", "/not/registered.ttf"}, 1, "not registered: /not/registered.ttf"},
      {{"fonts", "add", fonts_ + "/sub/notes.txt"}, 1, "was not added: unsupported format"},
      {{"query", fonts_ + "/none.ttf"}, 2, "no such file"},
      {{"query", fonts_ + "/cff-outlines.otf"}, 2, "this build reads TrueType"},
      {{"query", fonts_ + "/sub/collection-3.ttc", "--index", "3"}, 2, "holds 3 faces"},
      {{"profile", "keys", env_.dir().str("none.ini"), "App"}, 2, "no such profile file"},
      {{"match", "--pixelsize", "nan"}, 2, "--pixelsize takes a decimal number"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const Outcome r = run(c.args, env_);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.phrase), std::string::npos) << r.err;
    // Exactly one newline: a second message, or a warning beside the first one, fails the row.
    EXPECT_EQ(count_lines(r.err), 1) << r.err;
  }
  // A directory with no font file is a failure too.
  const std::string docs = env_.dir().str("docs");
  fs::create_directories(docs);
  std::ofstream(docs + "/README") << "text\n";
  const Outcome r = run({"fonts", "add", docs}, env_);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no font file that this build reads in " + docs), std::string::npos)
      << r.err;
}

// Numbers are decimal, finite and not negative; anything else is a usage
// error that names the option, and nothing is asked of the library.
TEST_F(Tool, NumbersAreStrict) {
  // Many of these would get through a plain strtod or strtol, which accept leading spaces, a sign,
  // or in part hexadecimal, exponents, "nan" and "inf". Others are out of range: 1e400 overflows a
  // double, and 99999999999 is beyond a 32-bit integer.
  const struct {
    const char* option;
    const char* text;
  } bad[] = {{"--pixelsize", "nan"},     {"--pixelsize", "inf"},   {"--pixelsize", "-1"},
             {"--pixelsize", "0x10"},    {"--pixelsize", "1e400"}, {"--size", "1e3"},
             {"--size", " 12"},          {"--size", "1.2.3"},      {"--weight", "-1"},
             {"--weight", "0x10"},       {"--weight", "+5"},       {"--slant", "1.5"},
             {"--weight", "99999999999"}};
  for (const auto& c : bad) {
    SCOPED_TRACE(std::string(c.option) + " " + c.text);
    // Nothing is registered yet, so a value that slipped through would end in status 1 for the
    // missing fonts, not in the 2 expected below.
    const Outcome r = run({"match", "--family", "sans", c.option, c.text}, env_);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.option), std::string::npos) << r.err;
    // The value must be quoted back exactly as it was typed, including the leading space of " 12".
    EXPECT_NE(r.err.find(std::string("'") + c.text + "'"), std::string::npos) << r.err;
  }
  EXPECT_EQ(run({"query", fonts_ + "/family-helvetica-bold.ttf", "--index", "-1"}, env_).status, 2);
  ASSERT_EQ(run({"fonts", "add", "--quiet", fonts_}, env_).status, 0);
  // Digits on one side of the point are enough. JSON allows neither .5 nor 7. as a number, so the
  // tool can't simply copy the typed text into its output.
  for (const char* ok : {"20", "12.5", ".5", "7."}) {
    SCOPED_TRACE(ok);
    const Outcome r = run({"match", "--family", "sans", "--pixelsize", ok, "--json"}, env_);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(valid_json(r.out)) << r.out;
  }
}

// Every --json output parses, and its fields describe the face: weight and
// slant as the style name reads, sizes only where the answer has them.
TEST_F(Tool, JsonIsValidAndDescribesTheFace) {
  const std::string italic = env_.dir().str("italic.ttf");
  fs::copy_file(fixture("family-helvetica-italic.ttf"), italic);
  ASSERT_EQ(run({"fonts", "add", "--quiet", fonts_, italic}, env_).status, 0);
  // Only the syntax is checked for these rows, not the status: some of them find nothing, and
  // their output must parse all the same.
  const std::vector<std::vector<std::string>> outputs = {
      {"match", "--family", "sans", "--json"},
      {"match", "--family", "Nothing", "--json"},
      {"match", "--family", "sans", "--sort", "--json"},
      {"match", "--family", "sans", "--explain", "--json"},
      {"match", "--family", "Nothing", "--explain", "--json"},
      {"match", "--lang", "ja", "--explain", "--json"},
      {"list", "--json"},
      {"list", "--family", "Nothing", "--json"},
      {"query", fonts_ + "/family-helvetica-bold.ttf", "--json"},
      {"query", italic, "--json"},
      {"cache", "--json"},
      {"version", "--json"},
      {"--json", "list"},
  };
  for (const auto& args : outputs) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    const Outcome r = run(args, env_);
    EXPECT_TRUE(valid_json(r.out)) << r.out;
  }

  // Both sizes are asked for, but the answer carries only the pixel size, so --size must not
  // reappear as a field of the face.
  Outcome r =
      run({"match", "--family", "sans", "--pixelsize", "20", "--size", "20", "--json"}, env_);
  EXPECT_NE(r.out.find("\"pixelsize\": 20"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\"size\""), std::string::npos) << r.out;

  // FreeType's defaults (weight 100, slant 0) are not the face's: the style
  // name says Bold, or Italic.
  r = run({"query", fonts_ + "/family-helvetica-bold.ttf", "--json"}, env_);
  EXPECT_NE(r.out.find("\"weight\": 200, \"slant\": 0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"registered\": true"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"catalogue_family\": \"Helvetica\""), std::string::npos) << r.out;
  r = run({"query", italic, "--json"}, env_);
  EXPECT_NE(r.out.find("\"weight\": 80, \"slant\": 100"), std::string::npos) << r.out;
  r = run({"list", "--family", "helvetica", "--json"}, env_);
  // The closing brace is part of the expected text: it shows that slant is the last field and that
  // no size follows it.
  EXPECT_NE(
      r.out.find("\"style\": \"Bold\", \"file\": \"" + fonts_ +
                 "/family-helvetica-bold.ttf\", \"index\": 0, \"weight\": 200, \"slant\": 0}"),
      std::string::npos)
      << r.out;

  // Query of a file that is not registered says so, and has no catalogue name.
  r = run({"query", fixture("family-courier-regular.ttf"), "--json"}, env_);
  EXPECT_NE(r.out.find("\"registered\": false"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("catalogue_family"), std::string::npos) << r.out;
  r = run({"query", fixture("family-courier-regular.ttf")}, env_);
  EXPECT_NE(r.out.find("FreeType family:   Courier"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("catalogue family:  - (not registered"), std::string::npos) << r.out;
}

// A profile that is no profile of ours, a damaged one, a directory or a path
// whose directory is missing: each is said for what it is, by reading and
// writing commands alike, and nothing is created.
TEST_F(Tool, UserProfileProblemsAreToldApart) {
  // Gives the default user profile working fonts. A tool that fell back to it from an unusable
  // --user-profile would succeed and be noticed, and its file is also the source of the damaged
  // copy below.
  ASSERT_EQ(run({"fonts", "add", "--quiet", fonts_}, env_).status, 0);
  const std::string bad = env_.dir().str("bad");
  fs::create_directories(bad + "/directory.ini");
  {
    std::ofstream random(bad + "/random.ini", std::ios::binary);
    // A fixed formula rather than random numbers, so that each run tests the same 4096 bytes; they
    // begin 13, 151. The surrounding braces close the stream before the tool reads the file.
    for (int i = 0; i < 4096; ++i) random.put(static_cast<char>((i * 7919 + 13) % 251));
  }
  std::ofstream(bad + "/text.ini") << "[PM_Fonts]\nfont=/a.ttf\n";
  {
    // Our own profile cut in half.
    const std::string whole = vx::test::file_bytes(env_.user_ini());
    // The first half keeps the beginning of the file, by which it can still be told for a vornelix
    // profile, while the rest of its content is gone. That separates "damaged" from "not a
    // profile".
    std::ofstream(bad + "/damaged.ini", std::ios::binary) << whole.substr(0, whole.size() / 2);
  }
  const struct {
    std::string file;
    std::string phrase;
  } profiles[] = {
      {bad + "/random.ini", "is not a vornelix profile"},
      {bad + "/text.ini", "is not a vornelix profile"},
      {bad + "/damaged.ini", "is a vornelix profile but damaged"},
      {bad + "/directory.ini", "is a directory, not a file"},
      {bad + "/missing/user.ini", "the directory " + bad + "/missing of the user profile"},
  };
  // Taken after all the inputs exist and before the first run. The same list after the 25 runs
  // shows that no file changed its size and that the missing directory was not created.
  const std::vector<std::string> before = tree_of(bad);
  for (const auto& p : profiles) {
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"match", "--family", "sans"},
          {"list"},
          {"fonts", "list"},
          {"fonts", "add", fonts_},
          {"fonts", "prune"}}) {
      SCOPED_TRACE(p.file + " " + command[0] + " " + (command.size() > 1 ? command[1] : ""));
      std::vector<std::string> args = command;
      args.insert(args.end(), {"--user-profile", p.file});  // after the command
      const Outcome r = run(args, env_);
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find(p.phrase), std::string::npos) << r.err;
      // A profile that can't be read must not be reported as an empty one, which would send the
      // user to add fonts instead of looking at the profile.
      EXPECT_EQ(r.err.find("no fonts are installed"), std::string::npos) << r.err;
      EXPECT_EQ(count_lines(r.err), 1) << r.err;
    }
  }
  EXPECT_EQ(tree_of(bad), before);
}

// Registered files that are gone are counted where the catalogue is used,
// and pruned by name.
TEST_F(Tool, UnreadableRegisteredFilesAreCountedAndPruned) {
  ASSERT_EQ(run({"fonts", "add", "--quiet", fonts_}, env_).status, 0);
  fs::remove(fonts_ + "/family-times-new-roman-regular.ttf");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list"}, {"match", "--family", "sans"}, {"fonts", "list"}}) {
    SCOPED_TRACE(args[0]);
    const Outcome r = run(args, env_);
    // Three of the four files are still readable, so the commands succeed, and the missing one is
    // only a warning on standard error.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("1 of 4 registered font files cannot be read (1 missing)"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("vornelix fonts prune"), std::string::npos) << r.err;
  }
  // When nothing registered can be read, that is what a match says.
  for (const char* f :
       {"family-helvetica-bold.ttf", "family-helvetica-regular.ttf", "sub/collection-3.ttc"})
    fs::remove(fonts_ + "/" + f);
  Outcome r = run({"match", "--family", "sans"}, env_);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no registered font can be used: 4 of 4 registered font files cannot be "
                       "read (4 missing)"),
            std::string::npos)
      << r.err;
  r = run({"fonts", "prune"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("removed " + fonts_ + "/family-times-new-roman-regular.ttf (no such file)"),
            std::string::npos)
      << r.out;
  // Prune has to work even when nothing usable is left: all four registrations go, including the
  // file that was deleted first.
  EXPECT_NE(r.out.find("4 removed, 0 kept"), std::string::npos) << r.out;
}

// A rebuild reads every face again: names follow the LANG of the rebuild,
// not the records that an earlier LANG left.
TEST_F(Tool, CacheRebuildReadsNamesAgainUnderAnotherLang) {
  const std::string font = env_.dir().str("names-lang.ttf");
  fs::copy_file(fixture("names-lang.ttf"), font);
  // Adding also reads the names into the cache, here under the LANG=C that TestEnv set. The later
  // steps depend on that English record being there.
  ASSERT_EQ(run({"fonts", "add", "--quiet", font}, env_).status, 0);
  EXPECT_NE(run({"list"}, env_).out.find("Lang English"), std::string::npos);
  // The tool inherits the environment of the test process, so each run from here on sees this
  // LANG. The local object puts C back before the fixture restores the original value.
  vx::test::ScopedEnv japanese("LANG", "ja_JP.UTF-8");
  EXPECT_NE(run({"list"}, env_).out.find("Lang English"), std::string::npos)
      << "valid records are kept while the file is unchanged";
  const Outcome r = run({"cache", "--rebuild"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("rebuilt:       1 faces read afresh"), std::string::npos) << r.out;
  EXPECT_NE(run({"list"}, env_).out.find("日本語名"), std::string::npos);
  // query labels the two names.
  const Outcome q = run({"query", font}, env_);
  // Query shows both names: the one FreeType reads from the file stays English, while the
  // catalogue name follows the LANG of the rebuild.
  EXPECT_NE(q.out.find("FreeType family:   Lang English"), std::string::npos) << q.out;
  EXPECT_NE(q.out.find("catalogue family:  日本語名"), std::string::npos) << q.out;
}

// A base name is registered before the names it begins, so that the
// regular face wins a tie over its variants; byte order would put
// "Helvetica-Light.ttf" first ('-' sorts before '.').
TEST_F(Tool, RegistrationOrderPutsTheBaseNameFirst) {
  const std::string dir = env_.dir().str("helvetica");
  fs::create_directories(dir);
  fs::copy_file(fixture("family-helvetica-regular.ttf"), dir + "/Helvetica.ttf");
  fs::copy_file(fixture("family-helvetica-light.ttf"), dir + "/Helvetica-Light.ttf");
  fs::copy_file(fixture("family-helvetica-bold.ttf"), dir + "/Helvetica-Bold.ttf");
  // This file holds a Courier face under a name that begins with Helvetica. It tests the order of
  // file names alone and can't be the answer to the match below.
  fs::copy_file(fixture("family-courier-regular.ttf"), dir + "/HelveticaMono.ttf");
  ASSERT_EQ(run({"fonts", "add", "--quiet", dir}, env_).status, 0);
  EXPECT_EQ(run({"fonts", "list"}, env_).out,
            dir + "/Helvetica.ttf\n" + dir + "/Helvetica-Bold.ttf\n" + dir +
                "/Helvetica-Light.ttf\n" + dir + "/HelveticaMono.ttf\n");
  const Outcome r = run({"match", "--family", "sans", "--json"}, env_);
  EXPECT_NE(r.out.find("\"style\": \"Regular\""), std::string::npos) << r.out;
}

// A link to a registered file is that file; remove and add name each file.
TEST_F(Tool, LinksAreComparedByRealPath) {
  const std::string bold = fonts_ + "/family-helvetica-bold.ttf";
  const std::string link = env_.dir().str("link.ttf");
  fs::create_symlink(bold, link);
  ASSERT_EQ(run({"fonts", "add", "--quiet", bold}, env_).status, 0);
  Outcome r = run({"fonts", "add", link}, env_);
  EXPECT_EQ(r.status, 0);
  // The link counts as the same file registered again, not as a duplicate face, which is what a
  // separate copy with the same content is called.
  EXPECT_NE(r.out.find("1 already registered"), std::string::npos) << r.out;
  EXPECT_EQ(run({"fonts", "list"}, env_).out, bold + "\n");
  r = run({"fonts", "remove", link}, env_);
  EXPECT_EQ(r.status, 0);
  // The link was named, but the output shows the path that was registered, so the user sees which
  // entry of the list is gone.
  EXPECT_EQ(r.out, "removed " + bold + "\n1 removed, 0 still registered\n");
}

// The read-only commands create no file and change none, before anything
// is registered and after.
TEST_F(Tool, ReadOnlyCommandsLeaveTheDirectoryAsItWas) {
  const std::vector<std::vector<std::string>> reads = {
      {"cache"},
      {"cache", "--json"},
      {"list"},
      {"fonts", "list"},
      {"profile", "keys", "@user", "PM_Fonts"},
      {"profile", "get", "@user", "PM_Fonts", "k"},
      {"profile", "keys", "@cache", "PM_Fonts_Vornelix_Cache_v1.3_with_GCC"},
      {"profile", "keys", env_.dir().str("none.ini"), "App"},
      {"match", "--family", "sans"},
      {"query", fonts_ + "/family-helvetica-bold.ttf"},
  };
  // The tree is recorded once and compared after each command, so the trace names the command that
  // changed it. The statuses are ignored because some of these commands fail by design, such as
  // the one that reads none.ini.
  const auto check = [&] {
    const std::vector<std::string> before = tree_of(env_.dir().str());
    for (const auto& args : reads) {
      SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
      (void)run(args, env_);
      std::vector<std::string> after = tree_of(env_.dir().str());
      EXPECT_EQ(after, before);
    }
  };
  // The tool's own output files are part of the tree from the first run on.
  (void)run({"version"}, env_);
  check();
  // `fonts add` reads the new fonts into the cache, so reading later
  // changes nothing either.
  ASSERT_EQ(run({"fonts", "add", "--quiet", fonts_}, env_).status, 0);
  check();
}

TEST_F(Tool, GlobalOptionsVersionAndHelp) {
  const std::string other = env_.dir().str("other.ini");
  ASSERT_EQ(run({"fonts", "add", "--quiet", fonts_ + "/family-helvetica-bold.ttf", "--user-profile",
                 other},
                env_)
                .status,
            0);
  EXPECT_FALSE(fs::exists(env_.user_ini()));
  // Global options are accepted before the command, after it and between its own options, and the
  // value may follow an equals sign. The font is registered in other.ini alone, so a form that was
  // ignored would find no fonts and fail the status check.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--user-profile", other, "--json", "match", "--family", "sans"},
        {"match", "--json", "--family", "sans", "--user-profile=" + other},
        {"--json", "match", "--user-profile", other, "--family", "sans"}}) {
    const Outcome r = run(args, env_);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(valid_json(r.out)) << r.out;
    EXPECT_NE(r.out.find("family-helvetica-bold.ttf"), std::string::npos) << r.out;
  }
  const Outcome v = run({"--version"}, env_);
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, run({"version"}, env_).out);
  // Only the major versions are fixed here, so a minor release of the tool, the library or
  // FreeType doesn't break the test.
  EXPECT_NE(v.out.find("vornelix 1."), std::string::npos) << v.out;
  EXPECT_NE(v.out.find("library  1."), std::string::npos) << v.out;
  EXPECT_NE(v.out.find("FreeType 2."), std::string::npos) << v.out;

  Outcome h = run({"fonts", "add", "--help"}, env_);
  EXPECT_EQ(h.status, 0);
  EXPECT_NE(h.out.find("usage: vornelix fonts add"), std::string::npos) << h.out;
  EXPECT_NE(h.out.find("Registration order breaks ties"), std::string::npos) << h.out;
  // Help for a subcommand is about that subcommand alone and doesn't print the text of the whole
  // fonts group.
  EXPECT_EQ(h.out.find("vornelix fonts prune"), std::string::npos) << "about adding alone";
  h = run({"--help"}, env_);
  EXPECT_NE(h.out.find("registration order"), std::string::npos) << h.out;
  EXPECT_NE(run({"match", "--help"}, env_).out.find("registration order"), std::string::npos);
}

// The explanation says in words what each pass compares, with the numbers.
TEST_F(Tool, ExplainSaysWhatEachPassCompares) {
  ASSERT_EQ(run({"fonts", "add", "--quiet", fonts_}, env_).status, 0);
  const Outcome r = run({"match", "--family", "sans", "--explain"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  // The phrases follow one match through its passes. Pass 1 finds no family called "sans", pass 2
  // tries its substitute Helvetica, and there a face that meets all three points, "score 3 of 3",
  // is chosen.
  for (const char* phrase : {"weight 100 (medium)", "slant 0 (roman: 0 or less)",
                             "pass 1, exact family: faces whose family is \"sans\"",
                             "none of Light, Thin, Hairline, Bold, Heavy or Black (the regular "
                             "weights: 75 to 100)",
                             "pass 2, substitute: \"sans\" is a generic name: faces whose family "
                             "is \"Helvetica\"",
                             "the style name does not say Bold", "score 3 of 3", "chosen:"})
    EXPECT_NE(r.out.find(phrase), std::string::npos) << phrase << "\n" << r.out;
  EXPECT_EQ(r.out.find("band"), std::string::npos) << r.out;
  // The search is case-sensitive: the explanation must say "Bold", as the style name does, and
  // never the word in capitals.
  EXPECT_EQ(r.out.find("BOLD"), std::string::npos) << r.out;
}

}  // namespace
