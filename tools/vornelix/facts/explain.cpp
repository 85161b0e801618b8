// match --explain: the selection passes as FcFontMatch runs them, told step
// by step through the selection code's observer, in words a user knows and
// with the numbers kept.
#include "facts/explain.hpp"

#include "base/cli.hpp"
#include "base/output.hpp"
#include "facts/no_match.hpp"
#include "facts/style.hpp"

#include "pattern/pattern.hpp"
#include "select/match.hpp"
#include "select/stand_ins.hpp"

#include <cstdio>

namespace vx::cli {

namespace {

// The well-known weights by name, as the README and --help name them.
const char* weight_name(std::int32_t weight) {
  // Only the exact values 80, 100 and 200 get a name; any other weight, 75 say, gives an empty
  // string. The blank in front belongs to the name, so callers can print the result straight after
  // the number.
  switch (weight) {
    case 80: return " (regular)";
    case 100: return " (medium)";
    case 200: return " (bold)";
    default: return "";
  }
}

const char* slant_range_text(std::int32_t slant) {
  // The wording restates the bounds that select::slant_range_of decides by, so a change to those
  // bounds has to be made in these strings too.
  switch (select::slant_range_of(slant)) {
    case select::SlantRange::kRoman: return "roman: 0 or less";
    case select::SlantRange::kItalic: return "italic: 1 to 100";
    case select::SlantRange::kOblique: return "oblique: 101 or more";
  }
  return "";
}

// What the first pass asks of a style name for the requested weight.
const char* grouped_weight_test(std::int32_t weight) {
  // The band comes from the selection code and only its description lives here. The three texts
  // leave no gap: 74 falls to the light test, 75 and 100 to the regular one, 101 to the bold one.
  switch (select::weight_band_of(weight)) {
    case select::WeightBand::kLight:
      return "the style name says Light, Thin or Hairline (the light weights: 74 or less)";
    case select::WeightBand::kRegular:
      return "the style name says none of Light, Thin, Hairline, Bold, Heavy or Black (the "
             "regular weights: 75 to 100)";
    case select::WeightBand::kBold:
      return "the style name says Bold, Heavy or Black (the bold weights: 101 or more)";
  }
  return "";
}

// What the later passes ask: Bold alone counts.
const char* bold_weight_test(std::int32_t weight) {
  // There are two outcomes here instead of three bands: a request of 40 and one of 80 get the same
  // test, the absence of Bold, and 101 is the first weight that asks for its presence.
  return weight > 100 ? "the style name says Bold (a bold request: 101 or more; Heavy and Black "
                        "do not count in this pass)"
                      : "the style name does not say Bold (not a bold request: 100 or less; "
                        "Light, Heavy and the like do not count in this pass)";
}

const char* slant_test(std::int32_t slant) {
  // The ranges are not symmetric: an oblique request such as 110 is satisfied by either word,
  // while an italic request such as 100 is satisfied by Italic alone.
  switch (select::slant_range_of(slant)) {
    case select::SlantRange::kRoman: return "the style name says neither Italic nor Oblique";
    case select::SlantRange::kItalic: return "the style name says Italic";
    case select::SlantRange::kOblique: return "the style name says Italic or Oblique";
  }
  return "";
}

// Prints as it goes: the hooks must not throw, so nothing here allocates.
// In JSON mode it writes the members of one object: "request", then
// "passes" (closed by the caller, who adds "face").
class Printer final : public select::MatchObserver {
 public:
  // The request is copied, but its family is a plain pointer, so the text behind it has to outlive
  // the printer.
  Printer(const select::Request& r, bool json) : request_(r), json_(json) {}

  // Has to run before the selection starts: in JSON mode it opens the outer object and the
  // "passes" array, and the hooks below only append to that array.
  void start() noexcept {
    const select::Request& r = request_;
    if (json_) {
      std::printf("{\"request\": {\"family\": ");
      if (r.family != nullptr)
        print_json_string(stdout, r.family);
      else
        std::printf("null");
      std::printf(", \"weight\": %d, \"slant\": %d, \"outline\": %s},\n \"passes\": [", r.weight,
                  r.slant, r.outline ? "true" : "false");
      return;
    }
    // The quotes are printed only around a real family, so a family that is itself called none
    // reads "none" in quotes and a missing one reads none without them.
    std::printf("request: family %s%s%s, weight %d%s, slant %d (%s)%s\n", r.family ? "\"" : "",
                r.family ? r.family : "none", r.family ? "\"" : "", r.weight, weight_name(r.weight),
                r.slant, slant_range_text(r.slant), r.outline ? "" : ", non-outline faces only");
    std::printf(
        "A face scores 2 points when its weight fits and 1 when its slant fits; 3 is perfect.\n"
        "The first face with the best score wins, so among equals the first registered.\n");
  }

