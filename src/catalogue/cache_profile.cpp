#include "vx.hpp"

#include "catalogue/cache_profile.hpp"

#include "catalogue/catalogue.hpp"

#include "catalogue/family_name.hpp"
#include "catalogue/freetype.hpp"

#include <cstdio>
#include <cstring>

namespace vx::catalogue {

namespace {

using platform::HINI;
using platform::HINI_USERPROFILE;
using platform::kNoProfile;

constexpr std::size_t kFileOffset = 0;
constexpr std::size_t kStatusOffset = kRecordStatusOffset;
constexpr std::size_t kFamilyOffset = 368;
constexpr std::size_t kStyleOffset = 496;
constexpr std::size_t kIndexOffset = 624;
constexpr std::size_t kLinkOffset = 628;
static_assert(kLinkOffset + 4 == kRecordSize);
static_assert(kStatusOffset - kFileOffset == kPathSize);
static_assert(kFamilyOffset - kStatusOffset == kStatusSize);
static_assert(kStyleOffset - kFamilyOffset == kNameSize);
static_assert(kIndexOffset - kStyleOffset == kNameSize);

constexpr std::size_t kKeyListStep = 512;

// cache_open began a batch of the user profile, which cache_close ends.
constinit bool g_user_profile_batch = false;
constexpr platform::HAB kAnchor = 1;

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

void put_u32(std::uint8_t* out, std::uint32_t v) noexcept {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get_u32(const std::uint8_t* in) noexcept {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return v;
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

// ASCII case folding decides which cache keys an entry keeps; the hash
// must fold the same way.
constexpr unsigned char fold(unsigned char c) noexcept { return ascii_upper(c); }

bool keys_equal(const char* a, const char* b) noexcept {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  for (; fold(*x) == fold(*y); ++x, ++y)
    if (*x == 0) return true;
  return false;
}

std::uint64_t folded_hash(const char* s) noexcept {
  std::uint64_t h = 14695981039346656037ull;
  for (const auto* p = reinterpret_cast<const unsigned char*>(s); *p != 0; ++p) {
    h ^= fold(*p);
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
          keys_equal(slot_key, key))
        return slot;
    }
  }

  KeySlot* slots_ = nullptr;
  std::size_t mask_ = 0;
};

}  // namespace

void record_encode(const FontEntry& entry, Record& record) noexcept {
  put_text(record + kFileOffset, entry.file);
  std::memcpy(record + kStatusOffset, entry.file_status, kStatusSize);
  put_text(record + kFamilyOffset, entry.family);
  put_text(record + kStyleOffset, entry.style);
  put_u32(record + kIndexOffset, entry.index);
  put_u32(record + kLinkOffset, 0);
}

void record_decode(const Record& record, FontEntry& entry) noexcept {
  get_text(entry.file, record + kFileOffset);
  std::memcpy(entry.file_status, record + kStatusOffset, kStatusSize);
  get_text(entry.family, record + kFamilyOffset);
  get_text(entry.style, record + kStyleOffset);
  entry.index = get_u32(record + kIndexOffset);
}

bool format_cache_key(const char* path, long index, char (&key)[kKeySize]) noexcept {
  const int n = std::snprintf(key, kKeySize, "%s\\%04ld", path, index);
  return n >= 0 && static_cast<std::size_t>(n) < kKeySize;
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

KeyList profile_list_keys(HINI profile, const char* app) noexcept {
  std::size_t size = kKeyListStep;
  auto* buffer = static_cast<char*>(allocate(size));
  if (buffer == nullptr) return {};
  for (;;) {
    (void)platform::PrfQueryProfileString(profile, app, nullptr, nullptr, buffer,
                                          static_cast<platform::ULONG>(size));
    if ((platform::WinGetLastError(kAnchor) & 0xFFFF) != platform::PMERR_BUFFER_TOO_SMALL) break;
    auto* bigger = static_cast<char*>(allocate(size + kKeyListStep));
    if (bigger == nullptr) break;  // go on with the list of the last query
    deallocate(buffer);
    buffer = bigger;
    size += kKeyListStep;
  }
  return KeyList(buffer, size);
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

void cache_open(char* opened_name) noexcept {
  g_state.cache_profile = kNoProfile;
  const auto opened = [opened_name](HINI ini, const char* name) {
    g_state.cache_profile = ini;
    if (opened_name != nullptr) std::memcpy(opened_name, name, std::strlen(name) + 1);
  };
  const bool found = take_candidate([&](const char* name) {
    const HINI ini = platform::PrfOpenProfile(kAnchor, name);
    if (ini == kNoProfile) return false;
    opened(ini, name);
    return true;
  });
  if (found) return;
  // The records of a whole build are committed together at cache_close, as
  // they are in a file profile: one synced commit, not one per face.
  platform::profile_batch_begin(HINI_USERPROFILE);
  g_user_profile_batch = true;
  opened(HINI_USERPROFILE, "");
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

bool cache_store_face(long index, Record& record, const char* path, const char* key) noexcept {
  const FacePtr face = open_face(g_state.ft_library, path, index);
  if (!face) return false;
  FontEntry fresh{};
  copy_field(fresh.file, path);
  if (!platform::file_status(path, fresh.file_status)) return false;
  if (face_family_name(face.get(), 1, fresh.family, kNameSize) == 0) {
    if (face->family_name == nullptr) return false;
    copy_family_field(fresh.family, face->family_name);
  }
  copy_field(fresh.style, face->style_name != nullptr ? face->style_name : "Regular");
  fresh.index = static_cast<std::uint32_t>(index);
  record_encode(fresh, record);
  if (key != nullptr)
    (void)platform::PrfWriteProfileData(g_state.cache_profile, kCacheApp, key, record, kRecordSize);
  return true;
}

bool cache_prune() noexcept {
  const KeyList keys = profile_list_keys(g_state.cache_profile, kCacheApp);
  if (!keys) return false;
  EntryKeys kept;
  if (!kept.build(g_state.first_entry)) return false;
  keys.for_each([&](const char* key) {
    if (!kept.take(key))
      (void)platform::PrfWriteProfileData(g_state.cache_profile, kCacheApp, key, nullptr, 0);
  });
  return true;
}

void cache_close() noexcept {
  if (g_user_profile_batch) {
    g_user_profile_batch = false;
    (void)platform::profile_batch_end(HINI_USERPROFILE);
  } else if (g_state.cache_profile != HINI_USERPROFILE && g_state.cache_profile != kNoProfile) {
    (void)platform::PrfCloseProfile(g_state.cache_profile);
  }
  g_state.cache_profile = HINI_USERPROFILE;
}

}  // namespace vx::catalogue
