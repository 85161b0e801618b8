// The vornelix tool end to end: the real executable in temporary profiles.
#include "support/test_env.hpp"
#include "support/tool_run.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using vx::test::Outcome;

Outcome run(const std::vector<std::string>& args, const vx::test::TestEnv& env) {
  return vx::test::run_tool(args, env);
}

std::string fixture(const char* name) { return std::string(VX_FIXTURES) + "/" + name; }

int count_lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

class Tool : public ::testing::Test {
 protected:
  vx::test::TestEnv env_;
  // A font directory of copies, so that paths are ours to change.
  std::string fonts_ = env_.dir().str("fonts");

  void SetUp() override {
    fs::create_directories(fonts_ + "/sub");
    for (const char* f : {"family-helvetica-regular.ttf", "family-helvetica-bold.ttf",
                          "family-times-new-roman-regular.ttf", "cff-outlines.otf"})
      fs::copy_file(fixture(f), fonts_ + "/" + f);
    fs::copy_file(fixture("collection-3.ttc"), fonts_ + "/sub/collection-3.ttc");
    std::ofstream(fonts_ + "/sub/notes.txt") << "not a font\n";
  }
};

TEST_F(Tool, FontsAddWalksSkipsAndNeverAddsTwice) {
  Outcome r = run({"fonts", "add", fonts_}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("skipped " + fonts_ + "/cff-outlines.otf: unsupported format"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("skipped " + fonts_ + "/sub/notes.txt: unsupported format"),
            std::string::npos);
  EXPECT_NE(r.out.find("4 added, 2 skipped"), std::string::npos) << r.out;

  r = run({"fonts", "add", fonts_ + "/family-helvetica-bold.ttf"}, env_);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("already registered"), std::string::npos);

  r = run({"fonts", "list"}, env_);
  EXPECT_EQ(r.status, 0);
  // Name order of the walk, and stable across later adds.
  EXPECT_EQ(r.out, fonts_ + "/family-helvetica-bold.ttf\n" + fonts_ +
                       "/family-helvetica-regular.ttf\n" + fonts_ +
                       "/family-times-new-roman-regular.ttf\n" + fonts_ +
                       "/sub/collection-3.ttc\n");

  r = run({"fonts", "remove", fonts_ + "/sub"}, env_);
  EXPECT_EQ(r.status, 0);
  r = run({"fonts", "list"}, env_);
  EXPECT_EQ(count_lines(r.out), 3);

  r = run({"fonts", "add", env_.dir().str("no-such-dir")}, env_);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no such file or directory"), std::string::npos);
}

TEST_F(Tool, MatchListAndQuery) {
  ASSERT_EQ(run({"fonts", "add", fonts_}, env_).status, 0);

  Outcome r = run({"match", "--family", "sans", "--bold", "--json"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"family\": \"Helvetica\", \"style\": \"Bold\""), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"file\": \"" + fonts_ + "/family-helvetica-bold.ttf\""),
            std::string::npos);
  EXPECT_NE(r.out.find("\"weight\": 200"), std::string::npos);
  EXPECT_NE(r.out.find("\"pixelsize\": 12.5"), std::string::npos);

  r = run({"match", "--family", "Nothing"}, env_);
  EXPECT_EQ(r.status, 1);
  r = run({"match", "--family", "Nothing", "--sort"}, env_);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Times New Roman"), std::string::npos);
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
  r = run({"list", "--family", "helv"}, env_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_lines(r.out), 3);  // header and two faces
  r = run({"list", "--family", "Nothing"}, env_);
  EXPECT_EQ(r.status, 1);

  r = run({"query", fonts_ + "/sub/collection-3.ttc", "--index", "2", "--json"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"faces\": 3"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Collection Three"), std::string::npos);
  r = run({"query", fonts_ + "/cff-outlines.otf"}, env_);
  EXPECT_EQ(r.status, 2);
}

TEST_F(Tool, EmptyInstalledListSaysHowToAddFonts) {
  Outcome r = run({"match", "--family", "sans"}, env_);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("vornelix fonts add"), std::string::npos) << r.err;
}

TEST_F(Tool, UsageErrors) {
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
  };
  for (const auto& args : cases) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    const Outcome r = run(args, env_);
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(r.err.empty());
  }
  for (const char* command : {"match", "list", "query", "fonts", "profile", "cache"}) {
    SCOPED_TRACE(command);
    const Outcome r = run({command, "--help"}, env_);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: vornelix"), std::string::npos);
  }
}

