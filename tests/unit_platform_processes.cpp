// Profiles shared by several processes: concurrent writers, a writer killed
// at any moment, and a child of fork that inherits an open user profile.
#include "vx.hpp"

#include "platform/platform.hpp"
#include "support/profile_util.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace vx::platform;
using vx::test::get;
using vx::test::Ini;
using vx::test::keys;
using vx::test::put;

constexpr char kApp[] = "PM_Fonts_Vornelix_Cache_v1.3_with_GCC";

std::string value_for(const std::string& key) { return key + std::string(600, '#') + key; }

// Runs body in a child process; its result is the child's exit status.
template <class F>
pid_t spawn(F&& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body() ? 0 : 1);
  return pid;
}

bool exited_cleanly(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ProfileProcesses, ConcurrentWritersLoseNoWrite) {
  vx::test::TestEnv env;
  const std::string name = env.dir().str("fccache.ini");  // created by the race itself
  constexpr int kWriters = 4;
  constexpr int kBatches = 6;
  constexpr int kPerBatch = 50;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    children.push_back(spawn([&] {
      for (int b = 0; b < kBatches; ++b) {
        Ini ini(name);
        if (!ini.is_open()) return false;
        for (int i = 0; i < kPerBatch; ++i) {
          const std::string key =
              "w" + std::to_string(w) + "\\" + std::to_string(b * kPerBatch + i);
          if (!put(ini.get(), kApp, key, value_for(key))) return false;
        }
        // Every process also rewrites one shared key.
        if (!put(ini.get(), kApp, "shared", value_for("shared"))) return false;
        if (!ini.close()) return false;
        const std::string user_key = "w" + std::to_string(w) + "." + std::to_string(b);
        if (!put(HINI_USERPROFILE, "PM_Fonts", user_key, user_key)) return false;
      }
      return true;
    }));
  }
  for (const pid_t pid : children) EXPECT_TRUE(exited_cleanly(pid));

  Ini ini(name);
  ASSERT_TRUE(ini.is_open());
  std::set<std::string> listed;
  for (const std::string& k : keys(ini.get(), kApp)) listed.insert(k);
  EXPECT_EQ(listed.size(), std::size_t{kWriters * kBatches * kPerBatch + 1});
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kBatches * kPerBatch; ++i) {
      const std::string key = "w" + std::to_string(w) + "\\" + std::to_string(i);
      ASSERT_EQ(get(ini.get(), kApp, key), value_for(key)) << key;
    }
  }
  EXPECT_EQ(keys(HINI_USERPROFILE, "PM_Fonts").size(), std::size_t{kWriters * kBatches});
}

// A reader goes on while another process commits batches: no read fails,
// and every listing holds whole batches, never part of one.
TEST(ProfileProcesses, ReaderDuringWritesSeesWholeBatchesAndNeverFails) {
  vx::test::TestEnv env;
  const std::string name = env.dir().str("shared.ini");
  constexpr int kBatches = 40;
  constexpr int kPerBatch = 20;
  { Ini create(name); }
  const pid_t writer = spawn([&] {
    for (int b = 0; b < kBatches; ++b) {
      Ini ini(name);
      for (int i = 0; i < kPerBatch; ++i) {
        const std::string key = "b" + std::to_string(b) + "." + std::to_string(i);
        if (!put(ini.get(), kApp, key, value_for(key))) return false;
      }
      if (!ini.close()) return false;
    }
    return true;
  });
  std::size_t seen = 0;
  int rounds = 0;
  for (bool done = false; !done; ++rounds) {
    int status = 0;
    done = ::waitpid(writer, &status, WNOHANG) == writer;
    if (done) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Ini ini(name);
    ASSERT_TRUE(ini.is_open());
    const std::vector<std::string> listed = keys(ini.get(), kApp);
    ASSERT_EQ(listed.size() % kPerBatch, 0u) << "a listing holds part of a batch";
    ASSERT_GE(listed.size(), seen);
    seen = listed.size();
    for (const std::string& key : listed) ASSERT_EQ(get(ini.get(), kApp, key), value_for(key));
  }
  EXPECT_EQ(seen, std::size_t{kBatches * kPerBatch});
  EXPECT_GT(rounds, 1);
}

