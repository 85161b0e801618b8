// The typed profile calls over the handle table (profile_table) and the
// handles (profile_handle): each checks its arguments, resolves the handle,
// does one thing and gives back the failure as a value.
#include "vx.hpp"

#include "platform/profile_access.hpp"

#include "platform/profile_table.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace vx::platform {

namespace {

// Runs a call; an allocation failure becomes kNoMemory.
template <class R, class F>
R guarded(F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return R(ProfileFailure::kNoMemory);
  }
}

// Why a store call on `p` failed; from then on `p` may be treated as a
// profile that fails at open (note_failure), so it must not be used after
// this.
ProfileFailure store_failure(Profile& p) noexcept {
  const ProfileFailure why = p.failure();
  note_failure(p);
  return why == ProfileFailure::kNone ? ProfileFailure::kUnusable : why;
}

bool valid_name(const char* s) noexcept { return s != nullptr && s[0] != '\0'; }

}  // namespace

ProfileResult<HINI> profile_open(const char* name) noexcept {
  return guarded<ProfileResult<HINI>>([&]() -> ProfileResult<HINI> {
    if (!valid_name(name)) return ProfileFailure::kInvalidArgument;
    ProfileFailure why = ProfileFailure::kNone;
    const HINI handle = open_file_profile(profile_file_name(name), why);
    if (handle == kNoProfile) return why;
    return handle;
  });
}

ProfileFailure profile_close(HINI ini) noexcept {
  return guarded<ProfileFailure>([&] {
    const std::unique_ptr<Profile> profile = take_file_profile(ini);
    if (profile == nullptr) return ProfileFailure::kInvalidHandle;
    // The handle is gone either way; a batch that cannot be committed is
    // reported here.
    return profile->flush() ? ProfileFailure::kNone : store_failure(*profile);
  });
}

ProfileResult<std::string_view> profile_key_names(HINI ini, const char* app) noexcept {
  using R = ProfileResult<std::string_view>;
  return guarded<R>([&]() -> R {
    if (!valid_name(app)) return ProfileFailure::kInvalidArgument;
    const Target t = resolve(ini);
    if (!t.valid) return ProfileFailure::kInvalidHandle;
    // The user profile that cannot be opened holds no keys.
    if (t.unavailable) return std::string_view();
    const std::string* names = t.profile->key_list(app);
    if (names == nullptr) return store_failure(*t.profile);
    return std::string_view(*names);
  });
}

ProfileResult<ProfileKeys> profile_keys(HINI ini, const char* app) noexcept {
  using R = ProfileResult<ProfileKeys>;
  return guarded<R>([&]() -> R {
    const ProfileResult<std::string_view> names = profile_key_names(ini, app);
    if (!names) return names.failure();
    return ProfileKeys(std::string(*names));
  });
}

ProfileResult<std::string_view> profile_lookup(HINI ini, const char* app, const char* key,
                                               std::string& scratch) noexcept {
  using R = ProfileResult<std::string_view>;
  return guarded<R>([&]() -> R {
    if (!valid_name(app) || !valid_name(key)) return ProfileFailure::kInvalidArgument;
    const Target t = resolve(ini);
    if (!t.valid) return ProfileFailure::kInvalidHandle;
    if (t.unavailable) return ProfileFailure::kNotFound;
    std::string_view value;
    switch (t.profile->read(app, key, scratch, value)) {
      case Lookup::kFound: return value;
      case Lookup::kAbsent: return ProfileFailure::kNotFound;
      case Lookup::kFailed: break;
    }
    return store_failure(*t.profile);
  });
}

ProfileResult<std::string> profile_value(HINI ini, const char* app, const char* key) noexcept {
  using R = ProfileResult<std::string>;
  return guarded<R>([&]() -> R {
    std::string scratch;
    const ProfileResult<std::string_view> value = profile_lookup(ini, app, key, scratch);
    if (!value) return value.failure();
    return std::string(*value);
  });
}

ProfileFailure profile_write(HINI ini, const char* app, const char* key,
                             const std::string_view* value) noexcept {
  return guarded<ProfileFailure>([&] {
    if (!valid_name(app) || !valid_name(key)) return ProfileFailure::kInvalidArgument;
    const Target t = resolve(ini);
    if (!t.valid) return ProfileFailure::kInvalidHandle;
    if (t.unavailable) return user_profile_failure();
    if (t.profile->read_only()) return ProfileFailure::kReadOnly;
    const std::string_view app_name(app);
    const std::string_view key_name(key);
    const std::size_t length = value != nullptr ? value->size() : 0;
    if (app_name.size() + key_name.size() + length > t.profile->max_row())
      return ProfileFailure::kInvalidArgument;
    const bool batched = ini != HINI_USERPROFILE || user_batch_open();
    if (!t.profile->write(app_name, key_name, value, batched)) return store_failure(*t.profile);
    return ProfileFailure::kNone;
  });
}

ProfileFailure profile_batch_commit(HINI ini) noexcept {
  return guarded<ProfileFailure>([&] {
    bool lost = false;
    if (ini == HINI_USERPROFILE && user_batch_end(lost))
      return ProfileFailure::kNone;  // the outer scope commits
    Profile* p = find_open(ini);
    if (p != nullptr && !p->flush()) return store_failure(*p);
    return lost ? ProfileFailure::kUnusable : ProfileFailure::kNone;
  });
}

ProfileFailure user_profile_failure_now() noexcept {
  return guarded<ProfileFailure>([] {
    const Target t = resolve(HINI_USERPROFILE);
    if (t.unavailable) return user_profile_failure();
    return t.profile->read_only() ? ProfileFailure::kReadOnly : ProfileFailure::kNone;
  });
}

}  // namespace vx::platform
