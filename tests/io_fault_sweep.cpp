// A failure at every I/O site. This executable registers a VFS of its own as
// SQLite's default and replaces the platform's system calls
// (support/io_faults.hpp); each test runs one operation with the k-th I/O
// call failing, for k = 0, 1, ... until a run meets no failure, and after
// each run checks: the call returned; the catalogue is right (the cache is
// only a cache); the user profile's font list is the one before or the one
// after, never a part; every cache record is one a fresh read would write;
// no empty profile file is left where there was none; the tool names the
// true cause; and a run without the fault then completes everything.
#include "vx.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/scan.hpp"
#include "commands/commands.hpp"
#include "platform/platform.hpp"
#include "support/catalogue_env.hpp"
#include "support/io_faults.hpp"
#include "support/profile_util.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vx::platform::HINI_USERPROFILE;
using vx::test::CatalogueFace;
using vx::test::Fault;
using vx::test::IoFaults;
using vx::test::Site;
using Records = std::map<std::string, std::string>;  // cache key -> record bytes

constexpr const char* kFonts[] = {"family-helvetica-regular.ttf", "collection-3.ttc",
                                  "names-lang.ttf"};
constexpr Fault kFaults[] = {Fault::kFull, Fault::kQuota, Fault::kIo, Fault::kDenied,
                             Fault::kInterrupted};

// Runs `run` with the k-th I/O call failing, then `check` (unarmed) with the
// site that failed, for k = 0, 1, ... until a run meets no failure.
template <class Run, class Check>
void for_each_io_failure(IoFaults& io, Fault fault, Run&& run, Check&& check) {
  for (long k = 0; k < 20000; ++k) {
    SCOPED_TRACE(std::string(vx::test::fault_name(fault)) + " at I/O call " + std::to_string(k));
    io.arm(k, fault);
    run();
    const Site fired = io.fired();
    io.disarm();
    check(fired);
    if (::testing::Test::HasFatalFailure()) return;
    if (fired == Site::kNone) {
      std::printf("  %s: %ld I/O sites\n", vx::test::fault_name(fault), k);
      return;
    }
  }
  ADD_FAILURE() << "never ran without a failure";
}

// The records of the cache application in the profile `name` (a file, or
// "" for the user profile), read through the library.
Records records_in(const std::string& name) {
  Records out;
  const vx::platform::HINI ini =
      name.empty() ? HINI_USERPROFILE : vx::platform::PrfOpenProfile(1, name.c_str());
  if (ini == vx::platform::kNoProfile) {
    ADD_FAILURE() << "cannot open " << name << " (error " << vx::platform::WinGetLastError(1)
                  << ")";
    return out;
  }
  for (const std::string& key : vx::test::keys(ini, vx::catalogue::kCacheApp))
    out[key] = vx::test::get(ini, vx::catalogue::kCacheApp, key).value_or("");
  if (!name.empty()) vx::platform::PrfCloseProfile(ini);
  return out;
}

std::vector<std::string> font_list() {
  return vx::test::keys(HINI_USERPROFILE, vx::catalogue::kInstalledFontsApp);
}

class IoFaultSweep : public vx::test::CatalogueTest {
 protected:
  void SetUp() override {
    cwd_dir_ = env_.dir().str("cwd");
    fs::create_directories(cwd_dir_);
    cwd_.emplace(cwd_dir_);
    // Copies: other tests link the fixtures, which changes their status.
    for (const char* f : kFonts) install(f, copy_fixture(f, f));
    // The reference: what a build without faults lists and stores.
    ASSERT_EQ(FcInit(), FcTrue);
    faces_ = vx::test::catalogue_faces();
    FcFini();
    reference_ = records_in(cache_file());
    ASSERT_EQ(reference_.size(), faces_.size());
  }

  // The places where a build looks for its cache.
  std::vector<std::string> candidates() const {
    return {cache_file(), env_.temp() + "/fccache.ini", cwd_dir_ + "/fccache.ini"};
  }

