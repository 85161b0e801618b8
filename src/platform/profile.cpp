// The profile services as OS/2 shapes them: the Prf* calls, the batches and
// read scopes, over the handle table (profile_table) and the handles
// (profile_handle). Each call checks its arguments, resolves the handle,
// does one thing and leaves its outcome for WinGetLastError.
#include "vx.hpp"

#include "platform/last_error.hpp"
#include "platform/platform.hpp"
#include "platform/profile_access.hpp"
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
R fail(ProfileFailure why, R result) noexcept {
  set_last_error(error_of(why));
  return result;
}

template <class R>
R succeed(R result) noexcept {
  set_last_error(NO_ERROR);
  return result;
}

// Runs a profile call; an allocation failure becomes its failure result.
template <class R, class F>
R profile_call(R on_failure, F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    set_last_error(error_of(ProfileFailure::kNoMemory));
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
  return fail(ProfileFailure::kTooSmall, static_cast<ULONG>(out));
}

}  // namespace

std::uint64_t profile_key_list_queries() noexcept { return Profile::g_key_list_queries; }

HINI PrfOpenProfile(HAB, const char* name) noexcept {
  const ProfileResult<HINI> opened = profile_open(name);
  return opened ? succeed(*opened) : fail(opened.failure(), kNoProfile);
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
  const ProfileFailure why = profile_close(ini);
  return why == ProfileFailure::kNone ? succeed(BOOL{1}) : fail(why, BOOL{0});
}

ULONG PrfQueryProfileString(HINI ini, const char* app, const char* key, const char* fallback,
                            void* buffer, ULONG buffer_size) noexcept {
  if (!valid_name(app) || buffer == nullptr || (key != nullptr && key[0] == '\0'))
    return fail(ProfileFailure::kInvalidArgument, ULONG{0});
  auto* out = static_cast<char*>(buffer);
  if (key == nullptr) {
    const ProfileResult<std::string_view> names = profile_key_names(ini, app);
    if (!names) return fail(names.failure(), ULONG{0});
    return copy_key_list(*names, out, buffer_size);
  }
  std::string scratch;
  const ProfileResult<std::string_view> value = profile_lookup(ini, app, key, scratch);
  if (value) {
    // As a string the value ends at its first NUL.
    const std::size_t n = ::strnlen(value->data(), value->size());
    return succeed(copy_text(value->data(), n, out, buffer_size));
  }
  if (value.failure() != ProfileFailure::kNotFound) return fail(value.failure(), ULONG{0});
  if (fallback != nullptr)
    return succeed(copy_text(fallback, std::strlen(fallback), out, buffer_size));
  copy_text("", 0, out, buffer_size);
  return fail(ProfileFailure::kNotFound, ULONG{0});
}

BOOL PrfQueryProfileData(HINI ini, const char* app, const char* key, void* buffer,
                         ULONG* length) noexcept {
  if (length == nullptr) return fail(ProfileFailure::kInvalidArgument, BOOL{0});
  const ULONG room = *length;
  *length = 0;
  if (!valid_name(app) || !valid_name(key) || (buffer == nullptr && room > 0))
    return fail(ProfileFailure::kInvalidArgument, BOOL{0});
  std::string scratch;
  const ProfileResult<std::string_view> value = profile_lookup(ini, app, key, scratch);
  if (!value) return fail(value.failure(), BOOL{0});
  // A value that does not fit is not cut: a cut one would pass as whole.
  if (value->size() > room) return fail(ProfileFailure::kTooSmall, BOOL{0});
  if (!value->empty()) std::memcpy(buffer, value->data(), value->size());
  *length = static_cast<ULONG>(value->size());
  return succeed(BOOL{1});
}

BOOL PrfWriteProfileData(HINI ini, const char* app, const char* key, const void* data,
                         ULONG length) noexcept {
  if (data == nullptr && length > 0) return fail(ProfileFailure::kInvalidArgument, BOOL{0});
  const std::string_view value(static_cast<const char*>(data), data != nullptr ? length : 0);
  const ProfileFailure why = profile_write(ini, app, key, data != nullptr ? &value : nullptr);
  return why == ProfileFailure::kNone ? succeed(BOOL{1}) : fail(why, BOOL{0});
}

bool profile_read_entries(HINI ini, const char* app, ProfileEntries& out) noexcept {
  const bool read = profile_call(false, [&] {
    out.bytes.clear();
    out.rows.clear();
    if (!valid_name(app)) return fail(ProfileFailure::kInvalidArgument, false);
    const Target t = resolve(ini);
    if (!t.valid) return fail(ProfileFailure::kInvalidHandle, false);
    if (t.unavailable) return fail(user_profile_failure(), false);
    std::vector<ProfileStore::Row> rows;
    out.bytes.reserve(kEntriesFirstBytes);
    if (!t.profile->read_entries(app, out.bytes, rows))
      return fail(ProfileFailure::kUnusable, false);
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
  // A commit that succeeds leaves the last error as it was.
  const ProfileFailure why = profile_batch_commit(ini);
  return why == ProfileFailure::kNone || fail(why, false);
}

void profiles_release_memory(bool close_user_profile) noexcept {
  release_profile_memory(close_user_profile);
}

ULONG user_profile_state() noexcept { return error_of(user_profile_failure_now()); }

}  // namespace vx::platform
