#include "vx.hpp"

#include "catalogue/scan.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/family_name.hpp"
#include "catalogue/freetype.hpp"
#include "platform/platform.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace vx::catalogue {

namespace {

using platform::HINI_USERPROFILE;

enum class Stored { kValid, kAbsent, kUnusable };

void append(EntryList& list, FontEntry* entry) noexcept {
  entry->next = nullptr;
  if (list.last != nullptr)
    list.last->next = entry;
  else
    list.first = entry;
  list.last = entry;
}

// A text field of a stored record: up to its first NUL, at most the field
// less its last byte (which a record need not hold as zero).
std::string_view record_text(const std::uint8_t* at, std::size_t field) noexcept {
  const auto* text = reinterpret_cast<const char*>(at);
  return {text, ::strnlen(text, field - 1)};
}

// Appends the usable faces of one font file; stops at the first entry that
// cannot be allocated.
void scan_file(OpenCache& cache, EntryList& list, EntryBlocks& blocks, const char* path) noexcept {
  // One open of the file serves every face: it is a regular file (nothing
  // else reaches FreeType), its status decides each record's validity, and
  // FreeType reads it through that descriptor.
  platform::FontFile file;
  if (!file.open(path)) return;
  const FT_Long faces = count_file_faces(cache.library(), file);
  for (FT_Long i = 0; i < faces; ++i) {
    Record buffer;
    const std::uint8_t* const record = cache.take_record(path, i, file, buffer);
    if (record == nullptr) continue;
    // The entry is made straight from the record's fields.
    FontEntry* const entry = blocks.make(record_text(record + kRecordFileOffset, kPathSize),
                                         record_text(record + kRecordFamilyOffset, kNameSize),
                                         record_text(record + kRecordStyleOffset, kNameSize),
                                         load_le32(record + kRecordIndexOffset));
    if (entry == nullptr) return;
    append(list, entry);
    cache.kept();
  }
}

}  // namespace

char boot_drive_letter() noexcept {
  platform::ULONG drive = 3;  // C, should the query fail
  if (platform::DosQuerySysInfo(platform::QSV_BOOT_DRIVE, platform::QSV_BOOT_DRIVE, &drive,
                                sizeof drive) != platform::NO_ERROR ||
      drive < 1 || drive > 26)
    drive = 3;
  return static_cast<char>('@' + drive);
}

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
  if (ends_with_ignore_case(path, ".OFM")) {
    path[total - 3] = 'P';
    path[total - 1] = 'B';
  }
  return true;
}

bool scan_installed_fonts(OpenCache& cache, EntryList& list, EntryBlocks& blocks) noexcept {
  list = EntryList{nullptr, nullptr};
  const char drive = boot_drive_letter();
  const auto scan_value = [&](const char* value) {
    if (std::strlen(value) > kPathSize - 1) return;
    char path[kPathSize];
    if (!complete_font_path(value, drive, path)) return;
    scan_file(cache, list, blocks, path);
  };
  // The font list and its values come from one read of the table: its keys
  // and values in key order, each value taken as a string (up to its first
  // NUL, cut to the value buffer).
  platform::ProfileEntries fonts;
  if (platform::profile_read_entries(HINI_USERPROFILE, kInstalledFontsApp, fonts)) {
    const KeyList keys = key_list_of(fonts);
    if (!keys) return false;
    std::size_t i = 0;
    keys.for_each([&](const char*) {
      const std::string_view stored = fonts.value(i++);
      char value[kPathSize + 1];
      const std::size_t n = ::strnlen(stored.data(), std::min(stored.size(), kPathSize));
      std::memcpy(value, stored.data(), n);
      value[n] = 0;
      scan_value(value);
    });
  } else {
    // Read through the profile calls: the snapshot of a read scope.
    const platform::ProfileReadScope font_list_reads(HINI_USERPROFILE);
    const KeyList keys = profile_list_keys(HINI_USERPROFILE, kInstalledFontsApp);
    if (!keys) return false;
    std::string scratch;  // a value read from the store, reused
    keys.for_each([&](const char* key) {
      // One byte more than a path holds, to tell a value that fits from one
      // that the query had to cut.
      char value[kPathSize + 1] = "";  // a read that fails leaves it empty
      const platform::ProfileResult<std::string_view> stored =
          platform::profile_lookup(HINI_USERPROFILE, kInstalledFontsApp, key, scratch);
      if (stored) {
        // As a string the value ends at its first NUL.
        const std::size_t n = ::strnlen(stored->data(), std::min(stored->size(), kPathSize));
        std::memcpy(value, stored->data(), n);
        value[n] = 0;
      }
      scan_value(value);
    });
  }
  // The entries lie in list order already (EntryBlocks).
  link_ahead(list.first);
  return true;
}

}  // namespace vx::catalogue
