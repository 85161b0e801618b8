// The cache profile, in this order: the record's fields and their encoding,
// cache keys and key lists; where the cache lives (OpenCache,
// cache_location); whether a stored record may be used, and a fresh one;
// pruning and dropping the records.
#include "vx.hpp"

#include "catalogue/cache_profile.hpp"

#include "catalogue/catalogue.hpp"

#include "catalogue/family_name.hpp"
#include "catalogue/freetype.hpp"
#include "catalogue/other_names.hpp"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace vx::catalogue {

namespace {

using platform::HINI;
using platform::HINI_USERPROFILE;
using platform::kNoProfile;
using platform::ProfileFailure;

constexpr std::size_t kFileOffset = kRecordFileOffset;
constexpr std::size_t kStatusOffset = kRecordStatusOffset;
constexpr std::size_t kFamilyOffset = kRecordFamilyOffset;
constexpr std::size_t kStyleOffset = kRecordStyleOffset;
constexpr std::size_t kIndexOffset = kRecordIndexOffset;
constexpr std::size_t kLinkOffset = 628;
static_assert(kLinkOffset + 4 == kRecordSize);
static_assert(kStatusOffset - kFileOffset == kPathSize);
static_assert(kFamilyOffset - kStatusOffset == kStatusSize);
static_assert(kStyleOffset - kFamilyOffset == kNameSize);
static_assert(kIndexOffset - kStyleOffset == kNameSize);

constexpr std::size_t kKeyListStep = 512;

// Text field bytes: up to the first NUL within the field, the rest zero,
// the last byte always zero.
template <std::size_t N>
void put_text(std::uint8_t* out, const char (&field)[N]) noexcept {
  const void* nul = std::memchr(field, 0, N - 1);
  const std::size_t n =
      nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : N - 1;
  std::memcpy(out, field, n);
  std::memset(out + n, 0, N - n);
}

template <std::size_t N>
void get_text(char (&field)[N], const std::uint8_t* in) noexcept {
  std::memcpy(field, in, N - 1);
  field[N - 1] = 0;
}

// The candidate "<dir>\fccache.ini" for a directory value; false when it
// would not fit the 260-byte name.
bool candidate_name(const char* dir, char (&name)[kPathSize]) noexcept {
  const std::size_t n = std::strlen(dir);
  const bool separator = n > 0 && dir[n - 1] != '\\';
  const std::size_t total = n + (separator ? 1 : 0) + sizeof kCacheFileName - 1;
  if (total > kPathSize - 1) return false;
  std::memcpy(name, dir, n);
  std::size_t pos = n;
  if (separator) name[pos++] = '\\';
  std::memcpy(name + pos, kCacheFileName, sizeof kCacheFileName);
  return true;
}

// Keys are kept by case-insensitive equality, so the hash folds the same way.
std::uint64_t folded_hash(const char* s) noexcept {
  std::uint64_t h = 14695981039346656037ull;
  for (const auto* p = reinterpret_cast<const unsigned char*>(s); *p != 0; ++p) {
    h ^= fold_case(*p);
    h *= 1099511628211ull;
  }
  return h;
}

// How many keys the entries of one folded key may keep.
struct KeySlot {
  std::uint64_t hash;
  const FontEntry* entry;  // null: empty slot
  std::size_t keeps;
};

// An open-addressing table of the entries' keys by folded hash.
class EntryKeys {
 public:
  EntryKeys() noexcept = default;
  ~EntryKeys() { deallocate(slots_); }
  EntryKeys(const EntryKeys&) = delete;
  EntryKeys& operator=(const EntryKeys&) = delete;

  [[nodiscard]] bool build(const FontEntry* first) noexcept {
    std::size_t entries = 0;
    for (const FontEntry* e = first; e != nullptr; e = e->next) ++entries;
    mask_ = 15;
    while (mask_ + 1 < 2 * entries) mask_ = 2 * mask_ + 1;
    slots_ = static_cast<KeySlot*>(allocate((mask_ + 1) * sizeof(KeySlot)));
    if (slots_ == nullptr) return false;
    for (std::size_t i = 0; i <= mask_; ++i) slots_[i] = KeySlot{0, nullptr, 0};
    char key[kKeySize];
    for (const FontEntry* e = first; e != nullptr; e = e->next) {
      if (!format_cache_key(e->file, e->index, key)) continue;  // it has no record
      KeySlot& slot = find(key);
      if (slot.entry == nullptr) slot = KeySlot{folded_hash(key), e, 0};
      ++slot.keeps;
    }
    return true;
  }

