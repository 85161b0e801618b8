// The cache profile: one stored record per installed face, so that a later
// build need not open the face and read its names again.
//
// Application "PM_Fonts_Vornelix_Cache_v1.3_with_GCC", key "<path>\<index>"
// with at least four digits ("C:\FONTS\FAMILY.TTC\0002"), value a 632-byte
// little-endian record:
//
//   offset  size  field
//        0   260  file         completed path, NUL-padded
//      260   108  file_status  platform::file_status block (bytes 48..51 and
//                              64..71 of the block decide validity)
//      368   128  family       NUL-padded
//      496   128  style        NUL-padded
//      624     4  index        u32 face index
//      628     4  link         always zero
#pragma once

#include "vx.hpp"

#include "catalogue/family_name.hpp"
#include "font_entry.hpp"
#include "platform/font_file.hpp"
#include "platform/platform.hpp"
#include "platform/profile_access.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vx::catalogue {

using platform::kStatusSize;  // the status block that a record stores

inline constexpr const char kCacheApp[] = "PM_Fonts_Vornelix_Cache_v1.3_with_GCC";
inline constexpr const char kCacheFileName[] = "fccache.ini";
inline constexpr std::size_t kRecordSize = 632;
inline constexpr std::size_t kRecordFileOffset = 0;
inline constexpr std::size_t kRecordStatusOffset = 260;
inline constexpr std::size_t kRecordFamilyOffset = 368;
inline constexpr std::size_t kRecordStyleOffset = 496;
inline constexpr std::size_t kRecordIndexOffset = 624;
inline constexpr std::size_t kKeySize = 128;  // 127 characters and the NUL

using Record = std::uint8_t[kRecordSize];

// A stored record unpacked into its fixed fields.
struct StoredFace {
  char file[kPathSize];                   // completed path, NUL-padded
  std::uint8_t file_status[kStatusSize];  // see platform::file_status
  char family[kNameSize];                 // UTF-8 or FreeType's name
  char style[kNameSize];                  // FreeType's style, or "Regular"
  std::uint32_t index;                    // face index within the file
};

// Writes every byte of the stored record of `face`: its text fields cut and
// NUL-padded, the link zero.
void record_encode(const StoredFace& face, Record& record) noexcept;
// Fills `face` from the record; every text field ends terminated whatever
// the stored bytes hold.
void record_decode(const Record& record, StoredFace& face) noexcept;

// The cache key of face `index` of `path` into key. False when the key
// would not fit 127 characters: such a face gets no cache record at all, as
// a cut key could be shared by several faces.
[[nodiscard]] bool format_cache_key(const char* path, long index, char (&key)[kKeySize]) noexcept;

// A key list: the key names of one application, each NUL-terminated, the
// list closed by an empty name (or by the end of the buffer when the list
// did not fit). Owns its buffer.
class KeyList {
 public:
  KeyList() noexcept = default;
  KeyList(char* data, std::size_t size) noexcept : data_(data), size_(size) {}
  ~KeyList() { deallocate(data_); }
  KeyList(KeyList&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
  }
  KeyList& operator=(KeyList&&) = delete;
  KeyList(const KeyList&) = delete;
  KeyList& operator=(const KeyList&) = delete;

  explicit operator bool() const noexcept { return data_ != nullptr; }
  std::size_t size() const noexcept { return size_; }
  const char* data() const noexcept { return data_; }

