// A TestEnv for catalogue tests: installs fonts in "PM_Fonts" of the user
// profile, reads the cache profile back, and releases the catalogue after
// every test.
#pragma once

#include "vx.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/state.hpp"
#include "platform/platform.hpp"
#include "support/files.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace vx::test {

// The cache key of face `index` of `path`; fails the test when the key
// would not fit.
inline std::string key_of(const std::string& path, long index) {
  char key[vx::catalogue::kKeySize];
  EXPECT_TRUE(vx::catalogue::format_cache_key(path.c_str(), index, key));
  return key;
}

// One catalogue entry as the tests compare it.
struct CatalogueFace {
  std::string file;
  std::uint32_t index;
  std::string family;
  std::string style;
  bool operator==(const CatalogueFace&) const = default;
};

inline void PrintTo(const CatalogueFace& f, std::ostream* os) {
  *os << "{" << f.file << " #" << f.index << " '" << f.family << "' '" << f.style << "'}";
}

inline std::vector<CatalogueFace> catalogue_faces() {
  std::vector<CatalogueFace> out;
  for (const auto* e = vx::catalogue::current().first_entry; e != nullptr; e = e->next)
    out.push_back({e->file, e->index, e->family, e->style});
  return out;
}

// Changes the working directory for its lifetime.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedCwd() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::filesystem::path old_;
};

class CatalogueTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FcFini();
    vx::platform::clock_set_for_testing(nullptr);
  }

  // Lists `value` under `key` in "PM_Fonts", as a string with its NUL.
  static void install(const std::string& key, const std::string& value) {
    ASSERT_TRUE(vx::platform::PrfWriteProfileData(
        vx::platform::HINI_USERPROFILE, "PM_Fonts", key.c_str(), value.c_str(),
        static_cast<vx::platform::ULONG>(value.size() + 1)));
  }

  // A copy of a fixture in the test's directory.
  std::string copy_fixture(const std::string& name, const std::string& as) const {
    const std::string to = env_.dir().str(as);
    std::filesystem::copy_file(fixture(name), to,
                               std::filesystem::copy_options::overwrite_existing);
    return to;
  }

  std::string cache_file() const { return env_.home() + "/fccache.ini"; }

  // Runs f(handle) on the cache profile in HOME.
  template <class F>
  void with_cache(F&& f) const {
    const auto ini = vx::platform::PrfOpenProfile(1, cache_file().c_str());
    ASSERT_NE(ini, vx::platform::kNoProfile);
    f(ini);
    vx::platform::PrfCloseProfile(ini);
  }

  // The stored value under `key` in the cache application of `ini`.
  static std::optional<std::vector<std::uint8_t>> stored(vx::platform::HINI ini,
                                                         const std::string& key) {
    std::vector<std::uint8_t> data(4096);
    vx::platform::ULONG length = static_cast<vx::platform::ULONG>(data.size());
    if (!vx::platform::PrfQueryProfileData(ini, vx::catalogue::kCacheApp, key.c_str(), data.data(),
                                           &length))
      return std::nullopt;
    data.resize(length);
    return data;
  }

  static std::vector<std::string> keys_of(vx::platform::HINI ini, const char* app) {
    std::vector<std::string> out;
    vx::catalogue::profile_list_keys(ini, app).for_each(
        [&](const char* k) { out.emplace_back(k); });
    return out;
  }

  TestEnv env_;
};

}  // namespace vx::test
