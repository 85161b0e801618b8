/*
 * Chooses one catalogue entry for a font request and builds a new pattern from it. The request
 * goes through up to three walks of the entry list, in fixed order: equal family name, substitute
 * of the name's generic group, then name containment. The first walk that admits an entry decides,
 * so a later one runs only when those before it found nothing; weight and slant merely rank the
 * entries admitted within a walk. Nothing is kept between calls, and an optional observer is told
 * how each pass went without influencing the choice.
 */
#include "vx.hpp"

#include "select/match.hpp"

#include "catalogue/catalogue.hpp"
#include "catalogue/lifecycle.hpp"
#include "pattern/pattern.hpp"
#include "select/names.hpp"

namespace vx::select {

using vx::FontEntry;

namespace {

// Walks the catalogue once: the first admitted entry with the highest score
// wins, and a perfect score ends the walk. Admit and WeightAgrees are cheap
// tests of one entry (a prepared name test, one bit test).
template <class Admit, class WeightAgrees>
std::optional<Selection> run_pass(Pass pass, SlantRange slant, Admit admit,
                                  WeightAgrees weight_agrees, MatchObserver* observer) noexcept {
  const FontEntry* best = nullptr;
  Score best_score{false, false};
  bool ended_early = false;
  sweep_entries(catalogue::entries().first, [&](const FontEntry& e) {
    if (!admit(e)) return true;
    const Score score{weight_agrees(e.style_keys), slant_agrees(slant, e.style_keys)};
    // The first admitted entry is taken whatever its score, so poor style never leaves a pass
    // empty. Later ones must score strictly higher: of two equal entries the earlier in list order
    // stays.
    const bool better = best == nullptr || score.value() > best_score.value();
    if (observer != nullptr) observer->candidate(pass, e, score, better);
    if (!better) return true;
    best = &e;
    best_score = score;
    if (score.value() != kPerfectScore) return true;
    // A perfect entry at the end of the list cut nothing short, so this stays false for it.
    ended_early = e.next != nullptr;
    return false;
  });
  // Reported for an empty pass too, with best null.
  if (observer != nullptr) observer->pass_ended(pass, best, ended_early);
  if (best == nullptr) return std::nullopt;
  return Selection{best, pass, best_score};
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
  }
  // Reached only by a value outside the enumerators. Without a default case the compiler can warn
  // when a new pass has no name here.
  return "";
}

// The family pointer is borrowed, so the pattern must outlive the request. An outline value other
// than FcFalse, not just FcTrue, counts as on.
Request request_of(const FcPattern& p) noexcept {
  return {p.family, p.weight, p.slant, p.outline != FcFalse, p.pixelsize};
}

std::optional<Selection> select_entry(const Request& request, MatchObserver* observer) noexcept {
  constexpr Pass kPasses[] = {Pass::kExactFamily, Pass::kSubstitute, Pass::kContainment};
  if (!request.outline) {
    // Even when nothing is walked the observer hears of all three passes, each with the reason.
    for (Pass pass : kPasses) skip(observer, pass, PassSkip::kOutlineOff);
    return std::nullopt;
  }
  const char* family = request.family;
  if (family == nullptr) {
    // Every admission test compares the requested family.
    for (Pass pass : kPasses) skip(observer, pass, PassSkip::kNoFamily);
    return std::nullopt;
  }
  const SlantRange slant = slant_range_of(request.slant);
  const std::int32_t weight = request.weight;
  // Used by the substitute and containment passes; the exact pass compares weight by band instead.
  const auto bold_only = [weight](std::uint8_t keys) { return bold_weight_agrees(weight, keys); };

  // The requested name is folded and hashed once for every entry's tests.
  const NameKey key(family);
  started(observer, Pass::kExactFamily, nullptr);
  const WeightBand band = weight_band_of(weight);
  // An equal family name with the wrong slant still returns here, ahead of a containing name whose
  // style would fit perfectly.
  if (auto s = run_pass(
          Pass::kExactFamily, slant, [&key](const FontEntry& e) { return key.equals(e); },
          [band](std::uint8_t keys) { return banded_weight_agrees(band, keys); }, observer))
    return s;

  // A generic name that finds no substitute falls through to containment, as a name without a
  // group does.
  if (const GenericGroup* group = generic_group_of(family, GroupUse::kMatch)) {
    started(observer, Pass::kSubstitute, group);
    const SubstituteKey substitute(*group);
    if (auto s = run_pass(
            Pass::kSubstitute, slant,
            [&substitute](const FontEntry& e) { return substitute.matches(e); }, bold_only,
            observer))
      return s;
  } else {
    skip(observer, Pass::kSubstitute, PassSkip::kNotGeneric);
  }

  started(observer, Pass::kContainment, nullptr);
  // The last resort: its empty result is the answer for the whole selection.
  return run_pass(
      Pass::kContainment, slant, [&key](const FontEntry& e) { return key.contained_in(e); },
      bold_only, observer);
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