  // Calls f(name) for each name in list order; stops at the empty name or
  // at the end of the buffer, and never passes a name cut by that end.
  template <class F>
  void for_each(F&& f) const noexcept {
    std::size_t pos = 0;
    while (pos < size_ && data_[pos] != 0) {
      const void* end = std::memchr(data_ + pos, 0, size_ - pos);
      if (end == nullptr) return;
      f(static_cast<const char*>(data_ + pos));
      pos = static_cast<std::size_t>(static_cast<const char*>(end) - data_) + 1;
    }
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Reads the key list of `app` in `profile` into a buffer of 512 bytes that
// grows by 512 while the profile reports it too small. An empty KeyList
// when the first 512 bytes cannot be allocated; a failed growth keeps the
// list of the last query.
[[nodiscard]] KeyList profile_list_keys(platform::HINI profile, const char* app) noexcept;

// The key list that profile_list_keys gives for the application whose
// entries are `entries` (read in one pass, with no write pending), made from
// them without a query: the same names in the same buffer sizes, and the
// same names that fit whole when a growth cannot be allocated.
[[nodiscard]] KeyList key_list_of(const platform::ProfileEntries& entries) noexcept;

// The names the catalogue gives `face` under `language`: its family name as
// face_family_name chooses it (FreeType's family name when the face has no
// record of its own, cut to the field), its style (FreeType's, else
// "Regular"). False, the fields untouched, when the face has no family name
// at all. The converter comes from `converters` when given (borrowed). The
// cache's records and the tool's face keys are named by it.
[[nodiscard]] bool face_names(FT_Face face, Language language, char (&family)[kNameSize],
                              char (&style)[kNameSize],
                              NameConverters* converters = nullptr) noexcept;

// Makes the record of face `index` of the font file `path` into `record`,
// opening the face with `library` from `file` (`path` opened once by the
// caller, whose status the record keeps), its family name converted with
// `converters`, and, when `key` is not null, writes it to the open profile
// `cache` under `key`. False when the face cannot be used: FreeType cannot
// open it, or the face has no family name at all.
[[nodiscard]] bool cache_store_face(FT_Library library, NameConverters& converters,
                                    platform::HINI cache, long index, Record& record,
                                    const char* path, platform::FontFile& file,
                                    const char* key) noexcept;

// Deletes every record of the open profile `cache` whose key no entry of the
// list from `first` uses (keys are compared ignoring case; each entry keeps
// at most one key). False when the key list cannot be allocated.
[[nodiscard]] bool cache_prune(platform::HINI cache, const FontEntry* first) noexcept;

// The cache profile of one build, open while the object lives: the first
// of $HOME\fccache.ini, $TEMP\fccache.ini and fccache.ini in the current
// directory that opens, else the user profile (whose records are then
// committed together when the object dies). A file profile is closed, its
// records committed, when the object dies. The object hands its profile, the
// build's FreeType library and the build's name converters to what reads and
// stores the records.
class OpenCache {
 public:
  // `library` opens the faces whose records are made afresh; it must
  // outlive the object.
  explicit OpenCache(FT_Library library) noexcept;
  ~OpenCache();
  OpenCache(const OpenCache&) = delete;
  OpenCache& operator=(const OpenCache&) = delete;

  // The open profile: a file profile's handle, or HINI_USERPROFILE.
  [[nodiscard]] platform::HINI handle() const noexcept { return ini_; }
  // Ends the read scope and commits the records: the file profile is
  // closed, the user profile's batch ends. kNone when the records are in
  // the file, else why none of them is. Once; the destructor closes a cache
  // not closed before.
  [[nodiscard]] platform::ProfileFailure close() noexcept;
  [[nodiscard]] FT_Library library() const noexcept { return library_; }

  // The record of face `index` of `path`: the stored one while it names
  // this face and the status of `file` (`path`, opened once by the caller)
  // equals its stored one, else a fresh one read from the face in `file`,
  // made in `record` (the caller's buffer, any content) and stored. Null
  // when the face cannot be used (FreeType cannot open it, or it has no
  // family name). The bytes stay valid until the next call.
  [[nodiscard]] const std::uint8_t* take_record(const char* path, long index,
                                                platform::FontFile& file, Record& record) noexcept;
  // Tells that the record that take_record gave last went into an entry of
  // the list, whose key keeps it.
  void kept() noexcept {
    if (took_in_order_) ++kept_in_order_;
    took_in_order_ = false;
  }
  // Deletes every record that no entry of the list from `first` uses, as
  // cache_prune; nothing to do, without reading a key list, when every record
  // the profile held went, in its order, to one entry each and nothing else
  // was looked up or written.
  [[nodiscard]] bool prune(const FontEntry* first) noexcept;

 private:
  FT_Library library_;
  NameConverters converters_;  // shared by the faces read afresh
  platform::HINI ini_ = platform::kNoProfile;
  bool user_profile_batch_ = false;
  bool closed_ = false;
  // The stored records in key-list order, read in one pass when the profile
  // opened. A scan of unchanged fonts asks for them in that very order; the
  // first record asked for out of it (or not read so at all) sends every
  // lookup from then on through the profile calls.
  platform::ProfileEntries stored_;
  std::size_t next_stored_ = 0;
  bool in_order_ = false;
  bool took_in_order_ = false;     // the last record given came from stored_
  std::size_t kept_in_order_ = 0;  // records of stored_ that went into entries
};

// The family name of a face when its name table offers none: FreeType's
// name cut to the field at a whole UTF-8 character.
void copy_family_field(char (&field)[kNameSize], const char* name) noexcept;

// Deletes every cache record of the cache profile that the next build uses
// (found as cache_location finds it: a missing one is not created), so that
// the build reads every face afresh. Call it between builds, never while an
// OpenCache lives. False when that profile cannot be opened or the records
// could not all be deleted (`why`, when given, then tells the first
// failure, and the records are as they were: the deletions are one commit);
// true when there is no cache profile yet.
[[nodiscard]] bool cache_drop_records(platform::ProfileFailure* why = nullptr) noexcept;

}  // namespace vx::catalogue
