/*
 * Looks up each code point's general category in ICU and writes the unassigned and private-use
 * ones as a comma-separated list, with the kind in parentheses.
 */
#include "base/char_notes.hpp"

#include "base/utf8.hpp"

#include <unicode/uchar.h>

namespace vx::cli {

bool unassigned(char32_t cp) { return u_charType(static_cast<UChar32>(cp)) == U_UNASSIGNED; }

bool private_use(char32_t cp) { return u_charType(static_cast<UChar32>(cp)) == U_PRIVATE_USE_CHAR; }

std::string noted(const std::vector<char32_t>& cps, bool all) {
  std::string out;
  for (char32_t cp : cps) {
    const char* kind = unassigned(cp) ? "unassigned" : private_use(cp) ? "private use" : nullptr;
    // `kind` is null for an ordinary character, which is listed by its bare name or, without
    // `all`, left out.
    if (kind == nullptr && !all) continue;
    if (!out.empty()) out += ", ";
    out += code_point_name(cp);
    if (kind != nullptr) out += std::string(" (") + kind + ")";
  }
  return out;
}

}  // namespace vx::cli
