// Best-match selection: the scoring passes over the catalogue and the result
// pattern, with an optional observer that sees every step (the command-line
// tool's explanation runs the very same passes through it).
#pragma once

#include "vx.hpp"

#include "font_entry.hpp"
#include "select/names.hpp"

#include <cstdint>
#include <optional>

namespace vx::select {

// The passes, in the order they run; the first that yields an entry ends the
// search.
enum class Pass : std::uint8_t {
  kExactFamily,  // family equal to the request's; banded weight test
  kSubstitute,   // family equal to the generic group's substitute; bold-only test
  kContainment,  // family containing the request's; bold-only test
};
// "exact family", "substitute", "containment".
[[nodiscard]] const char* pass_name(Pass pass) noexcept;

// Why a pass admitted nothing without looking at any entry.
enum class PassSkip : std::uint8_t {
  kOutlineOff,  // the request's outline is false: no pass runs
  kNoFamily,    // the request has no family
  kNotGeneric,  // the family is no generic name (substitute pass only)
};

// An admitted entry's agreement with the request; weight counts twice.
struct Score {
  bool weight;
  bool slant;
  [[nodiscard]] constexpr int value() const noexcept { return (weight ? 2 : 0) + (slant ? 1 : 0); }
};
constexpr int kPerfectScore = 3;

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
  // A pass finished. winner is null when nothing was admitted; ended_early
  // when a perfect score stopped the walk before the end of the list.
  virtual void pass_ended(Pass, const vx::FontEntry* /*winner*/, bool /*ended_early*/) noexcept {}

 protected:
  ~MatchObserver() = default;
};

// Runs the passes over the catalogue list for `request`. Nothing when the
// outline is false, the request has no family, or no pass admits an entry.
// Allocates nothing; with a null observer it does no explanation work.
[[nodiscard]] std::optional<Selection> select_entry(const Request& request,
                                                    MatchObserver* observer = nullptr) noexcept;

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