  void remove_caches() const {
    for (const std::string& c : candidates())
      for (const char* suffix : {"", "-journal"}) fs::remove(c + suffix);
  }

  // Every cache that exists holds no empty file and only reference records.
  void expect_caches_sound() const {
    for (const std::string& c : candidates()) {
      std::error_code ec;
      if (!fs::is_regular_file(c, ec)) continue;
      EXPECT_GT(fs::file_size(c), 0u) << "an empty profile file is left at " << c;
      for (const auto& [key, record] : records_in(c)) {
        const auto it = reference_.find(key);
        EXPECT_TRUE(it != reference_.end() && it->second == record) << "record " << key;
      }
    }
  }

  void expect_catalogue_right() const { EXPECT_EQ(vx::test::catalogue_faces(), faces_); }

  std::string cwd_dir_;
  std::optional<vx::test::ScopedCwd> cwd_;
  std::vector<CatalogueFace> faces_;
  Records reference_;
  IoFaults io_;
};

TEST_F(IoFaultSweep, ColdBuildWithTheCacheInHome) {
  for (const Fault fault : kFaults) {
    for_each_io_failure(
        io_, fault,
        [&] {
          remove_caches();
          (void)FcInit();
        },
        [&](Site) {
          expect_catalogue_right();
          FcFini();
          expect_caches_sound();
          // Without the fault the next build completes the cache in HOME.
          ASSERT_EQ(FcInit(), FcTrue);
          expect_catalogue_right();
          FcFini();
          EXPECT_EQ(records_in(cache_file()), reference_);
        });
  }
}

TEST_F(IoFaultSweep, ColdBuildWithTheRecordsInTheUserProfile) {
  remove_caches();
  for (const std::string& c : candidates()) fs::create_directories(c);  // none opens
  const std::vector<std::string> fonts = font_list();
  ASSERT_TRUE(vx::catalogue::cache_drop_records());
  for (const Fault fault : kFaults) {
    for_each_io_failure(
        io_, fault, [&] { (void)FcInit(); },
        [&](Site) {
          expect_catalogue_right();
          FcFini();
          EXPECT_EQ(font_list(), fonts);
          for (const auto& [key, record] : records_in("")) {
            const auto it = reference_.find(key);
            EXPECT_TRUE(it != reference_.end() && it->second == record) << "record " << key;
          }
          ASSERT_EQ(FcInit(), FcTrue);
          expect_catalogue_right();
          FcFini();
          EXPECT_EQ(records_in(""), reference_);
          ASSERT_TRUE(vx::catalogue::cache_drop_records());  // cold again
        });
  }
}

TEST_F(IoFaultSweep, WarmBuild) {
  for (const Fault fault : kFaults) {
    for_each_io_failure(
        io_, fault, [&] { (void)FcInit(); },
        [&](Site) {
          expect_catalogue_right();
          FcFini();
          expect_caches_sound();
          EXPECT_EQ(records_in(cache_file()), reference_);
        });
  }
}

// ---- The batch rule -----------------------------------------------------------

