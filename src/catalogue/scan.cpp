#include "vx.hpp"

#include "catalogue/scan.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/freetype.hpp"
#include "platform/platform.hpp"
#include "select/names.hpp"

#include <cstring>

#include <strings.h>

namespace vx::catalogue {

namespace {

using platform::HINI_USERPROFILE;

char boot_drive_letter() noexcept {
  platform::ULONG drive = 3;  // C, should the query fail
  if (platform::DosQuerySysInfo(platform::QSV_BOOT_DRIVE, platform::QSV_BOOT_DRIVE, &drive,
                                sizeof drive) != platform::NO_ERROR ||
      drive < 1 || drive > 26)
    drive = 3;
  return static_cast<char>('@' + drive);
}

enum class Stored { kValid, kAbsent, kUnusable };

// True when the record names the face it is stored for. The entry takes its
// path from the record, so a record under one key that names another file
// (written by hand, or by someone else) must not make the catalogue open it.
bool describes(const Record& record, const char* path, long index) noexcept {
  FontEntry stored{};
  record_decode(record, stored);
  return std::strcmp(stored.file, path) == 0 && stored.index == static_cast<std::uint32_t>(index);
}

// Looks up the stored record of a face. It is valid while it names this face
// and the identity word and the modification time of its status block equal
// the file's present ones; absent also when stale, of another length or
// naming another face; unusable when the file has no status.
Stored stored_record(const char* key, const char* path, long index, Record& record) noexcept {
  platform::ULONG length = kRecordSize;
  if (!platform::PrfQueryProfileData(g_state.cache_profile, kCacheApp, key, record, &length) ||
      length != kRecordSize || !describes(record, path, index))
    return Stored::kAbsent;
  std::uint8_t now[kStatusSize];
  if (!platform::file_status(path, now)) return Stored::kUnusable;
  const std::uint8_t* stored = record + kRecordStatusOffset;
  const bool same = std::memcmp(stored + platform::kStatusIdentityOffset,
                                now + platform::kStatusIdentityOffset, 4) == 0 &&
                    std::memcmp(stored + platform::kStatusMtimeOffset,
                                now + platform::kStatusMtimeOffset, 8) == 0;
  return same ? Stored::kValid : Stored::kAbsent;
}

void append(FontEntry* entry) noexcept {
  entry->next = nullptr;
  if (g_state.last_entry != nullptr)
    g_state.last_entry->next = entry;
  else
    g_state.first_entry = entry;
  g_state.last_entry = entry;
}

// Appends the usable faces of one font file; stops at the first entry that
// cannot be allocated.
void scan_file(const char* path) noexcept {
  const FT_Long faces = count_faces(g_state.ft_library, path);
  for (FT_Long i = 0; i < faces; ++i) {
    char key[kKeySize];
    const bool has_key = format_cache_key(path, i, key);
    Record record{};
    const Stored stored = has_key ? stored_record(key, path, i, record) : Stored::kAbsent;
    if (stored == Stored::kUnusable) continue;
    if (stored == Stored::kAbsent && !cache_store_face(i, record, path, has_key ? key : nullptr))
      continue;
    void* block = allocate(sizeof(FontEntry));
    if (block == nullptr) return;
    auto* entry = new (block) FontEntry{};
    record_decode(record, *entry);
    entry->style_keys = select::style_keys_of(entry->style);
    append(entry);
  }
}

}  // namespace

bool complete_font_path(const char* value, char boot_drive, char (&path)[kPathSize]) noexcept {
  const std::size_t n = std::strlen(value);
  const bool from_root = value[0] == '\\';
  const std::size_t total = n + (from_root ? 2 : 0);
  if (total > kPathSize - 1) return false;
  std::size_t pos = 0;
  if (from_root) {
    path[pos++] = boot_drive;
    path[pos++] = ':';
  }
  std::memcpy(path + pos, value, n + 1);
  if (total >= 4 && strcasecmp(path + total - 4, ".OFM") == 0) {
    path[total - 3] = 'P';
    path[total - 1] = 'B';
  }
  return true;
}

bool scan_installed_fonts() noexcept {
  g_state.first_entry = nullptr;
  g_state.last_entry = nullptr;
  const char drive = boot_drive_letter();
  const KeyList keys = profile_list_keys(HINI_USERPROFILE, kInstalledFontsApp);
  if (!keys) return false;
  // One lock per few hundred lookups, not per lookup; released before the
  // build's records are committed.
  const platform::ProfileReadScope font_list_reads(HINI_USERPROFILE);
  const platform::ProfileReadScope record_reads(g_state.cache_profile);
  keys.for_each([&](const char* key) {
    // One byte more than a path holds, to tell a value that fits from one
    // that the query had to cut.
    char value[kPathSize + 1];
    (void)platform::PrfQueryProfileString(HINI_USERPROFILE, kInstalledFontsApp, key, "", value,
                                          sizeof value);
    value[kPathSize] = 0;
    if (std::strlen(value) > kPathSize - 1) return;
    char path[kPathSize];
    if (!complete_font_path(value, drive, path)) return;
    scan_file(path);
  });
  return true;
}

}  // namespace vx::catalogue
