// Profile access for the tool, over the library's own profile services.
#pragma once

#include "platform/platform.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vx::cli {

// The keys of app in ini, in profile order.
std::vector<std::string> profile_keys(platform::HINI ini, const char* app);
// The whole binary value, or nullopt when the key is absent.
std::optional<std::string> profile_value(platform::HINI ini, const char* app, const char* key);

// An open profile: a file profile closed (and committed) on destruction, or
// the user profile, which stays open.
class OpenProfile {
 public:
  // name is a file name, or "@user". A read-only use does not create a
  // missing file: `ok()` is false then.
  OpenProfile(const std::string& name, bool create);
  ~OpenProfile();
  OpenProfile(const OpenProfile&) = delete;
  OpenProfile& operator=(const OpenProfile&) = delete;
  bool ok() const { return ini_ != platform::kNoProfile; }
  platform::HINI handle() const { return ini_; }

 private:
  platform::HINI ini_ = platform::kNoProfile;
};

}  // namespace vx::cli
