// What each generic family name resolves to here, and the installed families.
#include "facts/facts.hpp"

#include "base/characters.hpp"
#include "base/cli.hpp"
#include "base/output.hpp"
#include "facts/coverage.hpp"
#include "facts/library.hpp"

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

const std::vector<std::string>& generic_names() {
  static const std::vector<std::string> names = {"monospace", "sans", "serif", "opensymbol",
                                                 "zapfdingbats"};
  return names;
}

// Families that differ only in ASCII case count as one, and the first spelling in catalogue order
// is kept: "Foo Sans" followed by "FOO SANS" gives just "Foo Sans".
std::vector<std::string> installed_families() {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& e : catalogue::entries())
    if (seen.insert(folded(e.family)).second) out.emplace_back(e.family);
  return out;
}

namespace {

// The families of the faces that FreeType reports as fixed-width.
std::vector<std::string> fixed_width_families() {
  FT_Library library = run_library();
  std::vector<std::string> out;
  if (library == nullptr) return out;
  std::set<std::string> seen;
  for (const auto& e : catalogue::entries()) {
    // Only accepted families are in `seen`, so this saves opening further faces of a family
    // already listed. A family whose first face is proportional is still tried on its later faces,
    // and one fixed-width face is enough to list it.
    if (seen.count(folded(e.family)) != 0) continue;
    const catalogue::FacePtr face = catalogue::open_face(library, e.file, e.index);
    if (face != nullptr && FT_IS_FIXED_WIDTH(face.get())) {
      seen.insert(folded(e.family));
      out.emplace_back(e.family);
    }
  }
  return out;
}

std::vector<std::string> families_containing(const char* word) {
  std::vector<std::string> out;
  for (const std::string& f : installed_families())
    if (contains_ignore_case(f.c_str(), word)) out.push_back(f);
  return out;
}

}  // namespace

// An empty `family` in the answer is the sign that nothing was chosen, and callers test for it.
// The candidates are filled only in that case. If the pattern cannot be made, the answer carries
// just the name and its group.
GenericAnswer resolve_generic(const std::string& name) {
  GenericAnswer a;
  a.name = name;
  a.group = select::generic_group_of(name.c_str(), select::GroupUse::kMatch);
  pattern::PatternPtr request(FcPatternCreate());
  if (request == nullptr) return a;
  FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcDefaultSubstitute(request.get());
  // The library's own search, which also says which pass chose.
  if (const auto chosen = select::select_entry(select::request_of(*request))) {
    a.family = chosen->entry->family;
    a.style = chosen->entry->style;
    a.file = chosen->entry->file;
    a.stand_in = chosen->pass == select::Pass::kStandIn;
    return a;
  }
  // The tests below compare the group's own name, not the name that was asked for. A name without
  // a group gives an empty label and so no candidates.
  const std::string label = a.group != nullptr ? a.group->name : "";
  if (label == "monospace")
    a.candidates = fixed_width_families();
  else if (label == "symbol")
    a.candidates = families_containing("Symbol");
  else if (label == "dingbats")
    a.candidates = families_containing("Dingbat");
  return a;
}

// Only spaces count as blanks, and they are told in words because they are hard to see in a
// message: "  Foo " becomes "Foo" in quotes, with 2 leading blanks with one trailing blank.
std::string shown_family(const std::string& family) {
  std::size_t begin = family.find_first_not_of(' ');
  if (begin == std::string::npos) begin = family.size();
  // For a name of blanks alone, find_last_not_of gives npos and adding 1 wraps to 0. With `begin`
  // at the size, `end` is not above it, so the quotes stay empty and the blanks are reported once,
  // as leading.
  const std::size_t end = family.find_last_not_of(' ') + 1;
  std::string out = "\"" + family.substr(begin, end > begin ? end - begin : 0) + "\"";
  const auto blanks = [](std::size_t n, const char* where) {
    return n == 0   ? std::string()
           : n == 1 ? std::string(" with one ") + where + " blank"
                    : " with " + std::to_string(n) + " " + where + " blanks";
  };
  out += blanks(begin, "leading");
  if (end > begin) out += blanks(family.size() - end, "trailing");
  return out;
}

// Meant for an answer in which no face was chosen: the text says that nothing is installed without
// looking at `a.family`.
std::string generic_hint(const GenericAnswer& a) {
  std::string out = "\"" + a.name + "\"";
  if (a.group != nullptr) {
    out += " stands for the family " + shown_family(a.group->substitute);
    if (a.group->alternative != nullptr) out += " or " + shown_family(a.group->alternative);
    out += ", which is not installed, and no installed family contains \"" + a.name + "\"";
    // The row is looked up by the name asked for, and its null slots are skipped.
    if (const select::StandIn* row = select::stand_in_of(a.name.c_str())) {
      std::vector<std::string> families;
      for (const char* f : row->families)
        if (f != nullptr) families.emplace_back(f);
      out += ", nor is any family that stands in for it (" + joined(families, 4) + ")";
    }
  } else {
    out += " is no installed family";
  }
  if (a.candidates.empty()) return out + "; 'vornelix list' shows the installed families";
  const bool fixed = a.group != nullptr && std::strcmp(a.group->name, "monospace") == 0;
  out += fixed ? "; installed fixed-width families: " : "; installed families like it: ";
  // The list is known not to be empty here, because the return above has taken that case; front()
  // relies on it.
  out += joined(a.candidates) + "; try --family '" + a.candidates.front() + "'";
  return out;
}

}  // namespace vx::cli
