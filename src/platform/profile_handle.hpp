// One open profile handle over its ProfileStore, and what it keeps to answer
// faster: the collected writes (WriteLog), the read scope's snapshots
// (Snapshots) and the last key list (KeyListCache). One generation counter
// tells the key-list copy when it is stale.
#pragma once

#include "vx.hpp"

#include "platform/platform.hpp"
#include "platform/profile_store.hpp"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vx::platform {

// The writes collected for one commit, in the order they were made, with an
// index of the latest write of each (application, key). Names and values lie
// back to back in one buffer, the writes in one array, the index in one
// open-addressing table: collecting a write allocates nothing but, now and
// then, a doubling of one of the three.
class WriteLog {
 public:
  struct Write {
    std::size_t at;  // app, key and value back to back in the buffer
    std::uint32_t app_size, key_size, value_size;
    bool erase;
  };
  // Views into the log, valid until the next add or clear.
  std::string_view app(const Write& w) const noexcept { return {bytes_.data() + w.at, w.app_size}; }
  std::string_view key(const Write& w) const noexcept {
    return {bytes_.data() + w.at + w.app_size, w.key_size};
  }
  std::string_view value(const Write& w) const noexcept {
    return {bytes_.data() + w.at + w.app_size + w.key_size, w.value_size};
  }

  // The latest write of (app, key), or null.
  [[nodiscard]] const Write* latest(std::string_view app, std::string_view key) const noexcept;
  // Collects a write; value null: an erase. Throws std::bad_alloc and then
  // leaves the log as it was.
  void add(std::string_view app, std::string_view key, const std::string_view* value);
  const std::vector<Write>& writes() const noexcept { return writes_; }
  bool empty() const noexcept { return writes_.empty(); }
  std::size_t bytes() const noexcept { return bytes_.size(); }
  // Forgets every write and gives back the memory.
  void clear() noexcept;

  // The key list of app as the writes leave `stored` (its keys in order):
  // each name followed by its NUL. A stored key stays in its place unless a
  // write erased it; a key that a write made anew goes to the end, in the
  // order of those writes; a rewritten key keeps its place. Empty names are
  // left out. Allocates a few blocks per call, none per key. Throws
  // std::bad_alloc.
  template <class Keys>
  [[nodiscard]] std::string key_list(std::string_view app, const Keys& stored) const;

 private:
  [[nodiscard]] std::size_t slot_of(std::string_view app, std::string_view key) const noexcept;
  void grow_index();

  std::string bytes_;
  std::vector<Write> writes_;
  std::vector<std::uint32_t> index_;  // 0: empty slot, else a write's position + 1
};

template <class Keys>
std::string WriteLog::key_list(std::string_view app, const Keys& stored) const {
  std::string packed;
  const auto emit = [&](std::string_view k) {
    if (!k.empty()) packed.append(k).push_back('\0');
  };
  if (writes_.empty()) {
    for (const auto& k : stored) emit(k);
    return packed;
  }
  // Per distinct (app, key) of the log, by its index slot: whether it is in
  // the list now, and as which of the appended writes.
  constexpr std::uint32_t kNone = UINT32_MAX;
  enum : std::uint8_t { kStored = 1, kStoredAlive = 2 };
  std::vector<std::uint8_t> state(index_.size(), 0);
  std::vector<std::uint32_t> appended_as(index_.size(), kNone);
  std::vector<std::uint32_t> appended;  // writes that put a key at the end
  std::vector<bool> appended_alive;
  for (const auto& k : stored) {
    const std::size_t s = slot_of(app, k);
    if (index_[s] != 0) state[s] = kStored | kStoredAlive;
  }
  for (std::uint32_t i = 0; i < writes_.size(); ++i) {
    const Write& w = writes_[i];
    if (this->app(w) != app) continue;
    const std::size_t s = slot_of(app, this->key(w));
    const bool alive = (state[s] & kStoredAlive) != 0 || appended_as[s] != kNone;
    if (w.erase) {
      state[s] &= static_cast<std::uint8_t>(~kStoredAlive);
      if (appended_as[s] != kNone) appended_alive[appended_as[s]] = false;
      appended_as[s] = kNone;
    } else if (!alive) {
      appended_as[s] = static_cast<std::uint32_t>(appended.size());
      appended.push_back(i);
      appended_alive.push_back(true);
    }
  }
  for (const auto& k : stored) {
    const std::size_t s = slot_of(app, k);
    if (index_[s] == 0 || (state[s] & kStoredAlive) != 0) emit(k);
  }
  for (std::size_t j = 0; j < appended.size(); ++j)
    if (appended_alive[j]) emit(key(writes_[appended[j]]));
  return packed;
}

// Every value of one application at one moment, for the reads of a scope.
struct Snapshot {
  std::string app;
  std::vector<std::string_view> order;  // the keys in rowid order
  std::string bytes;                    // every key and value, back to back
  // key (a view into bytes) -> the value's offset and size in bytes
  std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> values;
};

