// The other family names, in this order: reading them from a face; their
// value in the cache profile; the index of the catalogue's names, built on
// first need.
#include "vx.hpp"

#include "catalogue/other_names.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/freetype.hpp"
#include "catalogue/state.hpp"
#include "platform/font_file.hpp"

#include FT_SFNT_NAMES_H

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace vx::catalogue {

namespace {

constexpr std::uint8_t kNamesVersion = 1;
constexpr std::size_t kHeaderSize = 14;
constexpr std::size_t kValueRoom = kHeaderSize + kFaceNamesRoom;

// Whether the packed names hold `name` (ignoring ASCII case).
bool packed_holds(const char* packed, std::size_t size, const char* name) noexcept {
  for (std::size_t at = 0; at < size; at += std::strlen(packed + at) + 1)
    if (equal_ignore_case(packed + at, name)) return true;
  return false;
}

}  // namespace

std::size_t face_other_names(FT_Face face, NameConverters* converters, char* out,
                             std::size_t room) noexcept {
  if (face == nullptr || out == nullptr) return 0;
  const std::size_t count = FT_Get_Sfnt_Name_Count(face);
  constexpr std::uint16_t kWindows = 3, kUnicodeBmp = 1, kFamily = 1, kEnglishUs = 0x0409;
  std::size_t size = 0;
  const auto add = [&](std::size_t i, const NameRecord& r) {
    const NameChoice choice = r.encoding_id == kUnicodeBmp
                                  ? NameChoice{i, "UCS-2BE", false}
                                  : detail::code_set_of(i, r.encoding_id, r.bytes, r.length);
    char name[kNameSize];
    if (convert_name_record(face, choice, name, static_cast<int>(sizeof name), converters) == 0)
      return;
    const std::size_t n = std::strlen(name);
    if (n == 0 || n + 1 > room - size || packed_holds(out, size, name)) return;
    std::memcpy(out + size, name, n + 1);
    size += n + 1;
  };
  // US English first, then every other record in table order.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < count; ++i) {
      const NameRecord r = name_record_at(face, i);
      if (r.name_id != kFamily || r.platform_id != kWindows) continue;
      const bool english = r.encoding_id == kUnicodeBmp && r.language_id == kEnglishUs;
      if (english == (round == 0)) add(i, r);
    }
  }
  return size;
}

void names_store(platform::HINI cache, const char* key, FT_Face face, Language language,
                 const std::uint8_t (&status)[platform::kStatusSize],
                 NameConverters& converters) noexcept {
  std::uint8_t value[kValueRoom];
  value[0] = kNamesVersion;
  value[1] = static_cast<std::uint8_t>(language);
  std::memcpy(value + 2, status + platform::kStatusIdentityOffset, 4);
  std::memcpy(value + 6, status + platform::kStatusMtimeOffset, 8);
  const std::size_t size = face_other_names(
      face, &converters, reinterpret_cast<char*>(value + kHeaderSize), kFaceNamesRoom);
  (void)platform::profile_write(
      cache, kNamesApp, key,
      std::string_view(reinterpret_cast<const char*>(value), kHeaderSize + size));
}

namespace {

// The cache profile that the next build uses, open for reading while the
// object lives (nothing is created), and what it says of each face.
class NamesReader {
 public:
  NamesReader() noexcept {
    const CacheLocation where = cache_location();
    switch (where.kind) {
      case CacheKind::kToBeCreated: return;  // no cache yet, so no values
      case CacheKind::kUserProfile: ini_ = platform::HINI_USERPROFILE; break;
      case CacheKind::kExisting:
        if (const platform::ProfileResult<platform::HINI> opened =
                platform::profile_open(where.name)) {
          ini_ = *opened;
          owned_ = true;
        }
        break;
    }
    if (ini_ != platform::kNoProfile) platform::profile_reads_begin(ini_);
  }
  ~NamesReader() {
    if (ini_ == platform::kNoProfile) return;
    platform::profile_reads_end(ini_);
    if (owned_) (void)platform::profile_close(ini_);
  }
  NamesReader(const NamesReader&) = delete;
  NamesReader& operator=(const NamesReader&) = delete;

  // The valid stored value of face `index` of `path` into value (its size
  // into *size): it exists, and its status words are the file's present
  // ones. False otherwise.
  bool value_of(const char* path, std::uint32_t index, std::uint8_t (&value)[kValueRoom],
                std::size_t* size) noexcept {
    if (ini_ == platform::kNoProfile) return false;
    char key[kKeySize];
    if (!format_cache_key(path, index, key)) return false;
    std::uint8_t now[platform::kStatusSize];
    if (!platform::file_status(path, now)) return false;
    const platform::ProfileResult<std::string_view> stored =
        platform::profile_lookup(ini_, kNamesApp, key, scratch_);
    if (!stored || stored->size() < kHeaderSize || stored->size() > kValueRoom) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stored->data());
    if (bytes[0] != kNamesVersion ||
        std::memcmp(bytes + 2, now + platform::kStatusIdentityOffset, 4) != 0 ||
        std::memcmp(bytes + 6, now + platform::kStatusMtimeOffset, 8) != 0)
      return false;
    std::memcpy(value, bytes, stored->size());
    *size = stored->size();
    return true;
  }

