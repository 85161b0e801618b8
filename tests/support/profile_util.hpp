// Small helpers over the profile calls for tests: an owning handle, typed
// reads and writes, the key list as a vector (and the file helpers).
#pragma once

#include "platform/platform.hpp"
#include "support/files.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vx::test {

using platform::HINI;
using platform::ULONG;

// A profile opened by PrfOpenProfile, closed when the object dies.
class Ini {
 public:
  explicit Ini(const std::string& name) : h_(platform::PrfOpenProfile(1, name.c_str())) {}
  ~Ini() {
    if (h_ != platform::kNoProfile) platform::PrfCloseProfile(h_);
  }
  Ini(const Ini&) = delete;
  Ini& operator=(const Ini&) = delete;
  HINI get() const { return h_; }
  bool is_open() const { return h_ != platform::kNoProfile; }
  bool close() {
    const bool ok = platform::PrfCloseProfile(h_) != 0;
    h_ = platform::kNoProfile;
    return ok;
  }

 private:
  HINI h_;
};

inline bool put(HINI ini, const std::string& app, const std::string& key,
                const std::string& value) {
  return platform::PrfWriteProfileData(ini, app.c_str(), key.c_str(), value.data(),
                                       static_cast<ULONG>(value.size())) != 0;
}

inline bool erase(HINI ini, const std::string& app, const std::string& key) {
  return platform::PrfWriteProfileData(ini, app.c_str(), key.c_str(), nullptr, 0) != 0;
}

inline std::optional<std::string> get(HINI ini, const std::string& app, const std::string& key) {
  std::string buffer(1 << 16, '\0');
  ULONG length = static_cast<ULONG>(buffer.size());
  if (!platform::PrfQueryProfileData(ini, app.c_str(), key.c_str(), buffer.data(), &length)) {
    return std::nullopt;
  }
  buffer.resize(length);
  return buffer;
}

// Reads the key list as the catalogue does: 512 bytes, 512 more while the
// profile reports that the list did not fit.
inline std::vector<std::string> keys(HINI ini, const std::string& app) {
  std::vector<char> buffer(512);
  for (;;) {
    platform::PrfQueryProfileString(ini, app.c_str(), nullptr, nullptr, buffer.data(),
                                    static_cast<ULONG>(buffer.size()));
    if ((platform::WinGetLastError(1) & 0xFFFF) != platform::PMERR_BUFFER_TOO_SMALL) break;
    buffer.resize(buffer.size() + 512);
  }
  std::vector<std::string> names;
  for (std::size_t at = 0; at < buffer.size() && buffer[at] != '\0';) {
    const std::size_t n = ::strnlen(buffer.data() + at, buffer.size() - at);
    if (at + n == buffer.size()) break;  // never reached: names are never cut
    names.emplace_back(buffer.data() + at, n);
    at += n + 1;
  }
  return names;
}

}  // namespace vx::test
