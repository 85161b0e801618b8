// Running a test body as an unprivileged user, and making files that belong
// to someone else. Root passes permission checks that stop every other user,
// so tests of read-only places run their body, as root, in a forked child
// that has dropped to the unprivileged "nobody" ids; files "planted by
// another user" are made by root for such a child.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vx::test {

constexpr uid_t kNobody = 65534;

inline bool is_root() { return ::geteuid() == 0; }

// True when the nobody ids may reach what a test body reads of the tree: the
// fixtures and the tool it runs. A tree checked out in a private directory
// (a 0700 temporary one, say) is out of their reach.
inline bool tree_reachable() {
#ifdef VX_FIXTURES
  if (::access(VX_FIXTURES, R_OK | X_OK) != 0) return false;
#endif
#ifdef VX_TOOL
  if (::access(VX_TOOL, X_OK) != 0) return false;
#endif
  return true;
}

// Runs body as an unprivileged user: here when this process is one, else in a
// child under the nobody ids, whose test failures fail the calling test. The
// child sees only what nobody may see: copy fixtures to a world-readable
// place first (world_readable_dir). As root in a tree that nobody may reach,
// the test skips: the unprivileged pass of the suite runs it.
inline void as_unprivileged(const std::function<void()>& body) {
  if (!is_root()) {
    body();
    return;
  }
  std::fflush(stdout);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      ::_exit(3);
    if (!tree_reachable()) ::_exit(4);
    ::setenv("TMPDIR", "/tmp", 1);
    body();
    std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged run ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == 4)
    GTEST_SKIP() << "the nobody ids cannot reach the source or build tree (a private "
                    "directory); the suite's unprivileged pass runs this test";
  EXPECT_NE(WEXITSTATUS(status), 3) << "cannot drop to the nobody ids";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged run failed (its messages are above)";
}

// A fresh directory that every user may enter and read, and (sticky, as
// /tmp) write. Removed with its contents when the object dies.
class SharedDir {
 public:
  SharedDir() {
    std::string templ = "/tmp/vx-shared-XXXXXX";
    if (::mkdtemp(templ.data()) != nullptr) path_ = templ;
    ::chmod(path_.c_str(), 01777);
  }
  ~SharedDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  SharedDir(const SharedDir&) = delete;
  SharedDir& operator=(const SharedDir&) = delete;
  std::string str(const std::string& rel = "") const {
    return rel.empty() ? path_.string() : (path_ / rel).string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace vx::test