 private:
  platform::HINI ini_ = platform::kNoProfile;
  bool owned_ = false;
  std::string scratch_;  // a value read from the store, reused
};

// The packed names of a value, cut at its last whole name.
std::size_t names_of_value(const std::uint8_t* value, std::size_t size, char* out,
                           std::size_t room) noexcept {
  std::size_t n = size - kHeaderSize;
  if (n > room) n = room;
  while (n > 0 && value[kHeaderSize + n - 1] != 0) --n;
  std::memcpy(out, value + kHeaderSize, n);
  return n;
}

}  // namespace

std::optional<Language> stored_names_language(const FontEntry& e) noexcept {
  NamesReader reader;
  std::uint8_t value[kValueRoom];
  std::size_t size = 0;
  if (!reader.value_of(e.file, e.index, value, &size) ||
      value[1] > static_cast<std::uint8_t>(Language::kTraditionalChinese))
    return std::nullopt;
  return static_cast<Language>(value[1]);
}

// ---- The index --------------------------------------------------------------

namespace {

constinit NameIndex* g_index = nullptr;
constinit NamesSource g_source = nullptr;

// A growing array of trivially copyable T on the library's heap.
template <class T>
class Grow {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  Grow() noexcept = default;
  ~Grow() { deallocate(data_); }
  Grow(const Grow&) = delete;
  Grow& operator=(const Grow&) = delete;

  [[nodiscard]] bool append(const T* values, std::size_t n) noexcept {
    if (size_ + n > room_) {
      std::size_t room = room_ == 0 ? 256 : room_;
      while (room < size_ + n) room *= 2;
      T* const bigger = static_cast<T*>(allocate(room * sizeof(T)));
      if (bigger == nullptr) return false;
      if (size_ > 0) std::memcpy(bigger, data_, size_ * sizeof(T));
      deallocate(data_);
      data_ = bigger;
      room_ = room;
    }
    std::memcpy(data_ + size_, values, n * sizeof(T));
    size_ += n;
    return true;
  }
  T* data() noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  T* release() noexcept {
    T* const d = data_;
    data_ = nullptr;
    size_ = room_ = 0;
    return d;
  }

