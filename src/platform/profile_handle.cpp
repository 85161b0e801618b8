// A profile handle: the write log, the read scope's snapshots, the key-list
// copy, then the handle's reads, writes and commits over them.
#include "vx.hpp"

#include "platform/profile_handle.hpp"

#include <cstring>

namespace vx::platform {

namespace {

// FNV-1a over "app\0key".
std::uint64_t pair_hash(std::string_view app, std::string_view key) noexcept {
  std::uint64_t h = 14695981039346656037ull;
  const auto mix = [&](std::string_view s) {
    for (const char c : s) {
      h ^= static_cast<unsigned char>(c);
      h *= 1099511628211ull;
    }
  };
  mix(app);
  h *= 1099511628211ull;  // the NUL between the names
  mix(key);
  return h;
}

}  // namespace

// ---- WriteLog ----------------------------------------------------------------

std::size_t WriteLog::slot_of(std::string_view app, std::string_view key) const noexcept {
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(pair_hash(app, key)) & mask;; i = (i + 1) & mask) {
    const std::uint32_t at = index_[i];
    if (at == 0) return i;
    const Write& w = writes_[at - 1];
    if (this->app(w) == app && this->key(w) == key) return i;
  }
}

const WriteLog::Write* WriteLog::latest(std::string_view app, std::string_view key) const noexcept {
  if (writes_.empty()) return nullptr;
  const std::uint32_t at = index_[slot_of(app, key)];
  return at != 0 ? &writes_[at - 1] : nullptr;
}

void WriteLog::grow_index() {
  std::vector<std::uint32_t> bigger(index_.empty() ? 64 : 2 * index_.size(), 0);
  index_.swap(bigger);  // the old table is in `bigger` now
  for (const std::uint32_t at : bigger) {
    if (at == 0) continue;
    const Write& w = writes_[at - 1];
    index_[slot_of(app(w), key(w))] = at;
  }
}

void WriteLog::add(std::string_view app, std::string_view key, const std::string_view* value) {
  // Every step that may throw comes before the log changes, or is undone.
  if (2 * (writes_.size() + 1) > index_.size()) grow_index();
  const std::string_view v = value != nullptr ? *value : std::string_view();
  const Write w{bytes_.size(), static_cast<std::uint32_t>(app.size()),
                static_cast<std::uint32_t>(key.size()), static_cast<std::uint32_t>(v.size()),
                value == nullptr};
  if (writes_.size() == writes_.capacity())
    writes_.reserve(writes_.empty() ? 64 : 2 * writes_.size());
  bytes_.append(app).append(key).append(v);  // all or nothing: a throw leaves it as it was
  writes_.push_back(w);                      // cannot throw: reserved
  index_[slot_of(app, key)] = static_cast<std::uint32_t>(writes_.size());
}

void WriteLog::clear() noexcept {
  std::string().swap(bytes_);
  std::vector<Write>().swap(writes_);
  std::vector<std::uint32_t>().swap(index_);
}

// ---- Snapshots ---------------------------------------------------------------

void Snapshots::end() noexcept {
  if (scopes_ > 0 && --scopes_ == 0) {
    drop();
    usable_ = true;
  }
}

const Snapshot* Snapshots::of(std::string_view app, ProfileStore& store) {
  if (!active()) return nullptr;
  for (const auto& s : taken_)
    if (s->app == app) return s.get();
  if (taken_.size() == taken_.capacity()) taken_.reserve(taken_.size() + 2);
  auto snap = std::make_unique<Snapshot>();
  std::vector<ProfileStore::Row> rows;
  if (!store.read_all(app, snap->bytes, rows)) {
    stop();
    return nullptr;
  }
  snap->app.assign(app);
  snap->values.reserve(rows.size());
  snap->order.reserve(rows.size());
  // The views point into bytes, which stays where it is: the snapshot is
  // complete and never moves once the map is built.
  for (const ProfileStore::Row& r : rows) {
    const std::string_view key(snap->bytes.data() + r.key_at, r.key_size);
    snap->values.emplace(key, std::pair<std::size_t, std::size_t>(r.value_at, r.value_size));
    snap->order.push_back(key);
  }
  taken_.push_back(std::move(snap));
  return taken_.back().get();
}

// ---- KeyListCache ------------------------------------------------------------

const std::string* KeyListCache::keep(std::string_view app, std::string packed, const Stamp& now) {
  valid_ = false;
  app_.assign(app);
  list_ = std::move(packed);
  stamp_ = now;
  valid_ = true;
  return &list_;
}

void KeyListCache::release() noexcept {
  valid_ = false;
  std::string().swap(list_);
}

// ---- Profile -----------------------------------------------------------------

Lookup Profile::read(std::string_view app, std::string_view key, std::string& scratch,
                     std::string_view& value) {
  if (const WriteLog::Write* w = log_.latest(app, key)) {
    if (w->erase) return Lookup::kAbsent;
    value = log_.value(*w);
    return Lookup::kFound;
  }
  if (const Snapshot* snap = snapshots_.of(app, *store_)) {
    const auto it = snap->values.find(key);
    if (it == snap->values.end()) return Lookup::kAbsent;
    value = std::string_view(snap->bytes).substr(it->second.first, it->second.second);
    return Lookup::kFound;
  }
  const Lookup found = store_->read(app, key, scratch);
  value = scratch;
  return found;
}

const std::string* Profile::key_list(std::string_view app) {
  if (snapshots_.active()) {
    const KeyListCache::Stamp now{generation_, true, 0};
    if (const std::string* kept = key_list_.find(app, now)) return kept;
    // The snapshot holds the keys in the order they were first written.
    if (const Snapshot* snap = snapshots_.of(app, *store_))
      return key_list_.keep(app, log_.key_list(app, snap->order), now);
  }
  std::int64_t version = 0;
  if (!store_->data_version(version)) return nullptr;
  const KeyListCache::Stamp now{generation_, false, version};
  if (const std::string* kept = key_list_.find(app, now)) return kept;
  std::vector<std::string> keys;
  if (!store_->list(app, keys)) return nullptr;
  ++g_key_list_queries;
  return key_list_.keep(app, log_.key_list(app, keys), now);
}

bool Profile::write(std::string_view app, std::string_view key, const std::string_view* value,
                    bool batched) {
  ++generation_;
  if (!batched) {
    // The snapshots would no longer show the store: read it directly for
    // the rest of the scope.
    snapshots_.stop();
    return value != nullptr ? store_->put(app, key, *value) : store_->erase(app, key);
  }
  // Collected until the batch ends, however many: a commit before that
  // would save a part of the batch, which may then fail as a whole.
  log_.add(app, key, value);
  return true;
}

bool Profile::flush() {
  if (log_.empty()) return true;
  bool ok = store_->begin();
  for (std::size_t i = 0; ok && i < log_.writes().size(); ++i) {
    const WriteLog::Write& w = log_.writes()[i];
    ok = w.erase ? store_->erase(log_.app(w), log_.key(w))
                 : store_->put(log_.app(w), log_.key(w), log_.value(w));
  }
  ok = ok && store_->commit();
  if (!ok) store_->rollback();
  // Committed or not, the writes are done with: the caller is told which, and
  // a batch reported as failed must not reach the file with a later commit.
  log_.clear();
  ++generation_;
  if (ok) snapshots_.drop();  // taken before these writes: read them again when asked
  return ok;
}

void Profile::release_memory() noexcept {
  if (snapshots_.open()) return;
  key_list_.release();
  store_->release_memory();
}

}  // namespace vx::platform
