#include "vx.hpp"

#include "catalogue/scan.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/family_name.hpp"
#include "catalogue/freetype.hpp"
#include "platform/platform.hpp"

#include <cstring>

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

void append(EntryList& list, FontEntry* entry) noexcept {
  entry->next = nullptr;
  if (list.last != nullptr)
    list.last->next = entry;
  else
    list.first = entry;
  list.last = entry;
}

// Appends the usable faces of one font file; stops at the first entry that
// cannot be allocated.
void scan_file(OpenCache& cache, EntryList& list, const char* path) noexcept {
  // One open of the file serves every face: it is a regular file (nothing
  // else reaches FreeType), its status decides each record's validity, and
  // FreeType reads it through that descriptor.
  platform::FontFile file;
  if (!file.open(path)) return;
  const FT_Long faces = count_file_faces(cache.library(), file);
  for (FT_Long i = 0; i < faces; ++i) {
    Record record{};
    if (!cache.take_record(path, i, file, record)) continue;
    StoredFace face;
    record_decode(record, face);
    FontEntry* const entry = make_font_entry(face.file, face.family, face.style, face.index);
    if (entry == nullptr) return;
    append(list, entry);
  }
}

// Copies the list's entries into blocks allocated one after the other,
// with nothing else allocated in between: made during the scan, they lie
// among FreeType's blocks of each file, and a sweep of the list would wait
// on memory at every step. Then links each entry to the one kAheadStep
// further (sweep_entries). The entries stay where they are when a copy
// cannot be allocated.
void lay_out_in_order(EntryList& list) noexcept {
  FontEntry* first = nullptr;
  FontEntry* last = nullptr;
  bool complete = true;
  for (FontEntry* e = list.first; e != nullptr; e = e->next) {
    FontEntry* const copy = copy_font_entry(*e);
    if (copy == nullptr) {
      complete = false;
      break;
    }
    (last != nullptr ? last->next : first) = copy;
    last = copy;
  }
  // Whichever list is not kept is released; the old one only after every
  // copy is made, so that no copy reuses an old entry's place.
  FontEntry* drop = complete ? list.first : first;
  while (drop != nullptr) {
    FontEntry* const next = drop->next;
    deallocate(drop);
    drop = next;
  }
  if (complete) list = EntryList{first, last};
  link_ahead(list.first);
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
  if (ends_with_ignore_case(path, ".OFM")) {
    path[total - 3] = 'P';
    path[total - 1] = 'B';
  }
  return true;
}

bool scan_installed_fonts(OpenCache& cache, EntryList& list) noexcept {
  list = EntryList{nullptr, nullptr};
  const char drive = boot_drive_letter();
  // The font list and its values come from one read of the table.
  const platform::ProfileReadScope font_list_reads(HINI_USERPROFILE);
  const KeyList keys = profile_list_keys(HINI_USERPROFILE, kInstalledFontsApp);
  if (!keys) return false;
  keys.for_each([&](const char* key) {
    // One byte more than a path holds, to tell a value that fits from one
    // that the query had to cut.
    char value[kPathSize + 1] = "";  // a query that fails leaves it empty
    (void)platform::PrfQueryProfileString(HINI_USERPROFILE, kInstalledFontsApp, key, "", value,
                                          sizeof value);
    value[kPathSize] = 0;
    if (std::strlen(value) > kPathSize - 1) return;
    char path[kPathSize];
    if (!complete_font_path(value, drive, path)) return;
    scan_file(cache, list, path);
  });
  lay_out_in_order(list);
  return true;
}

}  // namespace vx::catalogue