  // Writes a complete entry by itself: in JSON mode the object is opened and closed here, so no
  // pass_ended is needed to finish it.
  void pass_skipped(select::Pass pass, select::PassSkip why) noexcept override {
    const char* reason = "";
    switch (why) {
      case select::PassSkip::kOutlineOff:
        reason = "the request asks for non-outline faces, and every face here is an outline font";
        break;
      case select::PassSkip::kNoFamily: reason = "the request names no family"; break;
      case select::PassSkip::kNotGeneric:
        reason = "the family is not a generic name (sans, serif, monospace, ...)";
        break;
      case select::PassSkip::kNoOtherName:
        reason =
            "the passes above found nothing, and no face carries the family as a name in "
            "another language";
        break;
      case select::PassSkip::kNotStandIn:
        reason =
            "the family is not one of the families that installed stand-ins serve for "
            "(Courier, Helvetica, Times New Roman, ... and the generic names)";
        break;
      case select::PassSkip::kNoStandIn:
        reason = "none of the families that stand in for it is installed";
        break;
      case select::PassSkip::kIndexUnbuilt:
        reason = "memory was short to gather the catalogue's names";
        break;
    }
    // The reason goes into the JSON string as it stands, without escaping, so no text above may
    // contain a double quote or a backslash.
    if (json_) {
      std::printf("%s{\"pass\": \"%s\", \"run\": false, \"why_not\": \"%s\"}", separator(),
                  select::pass_name(pass), reason);
      return;
    }
    std::printf("\npass %d, %s: not run: %s\n", number(pass), select::pass_name(pass), reason);
  }

  // In JSON mode this leaves both the pass object and its "candidates" array open; candidate fills
  // the array and pass_ended closes the two. A started pass therefore has to be ended before the
  // next one is reported.
  void pass_started(select::Pass pass, const select::GenericGroup* group) noexcept override {
    admitted_ = 0;
    // The exact-family and other-name passes judge weight by three bands, the rest by Bold alone.
    // For weight 50 the first kind wants Light, Thin or Hairline in the style name, the second
    // only that Bold is absent.
    const bool banded = pass == select::Pass::kExactFamily || pass == select::Pass::kOtherName;
    const char* weight =
        banded ? grouped_weight_test(request_.weight) : bold_weight_test(request_.weight);
    if (json_) {
      std::printf("%s{\"pass\": \"%s\", \"run\": true, \"families\": ", separator(),
                  select::pass_name(pass));
      // This phrase holds family names and quotes of its own, so it needs escaping, unlike the
      // fixed texts printed around it.
      print_json_string(stdout, families(pass, group));
      std::printf(", \"weight_fits_when\": \"%s\", \"slant_fits_when\": \"%s\", \"candidates\": [",
                  weight, slant_test(request_.slant));
      return;
    }
    std::printf("\npass %d, %s: ", number(pass), select::pass_name(pass));
    switch (pass) {
      case select::Pass::kExactFamily:
        std::printf("faces whose family is \"%s\" (letter case aside)\n", request_.family);
        break;
      // This case needs a non-null group. The alternative is optional: with it the line ends in
      // "A" or "B", without it in "A" alone, the three trailing pieces being empty.
      case select::Pass::kSubstitute:
        std::printf("\"%s\" is a generic name: faces whose family is \"%s\"%s%s%s\n",
                    request_.family, group->substitute, group->alternative ? " or \"" : "",
                    group->alternative ? group->alternative : "", group->alternative ? "\"" : "");
        break;
      case select::Pass::kContainment:
        std::printf("faces whose family contains \"%s\"\n", request_.family);
        break;
      case select::Pass::kOtherName:
        std::printf(
            "the passes above found nothing: faces that carry \"%s\" as another family name "
            "(their name in another language)\n",
            request_.family);
        break;
      // Both names come from stand_in_chosen, which has to be called before this pass starts;
      // until then the pointers are null and print as empty text.
      case select::Pass::kStandIn:
        std::printf(
            "the passes above found nothing, and \"%s\" is served by the stand-ins of \"%s\": "
            "faces of \"%s\", its first installed stand-in\n",
            request_.family, stand_in_ != nullptr ? stand_in_->stands_for : "",
            stand_in_family_ != nullptr ? stand_in_family_ : "");
        break;
    }
    std::printf("  weight %d fits when %s\n", request_.weight, weight);
    std::printf("  slant %d fits when %s\n", request_.slant, slant_test(request_.slant));
  }

  void stand_in_chosen(const select::StandIn& row, const char* family) noexcept override {
    stand_in_ = &row;
    stand_in_family_ = family;
  }

  void candidate(select::Pass, const vx::FontEntry& e, select::Score score,
                 bool best) noexcept override {
    // The comma depends on admitted_ before it is raised: it is 0 for the first candidate of a
    // pass, which gets none, and above 0 for the later ones.
    if (json_) {
      std::printf(
          "%s{\"score\": %d, \"weight_fits\": %s, \"slant_fits\": %s, \"best\": %s, "
          "\"family\": ",
          admitted_ > 0 ? ", " : "", score.value(), score.weight ? "true" : "false",
          score.slant ? "true" : "false", best ? "true" : "false");
      print_json_string(stdout, e.family);
      std::printf(", \"style\": ");
      print_json_string(stdout, e.style);
      std::printf(", \"file\": ");
      print_json_string(stdout, e.file);
      std::printf(", \"index\": %u}", e.index);
      ++admitted_;
      return;
    }
    ++admitted_;
    // The run of blanks takes the place of the "best so far" mark, so names still line up between
    // rows with the same verdicts.
    std::printf("  score %d of 3 (weight %s, slant %s)%s  %s / %s  %s (face %u)\n", score.value(),
                score.weight ? "fits" : "does not fit", score.slant ? "fits" : "does not fit",
                best ? "  best so far" : "             ", e.family, e.style, e.file, e.index);
  }