  // True, once per entry of the same folded key, for a stored key to keep.
  [[nodiscard]] bool take(const char* stored) noexcept {
    KeySlot& slot = find(stored);
    if (slot.entry == nullptr || slot.keeps == 0) return false;
    --slot.keeps;
    return true;
  }

 private:
  KeySlot& find(const char* key) noexcept {
    const std::uint64_t h = folded_hash(key);
    char slot_key[kKeySize];
    for (std::size_t i = static_cast<std::size_t>(h) & mask_;; i = (i + 1) & mask_) {
      KeySlot& slot = slots_[i];
      if (slot.entry == nullptr) return slot;
      if (slot.hash == h && format_cache_key(slot.entry->file, slot.entry->index, slot_key) &&
          equal_ignore_case(slot_key, key))
        return slot;
    }
  }

  KeySlot* slots_ = nullptr;
  std::size_t mask_ = 0;
};

}  // namespace

void record_encode(const StoredFace& entry, Record& record) noexcept {
  put_text(record + kFileOffset, entry.file);
  std::memcpy(record + kStatusOffset, entry.file_status, kStatusSize);
  put_text(record + kFamilyOffset, entry.family);
  put_text(record + kStyleOffset, entry.style);
  store_le32(record + kIndexOffset, entry.index);
  store_le32(record + kLinkOffset, 0);
}

void record_decode(const Record& record, StoredFace& entry) noexcept {
  get_text(entry.file, record + kFileOffset);
  std::memcpy(entry.file_status, record + kStatusOffset, kStatusSize);
  get_text(entry.family, record + kFamilyOffset);
  get_text(entry.style, record + kStyleOffset);
  entry.index = load_le32(record + kIndexOffset);
}

bool format_cache_key(const char* path, long index, char (&key)[kKeySize]) noexcept {
  if (index < 0) {
    const int n = std::snprintf(key, kKeySize, "%s\\%04ld", path, index);
    return n >= 0 && static_cast<std::size_t>(n) < kKeySize;
  }
  // "%s\%04ld" by hand: this runs for every face of every build.
  char digits[24];
  std::size_t d = 0;
  for (unsigned long v = static_cast<unsigned long>(index); v != 0 || d < 4; v /= 10)
    digits[d++] = static_cast<char>('0' + v % 10);
  const std::size_t n = std::strlen(path);
  if (n + 1 + d > kKeySize - 1) {
    // What snprintf leaves: the key cut to the buffer (callers use none).
    (void)std::snprintf(key, kKeySize, "%s\\%04ld", path, index);
    return false;
  }
  std::memcpy(key, path, n);
  key[n] = '\\';
  for (std::size_t i = 0; i < d; ++i) key[n + 1 + i] = digits[d - 1 - i];
  key[n + 1 + d] = 0;
  return true;
}

