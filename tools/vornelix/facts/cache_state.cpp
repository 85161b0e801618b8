#include "facts/cache_state.hpp"

#include "catalogue/cache_profile.hpp"
#include "platform/platform.hpp"

#include <cstring>

namespace vx::cli {

std::string why_lost(const std::string& write_words) {
  std::string refused;
  const std::string words = platform::profile_error_words(platform::profile_last_refusal(refused));
  if (!words.empty())
    return refused + " could not be opened (" + words +
           "); run 'vornelix cache --rebuild' again when it can";
  if (!write_words.empty()) return "the writes failed: " + write_words;
  return "the writes failed";
}

namespace {

// The number of keys of app in ini; nullopt when the profile cannot be read
// (`error` tells why), which is not a profile without keys.
std::optional<int> count_keys(platform::HINI ini, const char* app, platform::ULONG& error) {
  std::string buffer(4096, '\0');
  for (;;) {
    const platform::ULONG n = platform::PrfQueryProfileString(
        ini, app, nullptr, nullptr, buffer.data(), static_cast<platform::ULONG>(buffer.size()));
    error = platform::WinGetLastError(0);
    if ((error & 0xFFFF) == platform::PMERR_BUFFER_TOO_SMALL && buffer.size() < (1u << 30)) {
      buffer.assign(buffer.size() * 4, '\0');
      continue;
    }
    if (error != platform::NO_ERROR) return std::nullopt;
    int keys = 0;
    for (platform::ULONG at = 0; at < n && buffer[at] != '\0'; at += std::strlen(&buffer[at]) + 1)
      ++keys;
    return keys;
  }
}

}  // namespace

std::optional<int> count_cache_records(const OpenProfile& cache, std::string& words) {
  platform::ULONG error = platform::NO_ERROR;
  const std::optional<int> counted = count_keys(cache.handle(), catalogue::kCacheApp, error);
  if (!counted) words = platform::profile_error_words(error);
  return counted;
}

std::optional<std::string> drop_cache_records() {
  if (!catalogue::cache_drop_records()) return last_profile_error_words();
  (void)platform::WinGetLastError(0);
  std::string ignored;
  (void)platform::profile_last_refusal(ignored);
  return std::nullopt;
}

std::string last_profile_error_words() {
  return platform::profile_error_words(platform::WinGetLastError(0));
}

}  // namespace vx::cli
