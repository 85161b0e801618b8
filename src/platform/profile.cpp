// The profile services as OS/2 shapes them: the Prf* calls, the batches and
// read scopes, over the handle table (profile_table) and the handles
// (profile_handle). Each call checks its arguments, resolves the handle,
// does one thing and leaves its outcome for WinGetLastError.
#include "vx.hpp"

#include "platform/last_error.hpp"
#include "platform/platform.hpp"
#include "platform/profile_table.hpp"
#include "platform/system_calls.hpp"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace vx::platform {

namespace {

template <class R>
R fail(ULONG error, R result) noexcept {
  set_last_error(error);
  return result;
}

template <class R>
R succeed(R result) noexcept {
  set_last_error(NO_ERROR);
  return result;
}

// The error of a failed store call on `p`, which from then on may be treated
// as one that fails at open (note_failure): p must not be used after this.
template <class R>
R fail_store(Profile& p, R result) noexcept {
  const ULONG error = error_of(p.failure());
  note_failure(p);
  return fail(error == NO_ERROR ? kErrorStore : error, result);
}

// Runs a profile call; an allocation failure becomes its failure result.
template <class R, class F>
R profile_call(R on_failure, F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    set_last_error(kErrorNoMemory);
    return on_failure;
  }
}

// The first buffer of profile_read_entries: most applications fit, and the
// growth of a larger one starts from there.
constexpr std::size_t kEntriesFirstBytes = 4095;

bool valid_name(const char* s) noexcept { return s != nullptr && s[0] != '\0'; }

// Copies text cut to the buffer, always terminated; the bytes written.
ULONG copy_text(const char* text, std::size_t n, char* buffer, ULONG size) noexcept {
  if (size == 0) return 0;
  if (n > size - 1) n = size - 1;
  std::memmove(buffer, text, n);  // the default may be the caller's buffer
  buffer[n] = '\0';
  return static_cast<ULONG>(n + 1);
}

// Writes the names that fit whole, then the closing empty name. When the list
// is cut, the rest of the buffer is zeroed, so a reader that walks the names
// finds an empty name after the last whole one (or the end of the buffer),
// never a cut name.
ULONG copy_key_list(std::string_view names, char* buffer, ULONG size) noexcept {
  std::size_t in = 0;
  std::size_t out = 0;
  while (in < names.size()) {
    const std::size_t len = std::strlen(names.data() + in) + 1;
    if (len > size - out) break;
    std::memcpy(buffer + out, names.data() + in, len);
    in += len;
    out += len;
  }
  if (in == names.size() && out < size) {
    buffer[out++] = '\0';
    return succeed(static_cast<ULONG>(out));
  }
  std::memset(buffer + out, 0, size - out);
  return fail(PMERR_BUFFER_TOO_SMALL, static_cast<ULONG>(out));
}

}  // namespace

std::uint64_t profile_key_list_queries() noexcept { return Profile::g_key_list_queries; }

HINI PrfOpenProfile(HAB, const char* name) noexcept {
  return profile_call(kNoProfile, [&] {
    if (!valid_name(name)) return fail(kErrorInvalidArgument, kNoProfile);
    ProfileFailure why = ProfileFailure::kNone;
    const HINI handle = open_file_profile(profile_file_name(name), why);
    return handle == kNoProfile ? fail(error_of(why), kNoProfile) : succeed(handle);
  });
}

ULONG profile_last_refusal(std::string& name) noexcept {
  return profile_call(NO_ERROR, [&] { return take_refusal(name); });
}

ProfileProbe profile_probe(const char* name) noexcept {
  return profile_call(ProfileProbe::kRefused, [&] {
    if (!valid_name(name)) return ProfileProbe::kRefused;
    const std::string path = profile_file_name(name);
    struct stat st {};
    if (system_calls().lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return ProfileProbe::kRefused;
      return may_create(path) ? ProfileProbe::kWouldBeCreated : ProfileProbe::kRefused;
    }
    // It exists, so opening creates nothing; the checks are those of PrfOpenProfile.
    ProfileFailure why = ProfileFailure::kNone;
    if (ProfileStore::open(path, kFileProfileRules, &why) != nullptr) return ProfileProbe::kOpens;
    note_refusal(path, why);
    return ProfileProbe::kRefused;
  });
}

BOOL PrfCloseProfile(HINI ini) noexcept {
  return profile_call(BOOL{0}, [&] {
    const std::unique_ptr<Profile> profile = take_file_profile(ini);
    if (profile == nullptr) return fail(kErrorInvalidHandle, BOOL{0});
    // The handle is gone either way; a batch that cannot be committed is
    // reported here.
    if (!profile->flush()) return fail_store(*profile, BOOL{0});
    return succeed(BOOL{1});
  });
}

ULONG PrfQueryProfileString(HINI ini, const char* app, const char* key, const char* fallback,
                            void* buffer, ULONG buffer_size) noexcept {
  return profile_call(ULONG{0}, [&] {
    if (!valid_name(app) || buffer == nullptr || (key != nullptr && key[0] == '\0')) {
      return fail(kErrorInvalidArgument, ULONG{0});
    }
    auto* out = static_cast<char*>(buffer);
    const Target t = resolve(ini);
    if (!t.valid) return fail(kErrorInvalidHandle, ULONG{0});
    if (key == nullptr) {
      if (t.unavailable) return copy_key_list(std::string_view(), out, buffer_size);
      const std::string* names = t.profile->key_list(app);
      if (names == nullptr) return fail_store(*t.profile, ULONG{0});
      return copy_key_list(*names, out, buffer_size);
    }
    std::string scratch;
    std::string_view value;
    const Lookup found =
        t.unavailable ? Lookup::kAbsent : t.profile->read(app, key, scratch, value);
    if (found == Lookup::kFailed) return fail_store(*t.profile, ULONG{0});
    if (found == Lookup::kFound) {
      // As a string the value ends at its first NUL.
      const std::size_t n = ::strnlen(value.data(), value.size());
      return succeed(copy_text(value.data(), n, out, buffer_size));
    }
    if (fallback != nullptr)
      return succeed(copy_text(fallback, std::strlen(fallback), out, buffer_size));
    copy_text("", 0, out, buffer_size);
    return fail(kErrorNotFound, ULONG{0});
  });
}

