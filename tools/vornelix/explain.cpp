// match --explain: the selection passes as FcFontMatch runs them, told step
// by step through the selection code's observer.
#include "cli.hpp"
#include "output.hpp"

#include "font_entry.hpp"
#include "pattern/pattern.hpp"
#include "select/match.hpp"

#include <cstdio>

namespace vx::cli {

namespace {

// Runs a font match and prints how it was decided. explain_match prints the request as the
// selection code understands it, then hands select::match a Printer, whose hooks write a line for
// each skipped pass, started pass, candidate and pass result while the selection is under way. The
// chosen face follows as a table row or as JSON. Because the lines come from the selection itself,
// they follow its real order and scores.
const char* band_name(std::int32_t weight) {
  switch (select::weight_band_of(weight)) {
    case select::WeightBand::kLight: return "light band";
    case select::WeightBand::kRegular: return "regular band";
    case select::WeightBand::kBold: return "bold band";
  }
  return "";
}

const char* slant_name(std::int32_t slant) {
  switch (select::slant_range_of(slant)) {
    case select::SlantRange::kRoman: return "roman";
    case select::SlantRange::kItalic: return "italic";
    case select::SlantRange::kOblique: return "oblique";
  }
  // Reached only for a value outside the three cases above.
  return "";
}

// Prints as it goes: the hooks must not throw, and printf allocates nothing
// of ours.
class Printer final : public select::MatchObserver {
 public:
  // Copies the request, but family is a plain C string pointer, so the text behind it must stay
  // alive while the passes run.
  explicit Printer(const select::Request& r) : request_(r) {}

  void pass_skipped(select::Pass pass, select::PassSkip why) noexcept override {
    const char* reason = "";
    switch (why) {
      case select::PassSkip::kOutlineOff: reason = "the request asks for non-outline faces"; break;
      case select::PassSkip::kNoFamily: reason = "the request names no family"; break;
      case select::PassSkip::kNotGeneric:
        reason = "the family is not a generic name (sans, serif, monospace, ...)";
        break;
    }
    std::printf("pass %-12s  not run: %s\n", select::pass_name(pass), reason);
  }

  void pass_started(select::Pass pass, const select::GenericGroup* group) noexcept override {
    // Reset for each pass, so that the number pass_ended prints counts the candidates of that pass
    // alone.
    admitted_ = 0;
    switch (pass) {
      case select::Pass::kExactFamily:
        std::printf("pass %-12s  families equal to \"%s\"; weight by bands\n",
                    select::pass_name(pass), request_.family);
        break;
      case select::Pass::kSubstitute:
        // This is the one pass that reads group, which must not be null here. With substitute A
        // and alternative B the line says: equal to "A" or "B"; without an alternative the last
        // three strings are empty.
        std::printf(
            "pass %-12s  \"%s\" is generic: families equal to \"%s\"%s%s%s; weight: "
            "BOLD or not\n",
            select::pass_name(pass), request_.family, group->substitute,
            group->alternative ? " or \"" : "", group->alternative ? group->alternative : "",
            group->alternative ? "\"" : "");
        break;
      case select::Pass::kContainment:
        std::printf("pass %-12s  families containing \"%s\"; weight: BOLD or not\n",
                    select::pass_name(pass), request_.family);
        break;
    }
  }

  void candidate(select::Pass, const vx::FontEntry& e, select::Score score,
                 bool best) noexcept override {
    ++admitted_;
    // The blanks are as wide as " best so far", which keeps the family column aligned. The index
    // is padded to four digits, so face 0 ends in \0000.
    std::printf("  score %d (weight %s, slant %s)%s  %s / %s  %s\\%04u\n", score.value(),
                score.weight ? "agrees" : "differs", score.slant ? "agrees" : "differs",
                best ? " best so far" : "            ", e.family, e.style, e.file, e.index);
  }

  void pass_ended(select::Pass, const vx::FontEntry* winner, bool ended_early) noexcept override {
    if (winner == nullptr) {
      std::printf("  admitted nothing\n");
      return;
    }
    // When the walk ended early, the count covers only the candidates seen up to that point.
    std::printf("  chosen: %s / %s (%d admitted%s)\n", winner->family, winner->style, admitted_,
                ended_early ? ", a perfect score ended the walk" : "");
  }

 private:
  select::Request request_;
  int admitted_ = 0;
};

}  // namespace

// With json only the final row changes its form; the explanation before it is plain text either
// way.
int explain_match(const FcPattern* request, bool json) {
  const select::Request r = select::request_of(*request);
  std::printf("request: family %s%s%s, weight %d (%s), slant %d (%s), outline %s\n",
              r.family ? "\"" : "", r.family ? r.family : "none", r.family ? "\"" : "", r.weight,
              band_name(r.weight), r.slant, slant_name(r.slant), r.outline ? "yes" : "no");
  Printer printer(r);
  FcResult result = FcResultNoMatch;
  // The Printer's lines appear during this call, so they stand between the request line and the
  // result. The returned pattern is this function's to destroy.
  FcPattern* match = select::match(request, &result, &printer);
  if (match == nullptr) {
    std::printf("no face matches\n");
    return kNothing;
  }
  std::printf("\n");
  // The row has to be taken before the pattern is destroyed, since it is built from it.
  const FaceRow row = row_of(match);
  pattern::destroy(match);
  if (json)
    print_json({row}, false);
  else
    print_table({row});
  return kFound;
}

}  // namespace vx::cli
