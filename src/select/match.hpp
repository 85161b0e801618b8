// Best-match selection: the scoring passes over the catalogue and the result
// pattern, with an optional observer that sees every step (the command-line
// tool's explanation runs the very same passes through it).
#pragma once

#include "vx.hpp"

#include "catalogue/other_names.hpp"
#include "font_entry.hpp"
#include "select/names.hpp"

#include <cstdint>
#include <optional>

namespace vx::select {

// The passes, in the order they run; the first that yields an entry ends the
// search. The last two run only when the first three admit nothing, so a
// request that those answer keeps their answer.
enum class Pass : std::uint8_t {
  kExactFamily,  // family equal to the request's; banded weight test
  kSubstitute,   // family equal to the generic group's substitute; bold-only test
  kContainment,  // family containing the request's; bold-only test
  kOtherName,    // another family name of the face equal to the request's; banded test
  kStandIn,      // the first installed stand-in family of the request's row; bold-only test
};
inline constexpr Pass kAllPasses[] = {Pass::kExactFamily, Pass::kSubstitute, Pass::kContainment,
                                      Pass::kOtherName, Pass::kStandIn};
// "exact family", "substitute", "containment", "other name", "stand-in".
[[nodiscard]] const char* pass_name(Pass pass) noexcept;

// Why a pass admitted nothing without looking at any entry.
enum class PassSkip : std::uint8_t {
  kOutlineOff,    // the request's outline is false: no pass runs
  kNoFamily,      // the request has no family
  kNotGeneric,    // the family is no generic name (substitute pass only)
  kNoOtherName,   // no face carries the family as another name
  kNotStandIn,    // the family reaches no row of the stand-in table
  kNoStandIn,     // no stand-in family of its row is installed
  kIndexUnbuilt,  // the names could not be gathered (memory was short)
};

struct StandIn;

// An admitted entry's agreement with the request; weight counts twice.
struct Score {
  bool weight;
  bool slant;
  [[nodiscard]] constexpr int value() const noexcept { return (weight ? 2 : 0) + (slant ? 1 : 0); }
};
constexpr int kPerfectScore = 3;

// The two scores the passes give an entry's style keys: with the banded
// weight test (exact family, other name), and with the bold-only test
// (substitute, containment, stand-in).
[[nodiscard]] inline Score banded_score(WeightBand band, SlantRange slant,
                                        std::uint8_t style_keys) noexcept {
  return {banded_weight_agrees(band, style_keys), slant_agrees(slant, style_keys)};
}
[[nodiscard]] inline Score bold_only_score(std::int32_t weight, SlantRange slant,
                                           std::uint8_t style_keys) noexcept {
  return {bold_weight_agrees(weight, style_keys), slant_agrees(slant, style_keys)};
}

// What selection reads of a request pattern.
struct Request {
  const char* family;  // null when absent
  std::int32_t weight;
  std::int32_t slant;
  bool outline;
  double pixelsize;  // only copied into the result
};
[[nodiscard]] Request request_of(const FcPattern& p) noexcept;

// The winner of a search: the entry, the pass that chose it, its score.
struct Selection {
  const vx::FontEntry* entry;
  Pass pass;
  Score score;
};

// Receives the steps of a search as they happen. Every hook defaults to
// doing nothing. Hooks must not throw; entries are borrowed from the
// catalogue for the duration of the call.
class MatchObserver {
 public:
  // A pass that did not run, and why.
  virtual void pass_skipped(Pass, PassSkip) noexcept {}
  // A pass starts walking the catalogue; group is the generic group of the
  // substitute pass, null for the other passes.
  virtual void pass_started(Pass, const GenericGroup* /*group*/) noexcept {}
  // An admitted entry with its score; best when it became the pass's best so
  // far (it beat every earlier one; ties keep the earlier entry).
  virtual void candidate(Pass, const vx::FontEntry&, Score, bool /*best*/) noexcept {}
  // The stand-in pass is about to walk the faces of `family`, the first
  // installed family of `row`.
  virtual void stand_in_chosen(const StandIn& /*row*/, const char* /*family*/) noexcept {}
  // A pass finished. winner is null when nothing was admitted; ended_early
  // when a perfect score stopped the walk before the end of the list.
  virtual void pass_ended(Pass, const vx::FontEntry* /*winner*/, bool /*ended_early*/) noexcept {}

 protected:
  ~MatchObserver() = default;
};

// Which passes a search runs: all of them, only the first three (exact
// family, substitute, containment), or only the later two (for a request
// whose first three passes were run already and found nothing).
enum class Passes : std::uint8_t { kAll, kFirst, kLater };

// The score that the exact-family pass gives `e` for `request`; the tool
// ranks the faces of a family by it.
[[nodiscard]] Score style_score(const Request& request, const vx::FontEntry& e) noexcept;

// Runs the passes over the catalogue list for `request`. Nothing when the
// outline is false, the request has no family, or no pass admits an entry.
// The first three passes allocate nothing; the later ones gather the
// catalogue's names on their first run after the catalogue changed. With a
// null observer it does no explanation work.
[[nodiscard]] std::optional<Selection> select_entry(const Request& request,
                                                    MatchObserver* observer = nullptr,
                                                    Passes passes = Passes::kAll) noexcept;

// Whether the other-name and stand-in passes run (and FcFontList's use of
// them): on, but for the differential tests that compare them off and on.
void later_passes_set_for_testing(bool on) noexcept;
[[nodiscard]] bool later_passes_on() noexcept;

// The name index of the current catalogue with the stand-in table's request
// names as probes, built on first need (catalogue::name_index); null when
// memory is short.
[[nodiscard]] catalogue::NameIndex* names_for_later_passes() noexcept;

// New pattern describing `winner`: its family (a copy), the weight and slant
// its style describes, the given pixel size, the entry; every other field at
// its default. Null when it cannot be allocated. Caller owns; release with
// pattern::destroy.
[[nodiscard]] FcPattern* make_result(const vx::FontEntry& winner, double pixelsize) noexcept;

// The best match: a new pattern (caller owns) and FcResultMatch in *result,
// or null and FcResultNoMatch (also when the result cannot be allocated).
// result may be null. A null request gives null and leaves *result alone.
[[nodiscard]] FcPattern* match(const FcPattern* request, FcResult* result,
                               MatchObserver* observer = nullptr) noexcept;
[[nodiscard]] FcPattern* match(const Request& request, FcResult* result,
                               MatchObserver* observer = nullptr) noexcept;

}  // namespace vx::select