// The snapshots of a read scope: until the scope ends, reads of an
// application are answered from one snapshot of all its values, taken by a
// single sequential read at the first of them (a lookup per face would cost
// an index search and a transaction, with its file locking, each). They show
// the store as it was: a commit through the handle drops them (to be taken
// again), a write straight to the store ends them for the rest of the scope,
// and commits of other processes meanwhile are not seen.
class Snapshots {
 public:
  void begin() noexcept { ++scopes_; }
  void end() noexcept;
  // The snapshot of app, taken now if there is none yet; null outside a
  // scope, and when the store cannot be read that way (reads then go to the
  // store for the rest of the scope).
  const Snapshot* of(std::string_view app, ProfileStore& store);
  void drop() noexcept { std::vector<std::unique_ptr<Snapshot>>().swap(taken_); }
  void stop() noexcept {
    drop();
    usable_ = scopes_ == 0;
  }
  bool open() const noexcept { return scopes_ > 0; }
  bool active() const noexcept { return scopes_ > 0 && usable_; }

 private:
  int scopes_ = 0;
  bool usable_ = true;
  std::vector<std::unique_ptr<Snapshot>> taken_;  // one per application
};

// The last key list asked for: each name followed by its NUL, without the
// closing empty name. Kept while its stamp is the handle's, so a caller that
// grows its buffer and asks again costs no query.
class KeyListCache {
 public:
  struct Stamp {
    std::uint64_t generation;  // the handle's
    bool from_snapshot;        // made from the scope's snapshot
    std::int64_t version;      // the store's data version, when not from a snapshot
    bool operator==(const Stamp&) const = default;
  };
  const std::string* find(std::string_view app, const Stamp& now) const noexcept {
    return valid_ && stamp_ == now && app_ == app ? &list_ : nullptr;
  }
  const std::string* keep(std::string_view app, std::string packed, const Stamp& now);
  void release() noexcept;

 private:
  bool valid_ = false;
  Stamp stamp_{};
  std::string app_;
  std::string list_;
};

// One open profile. A batched write is kept in memory and committed with the
// others, so that building a cache of many records costs one commit (each
// one a full sync), and the write lock is held only for the moment of that
// commit: other processes' writers wait milliseconds, not for this process's
// whole build. Reads through the same handle see the pending writes. A batch
// is one commit whatever its size, so it is in the file whole or not at all;
// its memory is about the size of what it writes.
class Profile {
 public:
  Profile(HINI handle, std::string path, std::unique_ptr<ProfileStore> store)
      : handle_(handle), path_(std::move(path)), store_(std::move(store)) {}

  HINI handle() const noexcept { return handle_; }
  const std::string& path() const noexcept { return path_; }
  Profile* next = nullptr;

  // The value under (app, key) as a view: into the log or the snapshot
  // (valid until the next call on the handle), or into scratch when it had to
  // be read from the store. A read of the collected writes or of a snapshot
  // allocates nothing.
  [[nodiscard]] Lookup read(std::string_view app, std::string_view key, std::string& scratch,
                            std::string_view& value);
  // Every entry of app straight from the store in one pass (rowid order, as
  // the key list), appended to bytes and rows. False while writes are
  // pending, or when the store cannot be read.
  [[nodiscard]] bool read_entries(std::string_view app, std::string& bytes,
                                  std::vector<ProfileStore::Row>& rows) {
    return log_.empty() && store_->read_all(app, bytes, rows);
  }
  // The key list of app (see KeyListCache). Null when the store cannot be read.
  const std::string* key_list(std::string_view app);
  // value null: delete the key. Unbatched, the write is committed on return;
  // batched, it is collected until flush.
  [[nodiscard]] bool write(std::string_view app, std::string_view key,
                           const std::string_view* value, bool batched);
  // Commits the pending writes in one transaction: all of them or none. They
  // are no longer pending afterwards either way: writes whose commit failed
  // are dropped, never tried again by a later flush.
  [[nodiscard]] bool flush();

  void begin_reads() noexcept { snapshots_.begin(); }
  void end_reads() noexcept { snapshots_.end(); }
  // Drops the key-list copy and SQLite's cached pages (not inside a scope).
  void release_memory() noexcept;

  std::size_t max_row() const noexcept { return store_->max_row(); }
  bool pending() const noexcept { return !log_.empty(); }
  bool read_only() const noexcept { return store_->read_only(); }
  // Why the last failed call failed, and whether the file failed the full
  // check before its first write.
  ProfileFailure failure() const noexcept { return store_->failure(); }
  bool damaged() const noexcept { return store_->damaged(); }

  static inline constinit std::uint64_t g_key_list_queries = 0;

 private:
  HINI handle_;
  std::string path_;
  std::unique_ptr<ProfileStore> store_;
  WriteLog log_;
  Snapshots snapshots_;
  KeyListCache key_list_;
  std::uint64_t generation_ = 0;  // counts writes and commits through this handle
};

}  // namespace vx::platform
