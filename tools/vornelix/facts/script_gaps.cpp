// The scripts of a language that no installed face draws.
#include "facts/facts.hpp"

#include "base/characters.hpp"
#include "base/cli.hpp"
#include "base/output.hpp"
#include "facts/coverage.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/family_name.hpp"
#include "catalogue/freetype.hpp"
#include "catalogue/other_names.hpp"
#include "pattern/pattern.hpp"
#include "select/match.hpp"
#include "select/stand_ins.hpp"

#include FT_BDF_H
#include FT_FONT_FORMATS_H

#include <unicode/uscript.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <unordered_set>

#include <unistd.h>

namespace vx::cli {

namespace fs = std::filesystem;

// Sorts the language's characters by script, counts for each script what every face lacks, and
// reports the scripts that even the best face does not cover. When there is no character to judge,
// it returns before coverage is touched, so the caller may find it still empty.
std::vector<ScriptGap> script_gaps(const std::string& language,
                                   std::optional<CoverageIndex>& coverage) {
  std::vector<ScriptGap> gaps;
  if (language.empty()) return gaps;
  const std::optional<std::vector<char32_t>> chars = language_characters(language);
  if (!chars || chars->empty()) return gaps;
  // The characters by script; those shared by scripts (digits, marks) are
  // no script of their own.
  std::map<std::string, std::vector<char32_t>> by_script;
  for (const char32_t c : *chars) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode code = uscript_getScript(static_cast<UChar32>(c), &status);
    if (U_FAILURE(status) || code == USCRIPT_COMMON || code == USCRIPT_INHERITED) continue;
    by_script[uscript_getName(code)].push_back(c);
  }
  if (by_script.empty()) return gaps;
  // Every script in one pass over the faces' coverage.
  std::vector<std::vector<char32_t>> sets;
  // The sets follow the map's key order. The second walk over by_script steps s along with it, so
  // the map must not change in between.
  for (const auto& [script, cps] : by_script) sets.push_back(cps);
  // Replaces any index the caller already held and leaves the new one for later use.
  CoverageIndex& index = coverage.emplace(false);
  const std::vector<std::vector<std::size_t>> missing_each = index.missing_counts_each(sets);
  std::size_t s = 0;
  for (const auto& [script, cps] : by_script) {
    const std::vector<std::size_t>& missing = missing_each[s++];
    // Missing counts of 30, 4 and 4 for a script of 30 characters give best 4 at face 1, since a
    // tie keeps the earlier face. Counts of 30 and 30 leave best at 30: no face draws any of it,
    // and best_family is not set.
    std::size_t best = cps.size(), at = 0;
    for (std::size_t i = 0; i < missing.size(); ++i)
      if (missing[i] < best) best = missing[i], at = i;
    if (best == 0) continue;
    ScriptGap gap{script, cps.size(), best, {}};
    if (best < cps.size()) gap.best_family = index.entry(at).family;
    gaps.push_back(std::move(gap));
  }
  return gaps;
}

}  // namespace vx::cli