// A batch is one commit, whatever its size (here more than 4 MiB). When its
// commit is reported as failed, none of it is in the file, nor gets there with
// a later commit or close; when it is reported done, all of it is. The commit
// fails at a few of its I/O calls, its first and last ones among them.
TEST_F(IoFaultSweep, BatchIsOneCommitAndOneReportedAsFailedIsNeverApplied) {
  constexpr int kValues = 80;
  const std::string value(64 << 10, 'v');
  const auto key = [](int i) { return "k" + std::to_string(i); };
  std::vector<std::string> all;
  for (int i = 0; i < kValues; ++i) all.push_back(key(i));
  for (const bool user_profile : {true, false}) {
    const std::string file = env_.dir().str(user_profile ? "batch-user.ini" : "batch-file.ini");
    vx::test::ScopedEnv user("USER_INI", file.c_str());
    // Runs the batch with the k-th I/O call of its commit failing; whether
    // the commit said it was done.
    const auto run = [&](long k) {
      vx::platform::profiles_release_memory(true);
      fs::remove(file);
      vx::test::Ini ini(file);
      const vx::platform::HINI h = user_profile ? HINI_USERPROFILE : ini.get();
      EXPECT_TRUE(vx::test::put(h, "other", "before", "x"));
      if (!user_profile) {
        EXPECT_TRUE(ini.close()) << "the file's first commit";
      }
      vx::test::Ini again(user_profile ? "" : file);
      const vx::platform::HINI w = user_profile ? HINI_USERPROFILE : again.get();
      bool done = false;
      {
        vx::platform::ProfileBatch batch(w);
        for (const std::string& k_name : all) EXPECT_TRUE(vx::test::put(w, "batch", k_name, value));
        io_.arm(k, Fault::kIo);
        done = user_profile ? batch.commit() : again.close();
        io_.disarm();
      }
      // A later write and commit through the same profile.
      if (user_profile) {
        EXPECT_TRUE(vx::test::put(HINI_USERPROFILE, "other", "after", "x"));
      }
      return done;
    };
    const auto check = [&](bool done) {
      vx::platform::profiles_release_memory(true);
      vx::test::Ini ini(user_profile ? "" : file);
      const vx::platform::HINI h = user_profile ? HINI_USERPROFILE : ini.get();
      EXPECT_EQ(vx::test::keys(h, "batch"), done ? all : std::vector<std::string>{});
      if (user_profile) {
        EXPECT_EQ(vx::test::get(HINI_USERPROFILE, "other", "after"), "x");
      }
    };
    io_.arm(1L << 40, Fault::kIo);  // never fires: counts the commit's calls
    {
      const bool done = run(1L << 40);
      ASSERT_TRUE(done);
    }
    const long calls = io_.calls();
    io_.disarm();
    ASSERT_GT(calls, 100) << "a commit of more than 4 MiB";
    for (const long k : {0L, 1L, calls / 4, calls / 2, calls - 3, calls - 2, calls - 1}) {
      SCOPED_TRACE(std::string(user_profile ? "user profile" : "file profile") +
                   ", I/O error at call " + std::to_string(k) + " of " + std::to_string(calls));
      const bool done = run(k);
      EXPECT_NE(io_.fired(), Site::kNone);
      EXPECT_FALSE(done);
      check(done);
    }
  }
}

// A full integrity check that could not run (a page it could not read) does
// not mark the profile damaged: the next write runs the check again and goes
// through.
TEST_F(IoFaultSweep, FullCheckThatCouldNotRunIsTriedAgainByTheNextWrite) {
  for (int i = 0; i < 200; ++i)
    ASSERT_TRUE(vx::test::put(HINI_USERPROFILE, "app", "k" + std::to_string(i), "value"));
  int failures = 0;
  for (long k = 0; k < 20000; ++k) {
    SCOPED_TRACE("I/O error at call " + std::to_string(k));
    vx::platform::profiles_release_memory(true);  // a new connection: its check to come
    (void)vx::platform::user_profile_state();
    io_.arm(k, Fault::kIo);
    const bool written = vx::test::put(HINI_USERPROFILE, "app", "new", std::to_string(k));
    const Site fired = io_.fired();
    io_.disarm();
    if (fired == Site::kNone) {
      EXPECT_TRUE(written);
      break;
    }
    if (!written) ++failures;
    EXPECT_EQ(vx::platform::user_profile_state(), vx::platform::NO_ERROR);
    EXPECT_TRUE(vx::test::put(HINI_USERPROFILE, "app", "new", std::to_string(k)));
    EXPECT_EQ(vx::test::get(HINI_USERPROFILE, "app", "new"), std::to_string(k));
  }
  EXPECT_GT(failures, 0);
}

// ---- The tool ---------------------------------------------------------------