  // Closes what pass_started opened. A null winner means that the pass chose no face; JSON then
  // has "chosen": null, still with the admitted count beside it.
  void pass_ended(select::Pass, const vx::FontEntry* winner, bool ended_early) noexcept override {
    if (json_) {
      std::printf("], \"admitted\": %d, \"ended_early\": %s, \"chosen\": ", admitted_,
                  ended_early ? "true" : "false");
      if (winner == nullptr) {
        std::printf("null}");
        return;
      }
      std::printf("{\"family\": ");
      print_json_string(stdout, winner->family);
      std::printf(", \"style\": ");
      print_json_string(stdout, winner->style);
      std::printf("}}");
      return;
    }
    if (winner == nullptr) {
      std::printf("  admitted no face\n");
      return;
    }
    std::printf("  chosen: %s / %s (%d admitted%s)\n", winner->family, winner->style, admitted_,
                ended_early ? "; a perfect score ended the walk" : "");
  }

 private:
  // The printed number is the enumerator's position counted from 1, so reordering select::Pass
  // renumbers the passes in the text output.
  static int number(select::Pass pass) noexcept { return static_cast<int>(pass) + 1; }

  // The families a pass admits, as one phrase (JSON mode).
  const char* families(select::Pass pass, const select::GenericGroup* group) noexcept {
    // Used by the last branch alone, which serves the exact-family and containment passes; the
    // other three write their own wording.
    const char* how = pass == select::Pass::kContainment ? "containing " : "equal to ";
    if (pass == select::Pass::kOtherName)
      std::snprintf(phrase_, sizeof phrase_, "another name equal to \"%s\"", request_.family);
    else if (pass == select::Pass::kStandIn)
      std::snprintf(phrase_, sizeof phrase_, "equal to \"%s\" (a stand-in for \"%s\")",
                    stand_in_family_ != nullptr ? stand_in_family_ : "",
                    stand_in_ != nullptr ? stand_in_->stands_for : "");
    else if (pass == select::Pass::kSubstitute)
      std::snprintf(phrase_, sizeof phrase_, "equal to \"%s\"%s%s%s", group->substitute,
                    group->alternative ? " or \"" : "",
                    group->alternative ? group->alternative : "", group->alternative ? "\"" : "");
    else
      std::snprintf(phrase_, sizeof phrase_, "%s\"%s\"", how, request_.family);
    // The result points into the printer's own buffer and lasts until the next call. snprintf cuts
    // a longer phrase to 399 characters and still ends it with a null.
    return phrase_;
  }

  // Each call counts as one more pass, so it must be called exactly once for each entry of
  // "passes", whether the pass was run or skipped. The first call gives no comma.
  const char* separator() noexcept { return passes_++ > 0 ? ", " : ""; }

  select::Request request_;
  const select::StandIn* stand_in_ = nullptr;
  const char* stand_in_family_ = nullptr;
  bool json_;
  // Candidates seen in the current pass: reset by pass_started, reported by pass_ended.
  int admitted_ = 0;
  // Entries written to "passes" so far; it moves in JSON mode only, since text output never asks
  // for a separator.
  int passes_ = 0;
  // A fixed member buffer, so that families can build its phrase without allocating inside a
  // noexcept hook.
  char phrase_[400] = {};
};

}  // namespace

int explain_match(const FcPattern* request, bool json) {
  const select::Request r = select::request_of(*request);
  Printer printer(r, json);
  printer.start();
  FcResult result = FcResultNoMatch;
  // The passes are printed during this call, through the printer's hooks, so the output order is
  // start, the passes, then the face. The returned pattern belongs to this function.
  FcPattern* match = select::match(request, &result, &printer);
  if (match == nullptr) {
    // The array and object that start opened are closed on this path too, so the JSON is complete
    // before report_no_match supplies the exit status.
    if (json)
      std::printf("],\n \"face\": null}\n");
    else
      std::printf("\nno face matches\n");
    return report_no_match(request, false);
  }
  FaceRow row = row_of(match);
  // The size shown is the one the request holds, put over whatever row_of took from the match.
  row.pixelsize = r.pixelsize;
  // The row is printed after this, so it must not point into the match.
  pattern::destroy(match);
  if (json) {
    std::printf("],\n \"face\": %s}\n", json_object(row).c_str());
  } else {
    std::printf("\n");
    print_table({row});
  }
  return kFound;
}

}  // namespace vx::cli