BOOL PrfQueryProfileData(HINI ini, const char* app, const char* key, void* buffer,
                         ULONG* length) noexcept {
  return profile_call(BOOL{0}, [&] {
    if (length == nullptr) return fail(kErrorInvalidArgument, BOOL{0});
    const ULONG room = *length;
    *length = 0;
    if (!valid_name(app) || !valid_name(key) || (buffer == nullptr && room > 0)) {
      return fail(kErrorInvalidArgument, BOOL{0});
    }
    const Target t = resolve(ini);
    if (!t.valid) return fail(kErrorInvalidHandle, BOOL{0});
    if (t.unavailable) return fail(kErrorNotFound, BOOL{0});
    std::string scratch;
    std::string_view value;
    const Lookup found = t.profile->read(app, key, scratch, value);
    if (found == Lookup::kFailed) return fail_store(*t.profile, BOOL{0});
    if (found == Lookup::kAbsent) return fail(kErrorNotFound, BOOL{0});
    // A value that does not fit is not cut: a cut one would pass as whole.
    if (value.size() > room) return fail(PMERR_BUFFER_TOO_SMALL, BOOL{0});
    if (!value.empty()) std::memcpy(buffer, value.data(), value.size());
    *length = static_cast<ULONG>(value.size());
    return succeed(BOOL{1});
  });
}

BOOL PrfWriteProfileData(HINI ini, const char* app, const char* key, const void* data,
                         ULONG length) noexcept {
  return profile_call(BOOL{0}, [&] {
    if (!valid_name(app) || !valid_name(key) || (data == nullptr && length > 0)) {
      return fail(kErrorInvalidArgument, BOOL{0});
    }
    const Target t = resolve(ini);
    if (!t.valid) return fail(kErrorInvalidHandle, BOOL{0});
    if (t.unavailable) return fail(user_profile_error(), BOOL{0});
    if (t.profile->read_only()) return fail(kErrorReadOnly, BOOL{0});
    const std::string_view app_name(app);
    const std::string_view key_name(key);
    if (app_name.size() + key_name.size() + length > t.profile->max_row()) {
      return fail(kErrorInvalidArgument, BOOL{0});
    }
    const std::string_view value(static_cast<const char*>(data), data != nullptr ? length : 0);
    const bool batched = ini != HINI_USERPROFILE || user_batch_open();
    if (!t.profile->write(app_name, key_name, data != nullptr ? &value : nullptr, batched)) {
      return fail_store(*t.profile, BOOL{0});
    }
    return succeed(BOOL{1});
  });
}

bool profile_read_entries(HINI ini, const char* app, ProfileEntries& out) noexcept {
  const bool read = profile_call(false, [&] {
    out.bytes.clear();
    out.rows.clear();
    if (!valid_name(app)) return fail(kErrorInvalidArgument, false);
    const Target t = resolve(ini);
    if (!t.valid) return fail(kErrorInvalidHandle, false);
    if (t.unavailable) return fail(user_profile_error(), false);
    std::vector<ProfileStore::Row> rows;
    out.bytes.reserve(kEntriesFirstBytes);
    if (!t.profile->read_entries(app, out.bytes, rows)) return fail(kErrorStore, false);
    out.rows.reserve(rows.size());
    for (const ProfileStore::Row& r : rows)
      out.rows.push_back({r.key_at, r.key_size, r.value_at, r.value_size});
    return succeed(true);
  });
  if (!read) {
    std::string().swap(out.bytes);
    std::vector<ProfileEntries::Row>().swap(out.rows);
  }
  return read;
}

void profile_reads_begin(HINI ini) noexcept {
  (void)profile_call(false, [&] {
    const Target t = resolve(ini);
    if (t.profile != nullptr) t.profile->begin_reads();
    return true;
  });
}

void profile_reads_end(HINI ini) noexcept {
  if (Profile* p = find_open(ini)) p->end_reads();
}

void profile_batch_begin(HINI ini) noexcept {
  if (ini == HINI_USERPROFILE) user_batch_begin();
}

bool profile_batch_end(HINI ini) noexcept {
  return profile_call(false, [&] {
    bool lost = false;
    if (ini == HINI_USERPROFILE && user_batch_end(lost)) return true;  // the outer scope commits
    Profile* p = find_open(ini);
    if (p != nullptr && !p->flush()) return fail_store(*p, false);
    return lost ? fail(kErrorStore, false) : true;
  });
}

void profiles_release_memory(bool close_user_profile) noexcept {
  release_profile_memory(close_user_profile);
}

ULONG user_profile_state() noexcept {
  return profile_call(kErrorNoMemory, [] {
    const Target t = resolve(HINI_USERPROFILE);
    if (t.unavailable) return user_profile_error();
    return t.profile->read_only() ? kErrorReadOnly : NO_ERROR;
  });
}

}  // namespace vx::platform
