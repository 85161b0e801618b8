// The coverage index: the catalogue's entries with their coverage, kept in
// the cache profile under the tool's own application.
#include "facts/coverage.hpp"

#include "base/cli.hpp"
#include "facts/library.hpp"
#include "facts/profile_io.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/freetype.hpp"
#include "platform/font_file.hpp"
#include "platform/profile_access.hpp"
#include "platform/profile_failure.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace vx::cli {

// ---- The index --------------------------------------------------------------

// The open cache profile and the batch that collects the index's writes
// (faces HarfBuzz does not read are read with the run's FreeType library).
struct CoverageIndex::Store {
  OpenProfile profile{std::string(kCacheProfileName), false};
  std::optional<platform::ProfileWriteBatch> batch;
  bool written = false;  // a record was written since the index was made
  bool saved = false;
  bool unkept = false;  // a record could not be kept
  platform::ProfileFailure why_unkept = platform::ProfileFailure::kNone;  // the first such failure

  // Kept records are read while the profile is open; written until save().
  bool reads() const { return profile.ok(); }
  bool keeps() const { return profile.ok() && !saved; }
};

CoverageIndex::CoverageIndex(bool progress)
    : store_(std::make_unique<Store>()), progress_(progress) {
  for (const FontEntry& e : catalogue::entries()) entries_.push_back(&e);
  held_.resize(entries_.size());
  if (store_->profile.ok()) store_->batch.emplace(store_->profile.handle());
}

CoverageIndex::~CoverageIndex() { (void)save(); }

std::optional<std::size_t> CoverageIndex::position_of(const FontEntry* e) const {
  if (positions_.empty()) {
    positions_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) positions_.emplace(entries_[i], i);
  }
  const auto it = positions_.find(e);
  if (it == positions_.end()) return std::nullopt;
  return it->second;
}

std::optional<FaceFacts> CoverageIndex::read_kept(std::size_t i,
                                                  const std::uint8_t (&status)[kStatusSize]) {
  if (!store_->reads()) return std::nullopt;
  char key[catalogue::kKeySize];
  if (!catalogue::format_cache_key(entries_[i]->file, entries_[i]->index, key)) return std::nullopt;
  const std::optional<std::string> value =
      profile_value(store_->profile.handle(), kCoverageApp, key);
  if (!value) return std::nullopt;
  return coverage_record_decode(*value, status);
}

FaceFacts CoverageIndex::load(std::size_t i) {
  const FontEntry& e = *entries_[i];
  std::uint8_t status[kStatusSize];
  if (!platform::file_status(e.file, status)) return {};  // gone since the build
  if (std::optional<FaceFacts> kept = read_kept(i, status)) return std::move(*kept);
  ++computed_;
  // The coverage, and the status kept with it, come from one descriptor.
  platform::FontFile file;
  const bool opened = file.open(e.file);
  FaceFacts fresh =
      opened ? file_facts(run_library(), file, static_cast<long>(e.index)).value_or(FaceFacts{})
             : FaceFacts{};
  char key[catalogue::kKeySize];
  if (store_->keeps() && catalogue::format_cache_key(e.file, e.index, key)) {
    const std::string value = coverage_record_encode(fresh, opened ? file.status() : status);
    const platform::ProfileFailure why =
        platform::profile_write(store_->profile.handle(), kCoverageApp, key, value);
    if (why != platform::ProfileFailure::kNone && !store_->unkept) {
      store_->unkept = true;
      store_->why_unkept = why;
    }
    store_->written = true;
  }
  return fresh;
}

const FaceFacts& CoverageIndex::facts(std::size_t i) {
  if (held_[i] == nullptr) held_[i] = std::make_unique<FaceFacts>(load(i));
  return *held_[i];
}

const Coverage& CoverageIndex::coverage(std::size_t i) { return facts(i).coverage; }

const FaceLanguage& CoverageIndex::language(std::size_t i) { return facts(i).language; }

void CoverageIndex::pass_begin() { progress_.restart(); }

void CoverageIndex::progress_tick(std::size_t done, std::size_t total) {
  if (done == total) return progress_.clear();
  // Only a pass that reads font files and lasts is worth a line.
  if (computed_ == 0 || !progress_.due()) return;
  progress_.show("vornelix: reading the characters of installed faces: " + std::to_string(done) +
                 " of " + std::to_string(total));
}

std::vector<std::size_t> CoverageIndex::missing_counts(std::span<const char32_t> cps) {
  return std::move(missing_counts_each({std::vector<char32_t>(cps.begin(), cps.end())}).front());
}

template <class Visit>
void CoverageIndex::full_pass(Visit&& visit) {
  std::optional<platform::ProfileReadScope> reads;
  if (store_->reads()) reads.emplace(store_->profile.handle());
  full_pass_ = true;
  pass_begin();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // A pass over every face holds none of them: at 16,000 faces that
    // would be a lot of memory for one answer.
    FaceFacts loaded;
    const FaceFacts* f = held_[i].get();
    if (f == nullptr) loaded = load(i), f = &loaded;
    visit(i, *f);
    progress_tick(i + 1, entries_.size());
  }
}

std::vector<std::vector<std::size_t>> CoverageIndex::missing_counts_each(
    const std::vector<std::vector<char32_t>>& sets) {
  std::vector<std::vector<std::size_t>> missing(sets.size(),
                                                std::vector<std::size_t>(entries_.size()));
  full_pass([&](std::size_t i, const FaceFacts& f) {
    for (std::size_t s = 0; s < sets.size(); ++s)
      missing[s][i] = sets[s].size() - f.coverage.count_of(sets[s]);
  });
  return missing;
}