// Runs the tool's command `cmd` with ARGS in this process; its standard
// error comes back in err, its standard output is dropped.
int run_command(int (*cmd)(vx::cli::Args&), const std::vector<std::string>& args,
                std::string& err) {
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = ::dup(1), saved_err = ::dup(2);
  std::FILE* captured = std::tmpfile();
  std::FILE* null = std::fopen("/dev/null", "w");
  ::dup2(::fileno(null), 1);
  ::dup2(::fileno(captured), 2);
  vx::cli::Args a(args);
  const int status = cmd(a);
  FcFini();
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(saved_out, 1);
  ::dup2(saved_err, 2);
  ::close(saved_out);
  ::close(saved_err);
  std::fclose(null);
  std::rewind(captured);
  err.clear();
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, captured)) > 0;)
    err.append(buffer, n);
  std::fclose(captured);
  return status;
}

int run_fonts(const std::vector<std::string>& args, std::string& err) {
  return run_command(vx::cli::cmd_fonts, args, err);
}

const char* site_name(Site site) {
  switch (site) {
    case Site::kNone: return "no call";
    case Site::kOpen: return "SQLite's open";
    case Site::kRead: return "SQLite's read";
    case Site::kWrite: return "SQLite's write";
    case Site::kSync: return "SQLite's sync";
    case Site::kTruncate: return "SQLite's truncate";
    case Site::kSystemOpen: return "the platform's open";
    case Site::kSystemOther: return "the platform's other calls";
  }
  return "";
}

// The words a message must hold when the fault made the command fail.
const char* words_of(Fault fault) {
  switch (fault) {
    case Fault::kFull: return "no space left";
    case Fault::kQuota: return "disk quota exceeded";
    case Fault::kIo: return "input/output error";
    case Fault::kDenied: return "permission denied";
    case Fault::kInterrupted: return "(an interrupted open is made again: no failure)";
  }
  return "";
}

class ToolFaultSweep : public IoFaultSweep {
 protected:
  // Sweeps `vornelix fonts ARGS` over a user profile that starts as
  // `prepare` leaves it, each run in a copy of that file.
  template <class Prepare>
  void sweep(const std::vector<std::string>& args, Prepare&& prepare) {
    const std::string start = env_.dir().str("start.ini");
    {
      vx::test::ScopedEnv user("USER_INI", start.c_str());
      prepare();
      FcFini();
      vx::platform::profiles_release_memory(true);
    }
    // The list after a run without faults.
    std::vector<std::string> before, after;
    {
      const std::string copy = env_.dir().str("clean.ini");
      fs::copy_file(start, copy);
      vx::test::ScopedEnv user("USER_INI", copy.c_str());
      before = font_list();
      std::string err;
      ASSERT_EQ(run_fonts(args, err), 0) << err;
      after = font_list();
      ASSERT_NE(before, after);
    }
    int run = 0;
    for (const Fault fault : kFaults) {
      std::string copy, err;
      int status = 0;
      std::optional<vx::test::ScopedEnv> user;
      for_each_io_failure(
          io_, fault,
          [&] {
            user.reset();
            copy = env_.dir().str("run" + std::to_string(run++) + ".ini");
            fs::copy_file(start, copy);
            user.emplace("USER_INI", copy.c_str());
            status = run_fonts(args, err);
          },
          [&](Site fired) {
            const std::vector<std::string> now = font_list();
            EXPECT_TRUE(now == before || now == after) << "a part of the change was saved";
            if (fault == Fault::kInterrupted) {
              EXPECT_EQ(status, 0) << err;
            }
            if (status == vx::cli::kUsage) {
              EXPECT_NE(err.find("vornelix: "), std::string::npos);
              EXPECT_NE(err.find(words_of(fault)), std::string::npos)
                  << "at " << site_name(fired) << ": " << err;
            } else if (fired == Site::kNone) {
              EXPECT_EQ(now, after);
            }
            // Without the fault, the command completes what is left.
            if (now == before) {
              std::string again;
              EXPECT_EQ(run_fonts(args, again), 0) << again;
              EXPECT_EQ(font_list(), after);
            }
            vx::platform::profiles_release_memory(true);
            fs::remove(copy);
            fs::remove(copy + "-journal");
          });
    }
  }

