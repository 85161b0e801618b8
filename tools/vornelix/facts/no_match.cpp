/*
 * Explains an empty result in one sentence. report_no_match sets an empty catalogue apart first,
 * because the other explanations speak of installed families. no_match_reason then takes the first
 * cause that applies: outlines refused, no family named, a generic name, or a family that is
 * simply unknown. The last two, like a listing's reason, end with also_hints.
 */
#include "facts/no_match.hpp"

#include "base/cli.hpp"
#include "base/output.hpp"
#include "facts/facts.hpp"
#include "facts/profile_io.hpp"

#include "catalogue/catalogue.hpp"
#include "pattern/pattern.hpp"
#include "select/list.hpp"
#include "select/names.hpp"

#include <cstdio>

namespace vx::cli {

void hint_if_empty_catalogue() {
  if (catalogue::entry_count() != 0) return;
  const std::vector<Registration> entries = registrations();
  if (entries.empty()) {
    std::fprintf(stderr,
                 "vornelix: no fonts are registered; add some with 'vornelix fonts add "
                 "/usr/share/fonts'\n");
    return;
  }
  // Passing true has FreeType examine the readable files as well, since with an empty catalogue
  // the formats and missing names matter. also_hints passes false and so reports only files that
  // are missing, not regular or unreadable.
  std::string why = unreadable_summary(entries, true);
  if (why.empty()) why = "none of them gives a face";
  std::fprintf(stderr, "vornelix: no registered font can be used: %s\n", why.c_str());
}

namespace {

// What a request without a family could name here: the generic names that
// resolve with this catalogue, and an installed family.
std::string working_families() {
  std::string out;
  for (const char* name : {"sans", "serif", "monospace"}) {
    const GenericAnswer a = resolve_generic(name);
    // A generic name that resolves to nothing here is left out, so each one suggested leads to an
    // installed face.
    if (a.family.empty()) continue;
    out += (out.empty() ? "" : ", ") + std::string(name) + " (here " + a.family + ")";
  }
  const std::vector<std::string> families = installed_families();
  if (!families.empty())
    out += (out.empty() ? "" : ", or ") + std::string("an installed family such as '") +
           families.front() + "' ('vornelix list' shows them all)";
  return out;
}

// Why a named family matched nothing beyond the family itself: names kept
// from another LANG, and registered files that give no face.
std::string also_hints() {
  std::string out;
  if (const std::optional<LangDrift> drift = lang_drift()) out += "; " + lang_drift_hint(*drift);
  const std::string unreadable = unreadable_summary(registrations(), false);
  if (!unreadable.empty()) out += " (also: " + unreadable + ")";
  return out;
}

}  // namespace

std::string no_match_reason(const FcPattern* request, bool sort) {
  const std::string family = pattern_string(request, FC_FAMILY);
  // The public API has no getter for the language; the record has it.
  const std::string lang = request->lang != nullptr ? request->lang : "";
  // The getter's result is ignored on purpose: a request without this property leaves the value at
  // true and goes on to the family checks.
  FcBool outline = FcTrue;
  (void)FcPatternGetBool(request, FC_OUTLINE, 0, &outline);
  if (outline == FcFalse)
    return "no face matches --no-outline: every face this library serves is an outline font";
  // An unset language is passed as null rather than as an empty string. The fallback family is
  // mentioned only when sorting, where it was tried as well.
  const std::string fallback = select::fallback_family(lang.empty() ? nullptr : lang.c_str());
  const std::string also = sort ? ", nor the fallback family " + shown_family(fallback) +
                                      " of --sort" +
                                      (lang.empty() ? "" : " (for --lang " + lang + ")")
                                : "";
  if (family.empty()) {
    const std::string works = working_families();
    return "the request names no family" +
           (sort ? " and the fallback family " + shown_family(fallback) + " is not installed"
                 : std::string()) +
           "; faces are chosen by family: add --family NAME" +
           (works.empty() ? std::string() : ": " + works);
  }
  if (select::generic_group_of(family.c_str(), select::GroupUse::kMatch) != nullptr)
    return generic_hint(resolve_generic(family)) + also + "; --explain shows the passes" +
           also_hints();
  return "no installed family is or contains " + shown_family(family) + also +
         "; 'vornelix list' shows the installed families, --explain the passes" + also_hints();
}

std::string list_no_match_reason(const std::optional<std::string>& family) {
  // The group is looked up for listing here, while resolve_generic looks it up again for matching;
  // generic_hint also has words for an answer without a group.
  if (family && select::generic_group_of(family->c_str(), select::GroupUse::kList) != nullptr)
    return generic_hint(resolve_generic(*family)) + also_hints();
  return "no installed family contains " + shown_family(family.value_or("")) +
         "; 'vornelix list' shows every installed face" + also_hints();
}

// The empty catalogue returns kNothing directly, since its hint has already been printed.
int report_no_match(const FcPattern* request, bool sort) {
  if (catalogue::entry_count() == 0) {
    hint_if_empty_catalogue();
    return kNothing;
  }
  return nothing(no_match_reason(request, sort));
}

}  // namespace vx::cli
