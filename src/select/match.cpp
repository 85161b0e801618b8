#include "vx.hpp"

#include "select/match.hpp"

#include "catalogue/catalogue.hpp"
#include "catalogue/lifecycle.hpp"
#include "catalogue/other_names.hpp"
#include "pattern/pattern.hpp"
#include "select/names.hpp"
#include "select/stand_ins.hpp"

namespace vx::select {

using vx::FontEntry;

namespace {

// Whether the later passes run; a test-only switch.
constinit bool g_later_passes = true;

// What the index remembers of a name for selection: the first three passes
// admitted nothing for it. Their admissions depend on the name alone, and
// the index goes whenever the catalogue changes, so the next request of the
// name goes straight to the later passes.
constexpr std::uint8_t kFirstPassesMiss = 1;

// Walks entries once, as `sweep` offers them in list order: the first
// admitted entry with the highest score wins, and a perfect score ends the
// walk. Admit and ScoreOf are cheap tests of one entry (a prepared name test,
// bit tests). `sweep` calls its visitor with each entry until the visitor
// returns false, and returns whether an entry followed the one it stopped at;
// so the sweep tests for the end of the list only where a walk ends early,
// not at every entry.
template <class Sweep, class Admit, class ScoreOf>
std::optional<Selection> run_pass(Pass pass, Sweep sweep, Admit admit, ScoreOf score_of,
                                  MatchObserver* observer) noexcept {
  const FontEntry* best = nullptr;
  Score best_score{false, false};
  int best_value = -1;  // below every score while nothing is admitted
  const bool ended_early = sweep([&](const FontEntry& e) {
    if (!admit(e)) return true;
    const Score score = score_of(e.style_keys);
    const int value = score.value();
    const bool better = value > best_value;
    if (observer != nullptr) observer->candidate(pass, e, score, better);
    if (!better) return true;
    best = &e;
    best_score = score;
    best_value = value;
    return value != kPerfectScore;
  });
  if (observer != nullptr) observer->pass_ended(pass, best, ended_early);
  if (best == nullptr) return std::nullopt;
  return Selection{best, pass, best_score};
}

// The whole catalogue, in list order.
template <class Admit, class ScoreOf>
std::optional<Selection> run_catalogue_pass(Pass pass, Admit admit, ScoreOf score_of,
                                            MatchObserver* observer) noexcept {
  const auto sweep = [](auto&& visit) {
    bool ended_early = false;
    sweep_entries(catalogue::entries().first, [&](const FontEntry& e) {
      if (visit(e)) return true;
      ended_early = e.next != nullptr;
      return false;
    });
    return ended_early;
  };
  return run_pass(pass, sweep, admit, score_of, observer);
}

// A chain of the name index, every entry of it admitted.
template <class ScoreOf>
std::optional<Selection> run_chain_pass(Pass pass, const catalogue::NameIndex& index,
                                        const StandInChain& chain, ScoreOf score_of,
                                        MatchObserver* observer) noexcept {
  const auto sweep = [&](auto&& visit) {
    std::uint32_t seen = 0;
    bool ended_early = false;
    index.for_each(chain.head, [&](const FontEntry& e) {
      ++seen;
      if (visit(e)) return true;
      ended_early = seen != chain.count;
      return false;
    });
    return ended_early;
  };
  return run_pass(
      pass, sweep, [](const FontEntry&) { return true; }, score_of, observer);
}

void skip(MatchObserver* observer, Pass pass, PassSkip why) noexcept {
  if (observer != nullptr) observer->pass_skipped(pass, why);
}

void started(MatchObserver* observer, Pass pass, const GenericGroup* group) noexcept {
  if (observer != nullptr) observer->pass_started(pass, group);
}

}  // namespace

const char* pass_name(Pass pass) noexcept {
  switch (pass) {
    case Pass::kExactFamily: return "exact family";
    case Pass::kSubstitute: return "substitute";
    case Pass::kContainment: return "containment";
    case Pass::kOtherName: return "other name";
    case Pass::kStandIn: return "stand-in";
  }
  return "";
}

void later_passes_set_for_testing(bool on) noexcept { g_later_passes = on; }
bool later_passes_on() noexcept { return g_later_passes; }

// The family pointer is borrowed, so the pattern must outlive the request. An outline value other
// than FcFalse, not just FcTrue, counts as on.
Request request_of(const FcPattern& p) noexcept {
  return {p.family, p.weight, p.slant, p.outline != FcFalse, p.pixelsize};
}

catalogue::NameIndex* names_for_later_passes() noexcept {
  if (catalogue::NameIndex* const built = catalogue::name_index_if_built()) return built;
  const char* probes[kStandInRequestNames];
  const std::size_t n = stand_in_request_names(probes, std::size(probes));
  return catalogue::name_index({probes, n});
}

namespace {

// The other-name and stand-in passes, for a request that the first three
// passes answered with nothing.
std::optional<Selection> later_passes(const NameKey& key, const char* family, SlantRange slant,
                                      std::int32_t weight, MatchObserver* observer) noexcept {
  catalogue::NameIndex* const index = names_for_later_passes();
  if (index == nullptr) {
    skip(observer, Pass::kOtherName, PassSkip::kIndexUnbuilt);
    skip(observer, Pass::kStandIn, PassSkip::kIndexUnbuilt);
    return std::nullopt;
  }
  catalogue::NameSlot* const slot = index->find(key.folded_text(), key.length(), key.hash());
  if (slot == nullptr) {
    // The index knows every family name of every face and every name that
    // the stand-in table or a generic group answers to: a name it does not
    // know is no face's other name and reaches no stand-in row.
    skip(observer, Pass::kOtherName, PassSkip::kNoOtherName);
    skip(observer, Pass::kStandIn, PassSkip::kNotStandIn);
    return std::nullopt;
  }
  slot->memo = kFirstPassesMiss;

  if (const auto chain = other_name_chain(key, *index)) {
    started(observer, Pass::kOtherName, nullptr);
    const WeightBand band = weight_band_of(weight);
    return run_chain_pass(
        Pass::kOtherName, *index, *chain,
        [band, slant](std::uint8_t keys) { return banded_score(band, slant, keys); }, observer);
  }
  skip(observer, Pass::kOtherName, PassSkip::kNoOtherName);

  const StandIn* const row = stand_in_of(family);
  if (row == nullptr) {
    skip(observer, Pass::kStandIn, PassSkip::kNotStandIn);
    return std::nullopt;
  }
  const auto chain = installed_stand_in(*row, *index);
  if (!chain) {
    skip(observer, Pass::kStandIn, PassSkip::kNoStandIn);
    return std::nullopt;
  }
  if (observer != nullptr) observer->stand_in_chosen(*row, chain->family);
  started(observer, Pass::kStandIn, generic_group_of(family, GroupUse::kMatch));
  return run_chain_pass(
      Pass::kStandIn, *index, *chain,
      [weight, slant](std::uint8_t keys) { return bold_only_score(weight, slant, keys); },
      observer);
}

// Whether an earlier request of this name found nothing in the first three
// passes of the current catalogue.
bool first_passes_missed(const NameKey& key) noexcept {
  const catalogue::NameIndex* const index = catalogue::name_index_if_built();
  if (index == nullptr) return false;
  const catalogue::NameSlot* slot = index->find(key.folded_text(), key.length(), key.hash());
  return slot != nullptr && slot->memo == kFirstPassesMiss;
}

}  // namespace

std::optional<Selection> select_entry(const Request& request, MatchObserver* observer,
                                      Passes passes) noexcept {
  if (!request.outline) {
    for (Pass pass : kAllPasses) skip(observer, pass, PassSkip::kOutlineOff);
    return std::nullopt;
  }
  const char* family = request.family;
  if (family == nullptr) {
    // Every admission test compares the requested family.
    for (Pass pass : kAllPasses) skip(observer, pass, PassSkip::kNoFamily);
    return std::nullopt;
  }
  const SlantRange slant = slant_range_of(request.slant);
  const std::int32_t weight = request.weight;
  const auto bold_only = [weight, slant](std::uint8_t keys) {
    return bold_only_score(weight, slant, keys);
  };

  // The requested name is folded and hashed once for every entry's tests.
  const NameKey key(family);
  if (passes == Passes::kLater)
    return g_later_passes ? later_passes(key, family, slant, weight, observer) : std::nullopt;
  // An explanation shows every pass, so it never takes the shortcut.
  if (passes == Passes::kAll && g_later_passes && observer == nullptr && first_passes_missed(key))
    return later_passes(key, family, slant, weight, observer);

  started(observer, Pass::kExactFamily, nullptr);
  const WeightBand band = weight_band_of(weight);
  if (auto s = run_catalogue_pass(
          Pass::kExactFamily, [&key](const FontEntry& e) { return key.equals(e); },
          [band, slant](std::uint8_t keys) { return banded_score(band, slant, keys); }, observer))
    return s;

  if (const GenericGroup* group = generic_group_of(family, GroupUse::kMatch)) {
    started(observer, Pass::kSubstitute, group);
    const SubstituteKey substitute(*group);
    if (auto s = run_catalogue_pass(
            Pass::kSubstitute, [&substitute](const FontEntry& e) { return substitute.matches(e); },
            bold_only, observer))
      return s;
  } else {
    skip(observer, Pass::kSubstitute, PassSkip::kNotGeneric);
  }

  started(observer, Pass::kContainment, nullptr);
  if (auto s = run_catalogue_pass(
          Pass::kContainment, [&key](const FontEntry& e) { return key.contained_in(e); }, bold_only,
          observer))
    return s;
  if (passes == Passes::kFirst || !g_later_passes) return std::nullopt;
  return later_passes(key, family, slant, weight, observer);
}

Score style_score(const Request& request, const FontEntry& e) noexcept {
  return banded_score(weight_band_of(request.weight), slant_range_of(request.slant), e.style_keys);
}

// The caller owns the pattern. Null means memory ran out, never that nothing matched.
FcPattern* make_result(const FontEntry& winner, double pixelsize) noexcept {
  FcPattern* p = pattern::create();
  if (p == nullptr) return nullptr;
  // The family copy is part of the answer: a result without it would compare
  // unequal to the same answer made with memory to spare.
  p->family = copy_string(winner.family);
  if (p->family == nullptr) {
    // The half-made pattern has no other owner yet, so it is destroyed before leaving.
    pattern::destroy(p);
    return nullptr;
  }
  // Weight and slant describe the face that won, not what was asked for; only the pixel size is
  // carried over from the request.
  const StyleDescription d = describe_style(winner.style_keys);
  p->weight = d.weight;
  p->slant = d.slant;
  p->pixelsize = pixelsize;
  catalogue::attach_entry(*p, winner);
  return p;
}

FcPattern* match(const Request& request, FcResult* result, MatchObserver* observer) noexcept {
  FcPattern* found = nullptr;
  if (const auto s = select_entry(request, observer))
    found = make_result(*s->entry, request.pixelsize);
  // Follows the pattern, not the selection: a chosen entry whose pattern could not be made reports
  // no match, so a match always comes with a non-null return.
  if (result != nullptr) *result = found != nullptr ? FcResultMatch : FcResultNoMatch;
  return found;
}

FcPattern* match(const FcPattern* request, FcResult* result, MatchObserver* observer) noexcept {
  // Returns before result is touched, so the caller's variable keeps its earlier value.
  if (request == nullptr) return nullptr;
  return match(request_of(*request), result, observer);
}

}  // namespace vx::select