TEST_F(Tool, ProfileCommandsAndUserProfileOption) {
  const std::string other = env_.dir().str("other.ini");
  Outcome r =
      run({"--user-profile", other, "profile", "set", "@user", "App", "Key", "value"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(env_.user_ini()));
  r = run({"profile", "get", other, "App", "Key"}, env_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("value\0", 6));  // stored with its NUL
  r = run({"profile", "get", other, "App", "Key", "--hex"}, env_);
  EXPECT_NE(r.out.find("76 61 6c 75 65 00"), std::string::npos) << r.out;

  const std::string blob = env_.dir().str("blob");
  std::ofstream(blob, std::ios::binary) << std::string("a\0b", 3);
  EXPECT_EQ(run({"profile", "set", other, "App", "Blob", "--file", blob}, env_).status, 0);
  r = run({"profile", "keys", other, "App"}, env_);
  EXPECT_EQ(r.out, "Key\nBlob\n");
  r = run({"profile", "get", other, "App", "Blob"}, env_);
  EXPECT_EQ(r.out, std::string("a\0b", 3));
  EXPECT_EQ(run({"profile", "delete", other, "App", "Key"}, env_).status, 0);
  EXPECT_EQ(run({"profile", "get", other, "App", "Key"}, env_).status, 1);
  EXPECT_EQ(run({"profile", "keys", env_.dir().str("missing.ini"), "App"}, env_).status, 2);
  EXPECT_FALSE(fs::exists(env_.dir().str("missing.ini")));
}

TEST_F(Tool, CacheTellsWhereAndRebuilds) {
  // Asking where the cache is creates nothing.
  Outcome where = run({"cache"}, env_);
  EXPECT_EQ(where.status, 0) << where.err;
  EXPECT_NE(where.out.find(env_.home() + "/fccache.ini (not created yet)"), std::string::npos)
      << where.out;
  EXPECT_TRUE(fs::is_empty(env_.home()));
  ASSERT_EQ(run({"fonts", "add", fonts_}, env_).status, 0);
  Outcome r = run({"cache", "--rebuild"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  r = run({"cache"}, env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(env_.home() + "/fccache.ini"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("6 faces"), std::string::npos) << r.out;
}

// A special file is skipped with its reason at once; registrations whose
// files are gone are pruned; after each command the profile is its file alone.
TEST_F(Tool, FontsSkipSpecialFilesPruneMissingOnesAndLeaveOneFile) {
  const std::string fifo = env_.dir().str("font.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Outcome r = run({"fonts", "add", fifo, fonts_ + "/family-helvetica-bold.ttf",
                   fonts_ + "/family-helvetica-regular.ttf"},
                  env_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("skipped " + fifo + ": not a regular file"), std::string::npos) << r.out;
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
  EXPECT_EQ(run({"fonts", "prune"}, env_).status, 1);
  for (const char* side : {"-journal", "-wal", "-shm"})
    EXPECT_FALSE(fs::exists(env_.user_ini() + side)) << side;
}

// A font list that may be read but not written is listed and used, and a
// change is refused as read-only. Root may write anywhere: this runs in the
// suite's unprivileged pass.
TEST_F(Tool, ReadOnlyUserProfileIsUsedAndSaidToBeReadOnly) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere; runs in the unprivileged pass";
  ASSERT_EQ(run({"fonts", "add", fonts_ + "/family-helvetica-bold.ttf"}, env_).status, 0);
  const std::string etc = env_.dir().str("etc");
  fs::create_directories(etc);
  fs::copy_file(env_.user_ini(), etc + "/fonts.ini");
  fs::permissions(etc, fs::perms::owner_read | fs::perms::owner_exec);
  const std::vector<std::string> global{"--user-profile", etc + "/fonts.ini"};
  const auto with = [&](std::vector<std::string> args) {
    args.insert(args.begin(), global.begin(), global.end());
    return run(args, env_);
  };
  EXPECT_EQ(with({"fonts", "list"}).out, fonts_ + "/family-helvetica-bold.ttf\n");
  EXPECT_EQ(with({"match", "--family", "Helvetica"}).status, 0);
  const Outcome r = with({"fonts", "add", fonts_ + "/family-helvetica-regular.ttf"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(etc), fs::directory_iterator()), 1);
  fs::permissions(etc, fs::perms::owner_all);
}

}  // namespace
