/*
 * Puts the cache profile's state and failures into words for the command line. Order matters:
 * dropping the records also clears the remembered refusal, so why_lost, asked after the rebuild,
 * does not blame an older one.
 */
#include "facts/cache_state.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/state.hpp"
#include "platform/platform.hpp"
#include "platform/profile_access.hpp"

#include <iterator>

namespace vx::cli {

std::string why_lost(const std::string& write_words) {
  std::string refused;
  const std::string words = platform::profile_error_words(platform::profile_last_refusal(refused));
  // A refusal outranks write_words; one without words falls through to the write failure.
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
  const platform::ProfileResult<platform::ProfileKeys> keys = platform::profile_keys(ini, app);
  // Set on success too, so the caller's earlier value never survives.
  error = platform::error_of(keys.failure());
  if (!keys) return std::nullopt;
  // Counted by walking the list: no keys gives 0, not nullopt.
  return static_cast<int>(std::distance(keys->begin(), keys->end()));
}

}  // namespace

std::optional<int> count_cache_records(const OpenProfile& cache, std::string& words) {
  platform::ULONG error = platform::NO_ERROR;
  const std::optional<int> counted = count_keys(cache.handle(), catalogue::kCacheApp, error);
  // On success words keeps whatever the caller had in it.
  if (!counted) words = platform::profile_error_words(error);
  return counted;
}

std::optional<std::string> drop_cache_records() {
  platform::ProfileFailure dropped = platform::ProfileFailure::kNone;
  // A returned string means failure even when empty, so test the optional, not its text.
  if (!catalogue::cache_drop_records(&dropped))
    return platform::profile_error_words(platform::error_of(dropped));
  (void)platform::WinGetLastError(0);
  std::string ignored;
  (void)platform::profile_last_refusal(ignored);  // from here on, what the rebuild meets
  return std::nullopt;
}

std::string build_commit_words() {
  // Reads the catalogue current at the call, so ask after the build in question.
  return platform::profile_error_words(platform::error_of(catalogue::current().cache_failure));
}

}  // namespace vx::cli
