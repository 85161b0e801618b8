// What the fuzz targets share: a check that stops the run with the failed
// condition, a scratch directory per process, an environment that keeps the
// library away from the user's own profiles, and a reader of input bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace vx::fuzz {

[[noreturn]] inline void check_failed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();  // libFuzzer saves the input as a crash
}

// Like assert, but also in builds with NDEBUG.
#define VX_FUZZ_CHECK(cond) \
  ((cond) ? static_cast<void>(0) : ::vx::fuzz::check_failed(#cond, __FILE__, __LINE__))

namespace detail {
inline std::string& scratch_path() {
  static std::string path;
  return path;
}
inline void remove_scratch() {
  std::error_code ec;
  std::filesystem::remove_all(scratch_path(), ec);
}
}  // namespace detail

// A fresh directory under TMPDIR (else /tmp), made on first use and removed
// when the process exits normally. Parallel fuzzing jobs get one each.
inline const std::string& scratch_dir() {
  std::string& path = detail::scratch_path();
  if (path.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string templ =
        std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/vx-fuzz-XXXXXX";
    VX_FUZZ_CHECK(::mkdtemp(templ.data()) != nullptr);
    path = templ;
    std::atexit(detail::remove_scratch);
  }
  return path;
}

// HOME, TEMP and USER_INI inside the scratch directory (the user profile
// starts empty, the cache profile lands in HOME), no XDG_CONFIG_HOME, LANG=C.
inline void isolate_environment() {
  const std::string& dir = scratch_dir();
  const std::string home = dir + "/home";
  const std::string temp = dir + "/temp";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(temp);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("TEMP", temp.c_str(), 1);
  ::setenv("USER_INI", (dir + "/user.ini").c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("LANG", "C", 1);
}

// Reads an input front to back; past its end every read gives zeros, so any
// input is a whole program.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) noexcept : data_(data), size_(size) {}

  bool done() const noexcept { return pos_ >= size_; }

  std::uint8_t byte() noexcept { return done() ? 0 : data_[pos_++]; }

  std::uint32_t u32() noexcept {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return v;
  }

  std::uint64_t u64() noexcept {
    const std::uint64_t high = u32();
    return high << 32 | u32();
  }

  double f64() noexcept {
    const std::uint64_t bits = u64();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }

  // A length byte, then that many bytes (cut at the end of the input); may
  // hold NULs.
  std::string text() {
    std::size_t n = byte();
    if (n > size_ - pos_) n = size_ - pos_;
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace vx::fuzz