std::vector<std::size_t> CoverageIndex::missing_needs(const std::vector<Need>& needs) {
  std::vector<std::size_t> missing(entries_.size());
  full_pass([&](std::size_t i, const FaceFacts& f) {
    for (const Need& n : needs) missing[i] += f.coverage.draws(n) ? 0 : 1;
  });
  return missing;
}

std::vector<std::size_t> CoverageIndex::having_all(std::span<const char32_t> cps) {
  const std::vector<std::size_t> missing = missing_counts(cps);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < missing.size(); ++i)
    if (missing[i] == 0) out.push_back(i);
  return out;
}

std::optional<std::size_t> CoverageIndex::first_having(std::span<const std::size_t> order,
                                                       std::span<const char32_t> cps) {
  for (std::size_t i : order)
    if (i < entries_.size() && coverage(i).has_all(cps)) return i;
  return std::nullopt;
}

std::vector<std::optional<std::size_t>> CoverageIndex::first_having_each(
    std::span<const std::size_t> order, const std::vector<std::vector<char32_t>>& sets) {
  std::vector<std::optional<std::size_t>> found(sets.size());
  std::size_t pending = sets.size();
  std::optional<platform::ProfileReadScope> reads;
  if (store_->reads() && order.size() > 1) reads.emplace(store_->profile.handle());
  pass_begin();
  for (std::size_t at = 0; at < order.size() && pending > 0; ++at) {
    const std::size_t i = order[at];
    if (i >= entries_.size()) continue;
    FaceFacts loaded;
    const FaceFacts* f = held_[i].get();
    if (f == nullptr) loaded = load(i), f = &loaded;
    for (std::size_t s = 0; s < sets.size(); ++s)
      if (!found[s] && f->coverage.has_all(sets[s])) found[s] = i, --pending;
    progress_tick(at + 1, order.size());
  }
  progress_tick(order.size(), order.size());
  return found;
}

std::vector<std::optional<std::size_t>> CoverageIndex::best_drawing_each(
    std::span<const std::size_t> order, const std::vector<Need>& needs, int kinds,
    const Rank& rank) {
  std::vector<std::optional<std::size_t>> found(needs.size());
  std::vector<int> found_rank(needs.size(), 0);
  // The needs still looking for a face of rank 0; each is dropped once it has one.
  std::vector<std::size_t> open(needs.size());
  for (std::size_t n = 0; n < open.size(); ++n) open[n] = n;
  std::vector<int> kind_rank(static_cast<std::size_t>(std::max(kinds, 1)));
  std::optional<platform::ProfileReadScope> reads;
  if (store_->reads() && order.size() > 1) reads.emplace(store_->profile.handle());
  pass_begin();
  for (std::size_t at = 0; at < order.size() && !open.empty(); ++at) {
    const std::size_t i = order[at];
    if (i >= entries_.size()) continue;
    FaceFacts loaded;
    const FaceFacts* f = held_[i].get();
    if (f == nullptr) loaded = load(i), f = &loaded;
    for (std::size_t k = 0; k < kind_rank.size(); ++k)
      kind_rank[k] = rank(static_cast<int>(k), f->language);
    std::erase_if(open, [&](std::size_t n) {
      const std::size_t k = static_cast<std::size_t>(needs[n].kind);
      const int r = k < kind_rank.size() ? kind_rank[k] : 0;
      if ((found[n] && found_rank[n] <= r) || !f->coverage.draws(needs[n])) return false;
      found[n] = i, found_rank[n] = r;
      return r <= 0;
    });
    progress_tick(at + 1, order.size());
  }
  progress_tick(order.size(), order.size());
  return found;
}

namespace {

// Says once, on standard error, that what a pass read from font files is
// not kept (the next command reads it again), and why.
void say_unkept(std::size_t faces, const std::string& why) {
  note("the characters read from " + std::to_string(faces) + " faces could not be kept (" + why +
       "); the next command reads them again");
}

}  // namespace

bool CoverageIndex::save() {
  Store& s = *store_;
  if (!s.keeps()) {
    if (!s.saved && computed_ > 0 && !s.profile.ok() && !s.profile.absent())
      say_unkept(computed_, s.profile.problem());
    s.saved = true;
    return true;
  }
  const platform::HINI ini = s.profile.handle();
  // Prune when the records may have changed or every entry was seen: a
  // record that no entry's key names belongs to a face no longer installed.
  if (s.written || full_pass_) {
    std::unordered_set<std::string> used;
    char key[catalogue::kKeySize];
    for (const FontEntry* e : entries_)
      if (catalogue::format_cache_key(e->file, e->index, key)) used.insert(key);
    std::vector<std::string> stale;
    // A key list that cannot be read prunes nothing.
    if (const platform::ProfileResult<platform::ProfileKeys> keys =
            platform::profile_keys(ini, kCoverageApp))
      for (const std::string_view k : *keys)
        if (used.count(std::string(k)) == 0) stale.emplace_back(k);
    for (const std::string& k : stale) (void)platform::profile_delete(ini, kCoverageApp, k.c_str());
  }
  const platform::ProfileFailure committed =
      s.batch ? s.batch->commit() : platform::ProfileFailure::kNone;
  const bool ok = committed == platform::ProfileFailure::kNone;
  if (!ok && !s.unkept) {
    s.unkept = true;
    s.why_unkept = committed;
  }
  s.saved = true;
  if (s.unkept && computed_ > 0) {
    const std::string words = platform::profile_error_words(platform::error_of(s.why_unkept));
    say_unkept(computed_, words.empty() ? "the cache profile could not be written" : words);
  }
  return ok;
}

}  // namespace vx::cli
