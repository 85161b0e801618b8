// The profiles of this process: the handle table, the user profile and its
// location, the fork watch, and the files found damaged. Calls are
// serialised by the library's callers, as for the rest of its state.
#pragma once

#include "vx.hpp"

#include "platform/platform.hpp"
#include "platform/profile_handle.hpp"

#include <memory>
#include <string>

namespace vx::platform {

// What a handle names, found at the start of every call.
struct Target {
  Profile* profile = nullptr;
  bool valid = false;        // the handle names a profile
  bool unavailable = false;  // the user profile, which cannot be opened
};

// Leaves the profiles inherited from a parent across fork, first of all.
// Then resolve finds the profile of a handle; for HINI_USERPROFILE, the file
// that the environment names now (opened again when that changed).
[[nodiscard]] Target resolve(HINI handle);
// Why the user profile could not be opened, after resolve said unavailable.
ProfileFailure user_profile_failure() noexcept;
// The open profile of a handle without opening anything (the user profile
// only when it is open); null when there is none.
Profile* find_open(HINI handle) noexcept;

// Profile files opened by name live where other users may write (the cache
// in TEMP or the working directory): only our own are used, and a new one is
// readable by us alone.
inline constexpr OpenRules kFileProfileRules{
    .allow_read_only = false, .own_only = true, .create_mode = 0600};

// Opens the profile file `path` under kFileProfileRules and gives it a
// handle; kNoProfile with the reason in why. A file found damaged earlier in
// this process is refused as kDamaged.
HINI open_file_profile(std::string path, ProfileFailure& why);
// Remembers that the file profile `path` was refused (by an open or a
// probe), and why; take_refusal hands the last one over (its name into path)
// and forgets it: NO_ERROR when there was none since the last take.
void note_refusal(const std::string& path, ProfileFailure why) noexcept;
ULONG take_refusal(std::string& path);
// Takes a file profile out of the table; null for an unknown handle.
std::unique_ptr<Profile> take_file_profile(HINI handle) noexcept;

// The user profile's batches: writes collected while one is open.
void user_batch_begin() noexcept;
// True while an outer batch stays open. `lost`: writes of the batch were
// committed early, when the user profile changed under it, and that failed.
[[nodiscard]] bool user_batch_end(bool& lost) noexcept;
bool user_batch_open() noexcept;

// After a failed write or commit: a profile whose file failed the full check
// is treated from now on as one that fails at open (its file is refused by
// later opens in this process with kErrorDamaged; the user profile becomes
// unavailable).
void note_failure(Profile& profile) noexcept;

// What profiles_release_memory does.
void release_profile_memory(bool close_user_profile) noexcept;

}  // namespace vx::platform