  std::string font_dir() const {
    const std::string dir = env_.dir().str("fonts");
    if (!fs::exists(dir)) {
      fs::create_directories(dir);
      for (const char* f : kFonts) fs::copy_file(vx::test::fixture(f), dir + "/" + f);
    }
    return dir;
  }
};

TEST_F(ToolFaultSweep, FontsAdd) {
  sweep({"add", font_dir(), "--quiet"},
        [] { install("k-courier", vx::test::fixture("family-courier-regular.ttf")); });
}

TEST_F(ToolFaultSweep, FontsRemove) {
  const std::string dir = font_dir();
  sweep({"remove", dir + "/" + kFonts[1], "--quiet"}, [&] {
    for (const char* f : kFonts) install(std::string("k-") + f, dir + "/" + f);
  });
}

TEST_F(ToolFaultSweep, FontsPrune) {
  const std::string dir = font_dir();
  sweep({"prune", "--quiet"}, [&] {
    for (const char* f : kFonts) install(std::string("k-") + f, dir + "/" + f);
    install("gone", dir + "/gone.ttf");
  });
}

// `vornelix cache --rebuild` drops the records in one commit, then builds: a
// drop that fails leaves every record and names the cause; a rebuild that
// cannot keep its records says so with the cause; one that succeeds leaves
// the reference records.
TEST_F(ToolFaultSweep, CacheRebuild) {
  const std::string saved = env_.dir().str("saved-cache.ini");
  fs::copy_file(cache_file(), saved);
  for (const Fault fault : kFaults) {
    std::string err;
    int status = 0;
    for_each_io_failure(
        io_, fault,
        [&] {
          remove_caches();
          fs::copy_file(saved, cache_file());
          vx::platform::profiles_release_memory(true);
          status = run_command(vx::cli::cmd_cache, {"--rebuild"}, err);
        },
        [&](Site fired) {
          expect_caches_sound();
          if (fault == Fault::kInterrupted) {
            EXPECT_EQ(status, vx::cli::kFound) << err;
          }
          if (status == vx::cli::kFound) {
            EXPECT_EQ(records_in(vx::catalogue::cache_location().name), reference_) << err;
          } else {
            EXPECT_EQ(status, vx::cli::kUsage);
            EXPECT_NE(err.find(words_of(fault)), std::string::npos)
                << "at " << site_name(fired) << ": " << err;
          }
          // A drop reported as failed was not made, now or by a later commit.
          if (err.find("cannot drop") != std::string::npos) {
            EXPECT_EQ(records_in(cache_file()), reference_);
          }
          vx::platform::profiles_release_memory(true);
        });
  }
}

// ---- The switch of an old WAL profile --------------------------------------

TEST_F(IoFaultSweep, SwitchOfAnOldWalProfile) {
  const std::string start = env_.dir().str("wal.ini");
  {
    vx::test::Ini ini(start);
    ASSERT_TRUE(ini.is_open());
    for (int i = 0; i < 20; ++i)
      ASSERT_TRUE(vx::test::put(ini.get(), "app", "k" + std::to_string(i), std::string(300, 'v')));
  }
  // An earlier version left it in WAL mode, with its last write in the -wal
  // file: a child writes it and dies without closing.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(start.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      ::_exit(1);
    ::_exit(
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                     "INSERT INTO profile_entry(app, key, value) VALUES('app', 'in-wal', x'00')",
                     nullptr, nullptr, nullptr) == SQLITE_OK
            ? 0
            : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(fs::exists(start + "-wal"));
  std::vector<std::string> keys;
  for (int i = 0; i < 20; ++i) keys.push_back("k" + std::to_string(i));
  keys.push_back("in-wal");

  int run = 0;
  for (const Fault fault : kFaults) {
    std::string copy;
    for_each_io_failure(
        io_, fault,
        [&] {
          copy = env_.dir().str("wal" + std::to_string(run++) + ".ini");
          fs::copy_file(start, copy);
          fs::copy_file(start + "-wal", copy + "-wal");
          vx::test::Ini ini(copy);
          (void)ini.is_open();
        },
        [&](Site) {
          vx::test::Ini ini(copy);
          ASSERT_TRUE(ini.is_open());
          EXPECT_EQ(vx::test::keys(ini.get(), "app"), keys);
          EXPECT_EQ(vx::test::get(ini.get(), "app", "k19"), std::string(300, 'v'));
        });
  }
}