// A child writes batches to a file profile and single writes to the user
// profile, and tells the parent through a pipe what has been committed. The
// parent kills it with SIGKILL at some moment; everything reported must be
// there, and the profile must still open and take writes.
TEST(ProfileProcesses, WriterKilledAtAnyMomentLeavesEveryCommittedWrite) {
  // Early kills hit the creation of the profile; later ones its batches.
  const struct {
    bool after_first_commit;
    int delay_us;
  } kills[] = {{false, 0},   {false, 300}, {false, 700}, {false, 1500}, {false, 3000}, {true, 0},
               {true, 1000}, {true, 3000}, {true, 7000}, {true, 15000}, {true, 30000}};
  for (const auto& k : kills) {
    SCOPED_TRACE("killed " + std::to_string(k.delay_us) + " us after " +
                 (k.after_first_commit ? "the first commit" : "the start"));
    vx::test::TestEnv env;
    const std::string name = env.dir().str("fccache.ini");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      for (int batch = 0;; ++batch) {
        Ini ini(name);
        for (int i = 0; i < 40; ++i) {
          const std::string key = std::to_string(batch) + "\\" + std::to_string(i);
          put(ini.get(), kApp, key, value_for(key));
        }
        if (ini.close()) {
          const char report[2] = {'B', static_cast<char>(batch)};
          if (::write(fds[1], report, 2) != 2) ::_exit(1);
        }
        if (put(HINI_USERPROFILE, "PM_Fonts", std::to_string(batch), "x")) {
          const char report[2] = {'U', static_cast<char>(batch)};
          if (::write(fds[1], report, 2) != 2) ::_exit(1);
        }
        if (batch == 100) ::_exit(0);
      }
    }
    ::close(fds[1]);
    char report[2];
    if (k.after_first_commit) {
      ASSERT_EQ(::read(fds[0], report, 2), 2);
      ASSERT_EQ(report[0], 'B');
    }
    std::this_thread::sleep_for(std::chrono::microseconds(k.delay_us));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    std::vector<int> batches;
    if (k.after_first_commit) batches.push_back(report[1]);
    std::vector<int> user_writes;
    while (::read(fds[0], report, 2) == 2) {
      (report[0] == 'B' ? batches : user_writes).push_back(report[1]);
    }
    ::close(fds[0]);

    Ini ini(name);
    ASSERT_TRUE(ini.is_open());
    for (const int batch : batches) {
      for (int i = 0; i < 40; ++i) {
        const std::string key = std::to_string(batch) + "\\" + std::to_string(i);
        ASSERT_EQ(get(ini.get(), kApp, key), value_for(key)) << key;
      }
    }
    // A batch that was being committed is there whole or not at all.
    for (const std::string& key : keys(ini.get(), kApp)) {
      ASSERT_EQ(get(ini.get(), kApp, key), value_for(key)) << key;
    }
    EXPECT_EQ(keys(ini.get(), kApp).size() % 40, 0u);
    EXPECT_TRUE(put(ini.get(), kApp, "after", "x"));
    for (const int n : user_writes) {
      EXPECT_EQ(get(HINI_USERPROFILE, "PM_Fonts", std::to_string(n)), "x") << n;
    }
  }
}

// A creator that dies inside its first commit: a file-size limit stops it
// after the first page of the new profile is in the file and while the
// journal that undoes it is still there. SQLite rolls the file back to empty
// on the next open, and the profile must open as a new one.
TEST(ProfileProcesses, CreatorKilledInsideItsFirstCommitLeavesAProfileThatOpens) {
  vx::test::TestEnv env;
  const std::string name = env.dir().str("fccache.ini");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlimit one_page{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &one_page);  // the next page write raises SIGXFSZ
    PrfOpenProfile(1, name.c_str());
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
  const std::string header = vx::test::file_bytes(name).substr(0, 72);
  ASSERT_EQ(header.size(), 72u);
  ASSERT_EQ(header.substr(68, 4), "VNX1");
  ASSERT_TRUE(std::filesystem::exists(name + "-journal"));

  Ini ini(name);
  ASSERT_TRUE(ini.is_open());
  ASSERT_TRUE(put(ini.get(), kApp, "k", "v"));
  ASSERT_TRUE(ini.close());
  Ini again(name);
  EXPECT_EQ(get(again.get(), kApp, "k"), "v");
}

// A child inherits the parent's open user profile. It must not use the
// parent's connection, and neither process may lose the other's writes.
TEST(ProfileProcesses, ForkedChildUsesItsOwnConnection) {
  vx::test::TestEnv env;
  ASSERT_TRUE(put(HINI_USERPROFILE, "PM_Fonts", "parent-before", "1"));
  Ini file(env.dir().str("fccache.ini"));
  ASSERT_TRUE(put(file.get(), kApp, "pending in parent", "1"));
  const HINI inherited = file.get();
  const pid_t pid = spawn([&] {
    // The parent's pending writes are not the child's to commit.
    const bool own_state =
        !PrfCloseProfile(inherited) && get(HINI_USERPROFILE, "PM_Fonts", "parent-before") == "1";
    return own_state && put(HINI_USERPROFILE, "PM_Fonts", "child", "2") &&
           keys(HINI_USERPROFILE, "PM_Fonts").size() == 2;
  });
  ASSERT_TRUE(exited_cleanly(pid));
  EXPECT_EQ(get(HINI_USERPROFILE, "PM_Fonts", "child"), "2");
  ASSERT_TRUE(put(HINI_USERPROFILE, "PM_Fonts", "parent-after", "3"));
  EXPECT_EQ(keys(HINI_USERPROFILE, "PM_Fonts"),
            (std::vector<std::string>{"parent-before", "child", "parent-after"}));
  ASSERT_TRUE(file.close());
  Ini reopened(env.dir().str("fccache.ini"));
  EXPECT_EQ(keys(reopened.get(), kApp), std::vector<std::string>{"pending in parent"});
}

}  // namespace