 private:
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t room_ = 0;
};

// An other name of one entry, or a probe name (entry null): its folded text
// at `offset` in the pool.
struct Gathered {
  const FontEntry* entry;
  std::size_t offset;
  std::uint32_t length;
};

void free_index(NameIndex* index) noexcept {
  if (index == nullptr) return;
  deallocate(index->slots_);
  deallocate(index->items_);
  deallocate(index->pool_);
  index->~NameIndex();
  deallocate(index);
}

// Appends the folded copy of `name` to the pool.
bool gather(Grow<char>& pool, Grow<Gathered>& names, const FontEntry* entry,
            const char* name) noexcept {
  const std::size_t n = std::strlen(name);
  if (n >= kNameSize) return true;  // no family is so long; nothing can equal it
  char folded[kNameSize];
  for (std::size_t i = 0; i <= n; ++i)
    folded[i] = static_cast<char>(fold_case(static_cast<unsigned char>(name[i])));
  const Gathered g{entry, pool.size(), static_cast<std::uint32_t>(n)};
  return pool.append(folded, n + 1) && names.append(&g, 1);
}

// What entry_names returns when memory was short to read the names: the
// index is not made then, rather than made without them.
constexpr std::size_t kNamesUnread = SIZE_MAX;

// The packed names of entry e, from the test source, the cache (opened at
// the first entry that needs it) or the file.
std::size_t entry_names(const FontEntry& e, std::optional<NamesReader>& reader, LibraryPtr& library,
                        char (&packed)[kFaceNamesRoom]) noexcept {
  if (g_source != nullptr) return g_source(e, packed, sizeof packed);
  std::uint8_t value[kValueRoom];
  std::size_t size = 0;
  if (!reader) reader.emplace();
  if (reader->value_of(e.file, e.index, value, &size))
    return names_of_value(value, size, packed, sizeof packed);
  // No valid value (a cache from before the names were kept): the face
  // itself, opened as the scan opens it.
  platform::FontFile file;
  if (!file.open(e.file)) return 0;
  if (library == nullptr) library = make_library();
  if (library == nullptr) return kNamesUnread;
  const FacePtr face = open_file_face(library.get(), file, e.index);
  return face != nullptr ? face_other_names(face.get(), nullptr, packed, sizeof packed) : 0;
}

NameIndex* build_index(std::span<const char* const> probes) noexcept {
  Grow<char> pool;
  Grow<Gathered> others;
  std::size_t entries = 0;
  {
    std::optional<NamesReader> reader;
    LibraryPtr library;
    for (const FontEntry& e : catalogue::entries()) {
      ++entries;
      char packed[kFaceNamesRoom];
      const std::size_t size = entry_names(e, reader, library, packed);
      if (size == kNamesUnread) return nullptr;
      for (std::size_t at = 0; at < size; at += std::strlen(packed + at) + 1)
        if (!equal_ignore_case(packed + at, e.family) && !gather(pool, others, &e, packed + at))
          return nullptr;
    }
  }
  // What SQLite held for the reads is not needed any more.
  if (g_source == nullptr) platform::profiles_release_memory(/*close_user_profile=*/false);
  const std::size_t other_count = others.size();
  for (const char* probe : probes)
    if (!gather(pool, others, nullptr, probe)) return nullptr;
  if (entries + other_count >= NameIndex::kEnd) return nullptr;

  void* const block = allocate(sizeof(NameIndex));
  if (block == nullptr) return nullptr;
  NameIndex* const index = new (block) NameIndex{};
  std::size_t mask = 15;
  while (mask + 1 < 2 * (entries + others.size())) mask = 2 * mask + 1;
  index->mask_ = mask;
  index->slots_ = static_cast<NameSlot*>(allocate((mask + 1) * sizeof(NameSlot)));
  index->items_ = static_cast<NameIndex::Item*>(
      allocate((entries + other_count + 1) * sizeof(NameIndex::Item)));
  if (index->slots_ == nullptr || index->items_ == nullptr) {
    free_index(index);
    return nullptr;
  }
  for (std::size_t i = 0; i <= mask; ++i) index->slots_[i] = NameSlot{};
  index->pool_ = pool.release();

  // The slot of a name, made when it is new.
  std::uint32_t used = 0;
  const auto slot_of = [index](const char* folded, std::uint32_t length) -> NameSlot& {
    const std::uint32_t h = folded_hash(folded, length);
    for (std::size_t i = h & index->mask_;; i = (i + 1) & index->mask_) {
      NameSlot& s = index->slots_[i];
      if (s.folded == nullptr) {
        s = NameSlot{h, length, folded, NameIndex::kEnd, 0, NameIndex::kEnd, 0, false, 0};
        return s;
      }
      if (s.hash == h && s.length == length && std::memcmp(s.folded, folded, length) == 0) return s;
    }
  };
  // Items are added in list order and each goes to the end of its chain, so
  // every chain keeps list order; tails[2 * slot + other] is its last item.
  auto* tails = static_cast<std::uint32_t*>(allocate((mask + 1) * 2 * sizeof(std::uint32_t)));
  if (tails == nullptr) {
    free_index(index);
    return nullptr;
  }
  const auto link = [&](NameSlot& s, bool other, const FontEntry* e) {
    const std::uint32_t item = used++;
    index->items_[item] = NameIndex::Item{e, NameIndex::kEnd};
    const std::size_t at = static_cast<std::size_t>(&s - index->slots_) * 2 + (other ? 1 : 0);
    std::uint32_t& head = other ? s.other_head : s.family_head;
    std::uint32_t& count = other ? s.other_count : s.family_count;
    if (count == 0)
      head = item;
    else
      index->items_[tails[at]].next = item;
    tails[at] = item;
    ++count;
  };
  for (const FontEntry& e : catalogue::entries())
    link(slot_of(folded_family(e), e.family_length), false, &e);
  const Gathered* const gathered = others.data();
  for (std::size_t i = 0; i < others.size(); ++i) {
    NameSlot& s = slot_of(index->pool_ + gathered[i].offset, gathered[i].length);
    if (gathered[i].entry == nullptr)
      s.probe = true;
    else
      link(s, true, gathered[i].entry);
  }
  deallocate(tails);
  return index;
}

}  // namespace

NameSlot* NameIndex::find(const char* folded, std::size_t length,
                          std::uint32_t hash) const noexcept {
  if (slots_ == nullptr || folded == nullptr) return nullptr;
  for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
    NameSlot& s = slots_[i];
    if (s.folded == nullptr) return nullptr;
    if (s.hash == hash && s.length == length && std::memcmp(s.folded, folded, length) == 0)
      return &s;
  }
}

NameIndex* name_index(std::span<const char* const> probes) noexcept {
  if (g_index == nullptr) g_index = build_index(probes);
  return g_index;
}

NameIndex* name_index_if_built() noexcept { return g_index; }

void name_index_forget() noexcept {
  free_index(g_index);
  g_index = nullptr;
}

void names_source_set_for_testing(NamesSource source) noexcept {
  g_source = source;
  name_index_forget();
}

}  // namespace vx::catalogue