void copy_family_field(char (&field)[kNameSize], const char* name) noexcept {
  std::size_t n = std::strlen(name);
  if (n > kNameSize - 1) {
    // Cut before the character that would not fit whole: step back over at
    // most three continuation bytes to its lead byte.
    n = kNameSize - 1;
    const auto is_continuation = [&](std::size_t i) {
      return (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80;
    };
    std::size_t cut = n;
    for (int back = 0; back < 3 && cut > 0 && is_continuation(cut); ++back) --cut;
    if (!is_continuation(cut)) n = cut;
  }
  std::memcpy(field, name, n);
  std::memset(field + n, 0, kNameSize - n);
}

namespace {

// The key list of names of `total` bytes (the closing empty name counted)
// that `for_each_name(put)` offers in list order: a buffer of 512 bytes,
// doubled until the names fit (the sizes stay multiples of 512); a growth
// that cannot be allocated leaves the smaller buffer with the names that
// fit whole, the rest zero. Empty when the first 512 bytes cannot be
// allocated.
template <class ForEachName>
KeyList fill_key_list(std::size_t total, ForEachName&& for_each_name) noexcept {
  std::size_t size = kKeyListStep;
  auto* buffer = static_cast<char*>(allocate(size));
  if (buffer == nullptr) return {};
  while (total > size) {
    auto* bigger = static_cast<char*>(allocate(2 * size));
    if (bigger == nullptr) break;  // go on with the names that fit whole
    deallocate(buffer);
    buffer = bigger;
    size *= 2;
  }
  std::size_t out = 0;
  for_each_name([&](std::string_view key) {
    if (key.size() + 1 > size - out) return false;
    std::memcpy(buffer + out, key.data(), key.size());
    out += key.size();
    buffer[out++] = 0;
    return true;
  });
  std::memset(buffer + out, 0, size - out);
  return KeyList(buffer, size);
}

}  // namespace

KeyList profile_list_keys(HINI profile, const char* app) noexcept {
  // A list that cannot be read is an empty one, as a missing application's.
  const platform::ProfileResult<std::string_view> names = platform::profile_key_names(profile, app);
  const std::string_view packed = names ? *names : std::string_view();
  return fill_key_list(packed.size() + 1, [&](auto&& put) {
    std::size_t at = 0;
    while (at < packed.size()) {
      const std::size_t end = packed.find('\0', at);
      if (!put(packed.substr(at, end - at))) return;
      at = end + 1;
    }
  });
}

KeyList key_list_of(const platform::ProfileEntries& entries) noexcept {
  std::size_t total = 1;  // the closing empty name
  for (const platform::ProfileEntries::Row& r : entries.rows) total += r.key_size + 1;
  return fill_key_list(total, [&](auto&& put) {
    for (std::size_t i = 0; i < entries.rows.size(); ++i)
      if (!put(entries.key(i))) return;
  });
}

namespace {

// Calls take(name) for $HOME\fccache.ini, $TEMP\fccache.ini and the bare
// name, in that order, until it returns true; a candidate name that would not
// fit 260 bytes is not offered. False when no candidate was taken.
template <class F>
bool take_candidate(F&& take) noexcept {
  char name[kPathSize];
  for (const char* variable : {"HOME", "TEMP"}) {
    const char* dir = platform::env_get(variable);
    if (dir != nullptr && candidate_name(dir, name) && take(static_cast<const char*>(name)))
      return true;
  }
  return take(kCacheFileName);
}

}  // namespace

OpenCache::OpenCache(FT_Library library) noexcept : library_(library) {
  const bool found = take_candidate([&](const char* name) {
    const platform::ProfileResult<HINI> ini = platform::profile_open(name);
    if (!ini) return false;
    ini_ = *ini;
    return true;
  });
  if (!found) {
    // The records of a whole build are committed together when the owner
    // dies, as they are in a file profile: one synced commit, not one per
    // face.
    platform::profile_batch_begin(HINI_USERPROFILE);
    user_profile_batch_ = true;
    ini_ = HINI_USERPROFILE;
  }
  // The records, and the key list of the pruning, come from one read of the
  // table.
  platform::profile_reads_begin(ini_);
  in_order_ = platform::profile_read_entries(ini_, kCacheApp, stored_);
}

OpenCache::~OpenCache() { (void)close(); }

ProfileFailure OpenCache::close() noexcept {
  if (closed_) return ProfileFailure::kNone;
  closed_ = true;
  platform::profile_reads_end(ini_);
  return user_profile_batch_ ? platform::profile_batch_commit(HINI_USERPROFILE)
                             : platform::profile_close(ini_);
}

CacheLocation cache_location() noexcept {
  CacheLocation where{CacheKind::kUserProfile, {}};
  (void)take_candidate([&](const char* name) {
    switch (platform::profile_probe(name)) {
      case platform::ProfileProbe::kOpens: where.kind = CacheKind::kExisting; break;
      case platform::ProfileProbe::kWouldBeCreated: where.kind = CacheKind::kToBeCreated; break;
      case platform::ProfileProbe::kRefused: return false;
    }
    copy_field(where.name, name);
    return true;
  });
  return where;
}

namespace {

// Whether a stored value is a valid record of a face: 632 bytes that name
// this face, and the identity word and the modification time of its status
// block equal those of the file's present status `now`. The entry takes its
// path from the record, so a record under one key that names another file
// (written by hand, or by someone else) must not make the catalogue open it.
bool stored_record_valid(std::string_view value, const char* path, long index,
                         const std::uint8_t (&now)[kStatusSize]) noexcept {
  if (value.size() != kRecordSize) return false;
  const auto* record = reinterpret_cast<const std::uint8_t*>(value.data());
  const std::size_t n = std::strlen(path);
  if (n >= kPathSize || std::memcmp(record + kFileOffset, path, n) != 0 ||
      record[kFileOffset + n] != 0 ||
      load_le32(record + kIndexOffset) != static_cast<std::uint32_t>(index))
    return false;
  const std::uint8_t* stored = record + kRecordStatusOffset;
  return std::memcmp(stored + platform::kStatusIdentityOffset,
                     now + platform::kStatusIdentityOffset, 4) == 0 &&
         std::memcmp(stored + platform::kStatusMtimeOffset, now + platform::kStatusMtimeOffset,
                     8) == 0;
}

}  // namespace

const std::uint8_t* OpenCache::take_record(const char* path, long index, platform::FontFile& file,
                                           Record& record) noexcept {
  took_in_order_ = false;
  char key[kKeySize];
  const bool has_key = format_cache_key(path, index, key);
  if (has_key && in_order_) {
    if (next_stored_ < stored_.rows.size() && stored_.key(next_stored_) == key) {
      const std::string_view value = stored_.value(next_stored_++);
      took_in_order_ = true;
      if (stored_record_valid(value, path, index, file.status()))
        return reinterpret_cast<const std::uint8_t*>(value.data());
    } else {
      // Every lookup from now on goes through the profile calls.
      in_order_ = false;
      std::string().swap(stored_.bytes);
      std::vector<platform::ProfileEntries::Row>().swap(stored_.rows);
    }
  }
  if (has_key && !took_in_order_) {
    std::string scratch;
    const platform::ProfileResult<std::string_view> stored =
        platform::profile_lookup(ini_, kCacheApp, key, scratch);
    if (stored && stored_record_valid(*stored, path, index, file.status())) {
      std::memcpy(record, stored->data(), kRecordSize);
      return record;
    }
  }
  std::memset(record, 0, kRecordSize);
  if (!cache_store_face(library_, converters_, ini_, index, record, path, file,
                        has_key ? key : nullptr))
    return nullptr;
  return record;
}

bool OpenCache::prune(const FontEntry* first) noexcept {
  if (in_order_ && next_stored_ == stored_.rows.size() && kept_in_order_ == stored_.rows.size())
    return true;
  return cache_prune(ini_, first);
}

bool face_names(FT_Face face, Language language, char (&family)[kNameSize],
                char (&style)[kNameSize], NameConverters* converters) noexcept {
  if (face_family_name(face, 1, family, kNameSize, language, converters) == 0) {
    if (face->family_name == nullptr) return false;
    copy_family_field(family, face->family_name);
  }
  copy_field(style, face->style_name != nullptr ? face->style_name : "Regular");
  return true;
}

bool cache_store_face(FT_Library library, NameConverters& converters, HINI cache, long index,
                      Record& record, const char* path, platform::FontFile& file,
                      const char* key) noexcept {
  const FacePtr face = open_file_face(library, file, index);
  if (!face) return false;
  StoredFace fresh{};
  copy_field(fresh.file, path);
  std::memcpy(fresh.file_status, file.status(), kStatusSize);
  const Language language = preferred_language_now();
  if (!face_names(face.get(), language, fresh.family, fresh.style, &converters)) return false;
  fresh.index = static_cast<std::uint32_t>(index);
  record_encode(fresh, record);
  if (key != nullptr) {
    (void)platform::profile_write(
        cache, kCacheApp, key,
        std::string_view(reinterpret_cast<const char*>(record), kRecordSize));
    names_store(cache, key, face.get(), language, file.status(), converters);
  }
  return true;
}

bool cache_prune(HINI cache, const FontEntry* first) noexcept {
  const KeyList keys = profile_list_keys(cache, kCacheApp);
  if (!keys) return false;
  EntryKeys kept;
  if (!kept.build(first)) return false;
  keys.for_each([&](const char* key) {
    if (kept.take(key)) return;
    (void)platform::profile_delete(cache, kCacheApp, key);
    // The face's other names go with its record.
    (void)platform::profile_delete(cache, kNamesApp, key);
  });
  return true;
}

bool cache_drop_records(ProfileFailure* why) noexcept {
  // The first failure is the one told.
  ProfileFailure first = ProfileFailure::kNone;
  const auto note = [&](ProfileFailure f) {
    if (first == ProfileFailure::kNone) first = f;
  };
  const CacheLocation where = cache_location();
  if (where.kind != CacheKind::kToBeCreated) {
    platform::ProfileResult<HINI> ini = HINI_USERPROFILE;
    if (where.kind == CacheKind::kExisting) ini = platform::profile_open(where.name);
    if (!ini) {
      note(ini.failure());
    } else {
      // Both key lists first: a list that cannot be read leaves every
      // record as it was, rather than half the records dropped.
      const char* const apps[] = {kCacheApp, kNamesApp};
      platform::ProfileResult<platform::ProfileKeys> keys[] = {
          platform::profile_keys(*ini, apps[0]), platform::profile_keys(*ini, apps[1])};
      for (const auto& k : keys) note(k.failure());
      if (first == ProfileFailure::kNone) {
        // One commit for the whole list, as a build writes its records.
        platform::ProfileWriteBatch batch(*ini);
        for (std::size_t i = 0; i < std::size(apps); ++i) {
          // Each name of the packed list ends with its NUL.
          for (const std::string_view key : *keys[i])
            note(platform::profile_delete(*ini, apps[i], key.data()));
        }
        note(batch.commit());
      }
      if (*ini != HINI_USERPROFILE) note(platform::profile_close(*ini));
    }
  }
  if (why != nullptr) *why = first;
  return first == ProfileFailure::kNone;
}

}  // namespace vx::catalogue
