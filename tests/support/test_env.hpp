// Per-test environment: a fresh temporary directory with HOME, TEMP and
// USER_INI pointing into it, and a fixed LANG. Restores everything after.
// And a watchdog for calls that could block.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace vx::test {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Fails the test (by SIGALRM) instead of hanging it when a call blocks.
class Watchdog {
 public:
  explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
  ~Watchdog() { ::alarm(0); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
};

class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "vx-test-XXXXXX").string();
    if (::mkdtemp(templ.data()) != nullptr) path_ = templ;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str(const std::string& rel = "") const {
    return rel.empty() ? path_.string() : (path_ / rel).string();
  }

 private:
  std::filesystem::path path_;
};

// HOME, TEMP and USER_INI inside one temporary directory; LANG=C.
class TestEnv {
 public:
  TestEnv()
      : home_(dir_.str("home")), temp_(dir_.str("temp")), user_ini_(dir_.str("user.ini")), env_{} {
    std::filesystem::create_directories(home_);
    std::filesystem::create_directories(temp_);
    env_.emplace_back(std::make_unique<ScopedEnv>("HOME", home_.c_str()));
    env_.emplace_back(std::make_unique<ScopedEnv>("TEMP", temp_.c_str()));
    env_.emplace_back(std::make_unique<ScopedEnv>("USER_INI", user_ini_.c_str()));
    env_.emplace_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", nullptr));
    env_.emplace_back(std::make_unique<ScopedEnv>("LANG", "C"));
  }
  const TempDir& dir() const { return dir_; }
  const std::string& home() const { return home_; }
  const std::string& temp() const { return temp_; }
  const std::string& user_ini() const { return user_ini_; }

 private:
  TempDir dir_;
  std::string home_, temp_, user_ini_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

}  // namespace vx::test