// ---- A real full disk ----------------------------------------------------------

// A small tmpfs, filled up: a cold build lists every font and leaves no
// empty file; `fonts add` says the disk is full and saves nothing; with the
// space given back, both complete.
TEST(FullDisk, ColdBuildAndFontsAddOnAFullTmpfs) {
  vx::test::TestEnv env;
  const std::string disk = env.dir().str("disk");
  fs::create_directories(disk);
  if (::mount("vx-full", disk.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                 << "); the root run in CI mounts one";
  struct Unmount {
    std::string dir;
    ~Unmount() { ::umount2(dir.c_str(), MNT_DETACH); }
  } unmount{disk};
  const std::string home = disk + "/home", temp = disk + "/temp", cwd = disk + "/cwd";
  for (const std::string& d : {home, temp, cwd}) fs::create_directories(d);
  vx::test::ScopedEnv h("HOME", home.c_str()), t("TEMP", temp.c_str());
  vx::test::ScopedCwd in(cwd);
  const std::string fonts = env.dir().str("fonts");
  fs::create_directories(fonts);
  for (const char* f : kFonts) fs::copy_file(vx::test::fixture(f), fonts + "/" + f);
  // The user profile lives outside the full disk, with the fonts listed.
  for (const char* f : kFonts)
    ASSERT_TRUE(vx::test::put(HINI_USERPROFILE, "PM_Fonts", f, fonts + "/" + f + '\0'));
  ASSERT_EQ(FcInit(), FcTrue);
  const std::vector<CatalogueFace> faces = vx::test::catalogue_faces();
  FcFini();
  for (const std::string& d : {home, temp, cwd}) fs::remove(d + "/fccache.ini");

  {
    std::FILE* filler = std::fopen((disk + "/filler").c_str(), "w");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    std::fclose(filler);
  }
  ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_EQ(vx::test::catalogue_faces(), faces);
  FcFini();
  for (const std::string& d : {home, temp, cwd}) {
    std::error_code ec;
    EXPECT_FALSE(fs::exists(d + "/fccache.ini") && fs::file_size(d + "/fccache.ini", ec) == 0)
        << "an empty profile file is left in " << d;
  }
  // The user profile on the full disk: nothing is saved, and the tool says why.
  const std::string full_ini = home + "/user.ini";
  {
    vx::test::ScopedEnv user("USER_INI", full_ini.c_str());
    std::string err;
    EXPECT_EQ(run_fonts({"add", fonts, "--quiet"}, err), vx::cli::kUsage);
    EXPECT_NE(err.find("no space left"), std::string::npos) << err;
    vx::platform::profiles_release_memory(true);
  }
  EXPECT_FALSE(fs::exists(full_ini) && fs::file_size(full_ini) == 0);

  fs::remove(disk + "/filler");
  ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_EQ(vx::test::catalogue_faces(), faces);
  FcFini();
  EXPECT_GT(fs::file_size(home + "/fccache.ini"), 0u);
  vx::test::ScopedEnv user("USER_INI", full_ini.c_str());
  std::string err;
  EXPECT_EQ(run_fonts({"add", fonts, "--quiet"}, err), 0) << err;
  EXPECT_EQ(font_list().size(), std::size(kFonts));
  vx::platform::profiles_release_memory(true);
}

}  // namespace
