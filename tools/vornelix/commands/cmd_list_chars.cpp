// The coverage listings of `vornelix list` (--char, --text, --lang): the
// faces that draw given characters.
#include "commands/cmd_text.hpp"

#include "base/char_notes.hpp"
#include "base/characters.hpp"
#include "base/cli.hpp"
#include "base/output.hpp"
#include "base/utf8.hpp"
#include "facts/coverage.hpp"
#include "facts/face_language.hpp"
#include "facts/library.hpp"
#include "facts/no_match.hpp"
#include "facts/selection.hpp"
#include "facts/start.hpp"
#include "facts/style.hpp"
#include "facts/text_faces.hpp"

#include <algorithm>
#include <cstdio>

namespace vx::cli {

namespace {

// "U+0065 U+0301" for a need's form as given.
std::string need_name(const Need& n) {
  // Only the first form is named, because the forms of a need are alternatives and a face has to
  // draw just one of them. front() needs at least one form to exist.
  std::string out;
  for (char32_t cp : n.forms.front()) out += (out.empty() ? "" : " ") + code_point_name(cp);
  return out;
}

}  // namespace

// Prints either the faces that draw all of items or the few that come closest, and returns kFound
// only in the first case. items must not be empty: a face counts as complete when it misses
// nothing, which would hold for every face. list_by_characters turns an empty list away before it
// calls this.
int list_covering(const std::optional<std::string>& family, const std::vector<Need>& items,
                  const std::string& what, bool json, const std::string& remark,
                  const std::string& lang) {
  PatternPtr request(FcPatternCreate());
  if (request == nullptr) return fail("out of memory");
  // Without a family the pattern stays empty, and FcFontList then answers with every face.
  if (family)
    FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family->c_str()));
  // This has to come before FcFontList. A status other than kFound ends the command here, before
  // coverage is looked at.
  if (const int status = start_with_faces(json, "[]"); status != kFound) return status;
  const FontSetPtr set(FcFontList(nullptr, request.get(), nullptr));
  if (set == nullptr) return fail("out of memory");
  // Each return below this point comes after index.save(). Its result is dropped on purpose, so a
  // failed save changes neither the listing nor the exit status.
  CoverageIndex index;
  // Holds one count per catalogue position, not per face of the set, so it must be read through
  // position_of.
  const std::vector<std::size_t> missing = index.missing_needs(items);

  // The listed faces in catalogue order, with what each lacks.
  struct Listed {
    // at is the catalogue position that entry(), language() and coverage() take; missing is how
    // many needs the face does not draw, from 0 to items.size().
    std::size_t at, missing;
  };
  std::vector<Listed> listed;
  // A face whose entry has no position in the index is left out.
  for (int i = 0; i < set->nfont; ++i)
    if (const auto at = index.position_of(set->fonts[i]->entry))
      listed.push_back({*at, missing[*at]});
  // No face was listed at all, so the family is the reason rather than the characters, and the
  // message comes from list_no_match_reason.
  if (listed.empty()) {
    (void)index.save();
    if (json) std::puts("[]");
    return nothing(list_no_match_reason(family));
  }
  std::vector<Listed> full;
  for (const Listed& l : listed)
    if (l.missing == 0) full.push_back(l);
  const std::string count =
      std::to_string(items.size()) + (items.size() == 1 ? " character" : " characters");
  if (!full.empty()) {
    // For East Asian characters, the faces made for the language first.
    const bool east_asian =
        std::any_of(items.begin(), items.end(), [](const Need& n) { return n.kind == kEastAsian; });
    // The ranks are looked up once per face and the sort then moves positions only. Lower ranks
    // come first and equal ranks keep catalogue order: ranks 2, 0, 1, 0 give the order 1, 3, 2, 0.
    if (east_asian) {
      std::vector<int> rank(full.size());
      for (std::size_t k = 0; k < full.size(); ++k)
        rank[k] = language_rank(index.language(full[k].at), lang);
      std::vector<std::size_t> order(full.size());
      for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return rank[a] < rank[b]; });
      std::vector<Listed> sorted;
      for (std::size_t k : order) sorted.push_back(full[k]);
      full = std::move(sorted);
    }
    (void)index.save();
    std::vector<FaceRow> rows;
    for (const Listed& l : full) rows.push_back(face_row(index.entry(l.at)));
    if (json)
      print_json(rows, true);
    else
      print_table(rows, "FAMILY (CATALOGUE)");
    if (east_asian) note("faces made for " + lang + " come first (--lang, else LANG)");
    if (!remark.empty()) note(remark);
    return kFound;
  }

  // None draws them all: the closest few, fewest missing first.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const Listed& a, const Listed& b) { return a.missing < b.missing; });
  // Starts with a space so that both messages below read properly with or without a family.
  const std::string where = family ? " of a family containing \"" + *family + "\"" : std::string();
  // The list is sorted by missing, so when the first face lacks every item, all of them do. With a
  // single item this branch is taken whenever no face is complete.
  if (listed.front().missing == items.size()) {
    // Not even one of them: a list of faces that lack them all would mislead.
    (void)index.save();
    if (json) std::puts("[]");
    return nothing("no installed face" + where + " draws any of " + what +
                   (remark.empty() ? "" : " (" + remark + ")") +
                   "; 'vornelix fonts add DIR' registers more fonts");
  }
  // Taking the smaller size matters: resize(5) on a list of two would add three made-up entries
  // for position 0.
  listed.resize(std::min<std::size_t>(listed.size(), 5));
  if (json) {
    std::string out = "[";
    for (std::size_t k = 0; k < listed.size(); ++k) {
      if (k > 0) out += ", ";
      out += json_object(face_row(index.entry(listed[k].at)),
                         {{"missing", std::to_string(listed[k].missing)}});
    }
    std::puts((out + "]").c_str());
  } else {
    std::printf("no face draws all %s; the closest:\n", count.c_str());
    for (const Listed& l : listed) {
      const FontEntry& e = index.entry(l.at);
      std::string lacks;
      // The index gave only counts, so each need is tested again to name it. A face that lacks two
      // of three items ends in something like " (U+00E9, U+4E00)".
      if (items.size() <= 8) {
        // Name what it lacks when the list is short enough to read.
        const Coverage& c = index.coverage(l.at);
        for (const Need& n : items)
          if (!c.draws(n)) lacks += (lacks.empty() ? " (" : ", ") + need_name(n);
        if (!lacks.empty()) lacks += ")";
      }
      std::printf("  %s / %s  %s #%u  lacks %zu of %zu%s\n", e.family, e.style, e.file, e.index,
                  l.missing, items.size(), lacks.c_str());
    }
  }
  (void)index.save();
  // Faces may have been printed by now, but the status still says that nothing matched, since none
  // of them meets the request.
  return nothing("no installed face" + where + " draws all of " + what + "; the closest lacks " +
                 std::to_string(listed.front().missing) + " of " + count +
                 (remark.empty() ? "" : " (" + remark + ")"));
}

// Gathers what --char, --text and --lang ask for into one list of needs, which a single face must
// meet in full, and hands it to list_covering. Input errors are reported here, before the library
// is started.
int list_by_characters(const std::optional<std::string>& family,
                       const std::vector<std::string>& char_values,
                       const std::optional<std::string>& text,
                       const std::optional<std::string>& lang, bool json) {
  // The language for East Asian characters: --lang, else LANG.
  std::string language;
  // --lang has two uses: here it chooses the language that ranks East Asian faces, and further
  // down it adds its own characters to the needs.
  if (lang)
    language = language_of_tag(*lang);
  else if (const char* env = env_lang())
    language = language_of_tag(env);
  const bool have_language = east_asian_language(language);

  std::vector<Need> items;
  std::vector<std::string> what;
  std::vector<char32_t> no_glyph, asked;  // characters given that need no glyph; all given
  // A character that needs no glyph is remembered for the remark but never becomes an item, so no
  // face is turned down for lacking it.
  const auto add_char = [&](char32_t cp) {
    asked.push_back(cp);
    if (!needs_glyph(cp)) return no_glyph.push_back(cp);
    items.push_back({{{cp}}, kPlain});
  };
  for (const std::string& v : char_values) {
    const std::optional<char32_t> cp = parse_char(v);
    if (!cp) return fail(char_problem(v));
    add_char(*cp);
    what.push_back(code_point_name(*cp));
  }
  if (text) {
    if (const std::optional<std::string> problem = text_input_problem("--text", *text))
      return fail(*problem);
    for (const Cluster& c : clusters_of(*text)) {
      // The whole cluster is recorded, yet the characters in it that need no glyph are noted one
      // by one, so a cluster can give both an item and a skipped character.
      asked.insert(asked.end(), c.cps.begin(), c.cps.end());
      for (char32_t cp : c.cps)
        if (!needs_glyph(cp)) no_glyph.push_back(cp);
      if (c.needed.empty()) continue;
      items.push_back({c.forms, need_kind(c, have_language)});
    }
    what.push_back("the characters of the text");
  }
  if (lang) {
    const auto cps = language_characters(*lang);
    if (!cps)
      return fail("ICU's locale data knows no standard characters of the language '" + *lang +
                  "' (try a code such as ko, ja, ru or pt_BR)");
    // These characters go into neither asked nor no_glyph, so the remark speaks only of characters
    // the user gave.
    for (char32_t cp : *cps)
      if (needs_glyph(cp)) items.push_back({{{cp}}, kPlain});
    what.push_back("the " + std::to_string(cps->size()) + " standard characters of " + *lang);
  }
  // East Asian single characters rank faces by language as text's clusters do.
  for (Need& n : items)
    if (n.kind == kPlain && have_language && n.forms.size() == 1 && n.forms[0].size() == 1) {
      // Characters from --char and --lang start as kPlain. Running each through clusters_of
      // applies the same East Asian test that text gets, so both ways of asking order the faces
      // alike.
      std::string one;
      append_utf8(one, n.forms[0][0]);
      const std::vector<Cluster> c = clusters_of(one);
      if (!c.empty() && c.front().east_asian) n.kind = kEastAsian;
    }
  // Each distinct item once.
  std::sort(items.begin(), items.end(), [](const Need& a, const Need& b) {
    // Sorting by forms first puts duplicates side by side for unique, which compares forms alone
    // and keeps the one whose kind sorts first. 'A' given by both --char and --text is thus
    // counted once.
    return a.forms != b.forms ? a.forms < b.forms : a.kind < b.kind;
  });
  items.erase(std::unique(items.begin(), items.end(),
                          [](const Need& a, const Need& b) { return a.forms == b.forms; }),
              items.end());
  std::sort(no_glyph.begin(), no_glyph.end());
  no_glyph.erase(std::unique(no_glyph.begin(), no_glyph.end()), no_glyph.end());
  std::string skipped;
  for (char32_t cp : no_glyph) skipped += (skipped.empty() ? "" : ", ") + code_point_name(cp);
  const std::string why_skipped =
      " needs no glyph of its own (controls and default-ignorable characters such as joiners "
      "and variation selectors are drawn by every face)";
  if (items.empty())
    return fail(skipped.empty() ? "--text holds no character that needs a glyph"
                                : skipped + why_skipped + "; give a character that needs one");
  std::string described;
  // Two parts join as "a and b", three as "a, b and c".
  for (std::size_t i = 0; i < what.size(); ++i)
    described += (i == 0 ? "" : i + 1 == what.size() ? " and " : ", ") + what[i];
  // Named, as such a character is rarely what was meant.
  std::sort(asked.begin(), asked.end());
  asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
  std::string remark;
  if (const std::string odd = noted(asked, false); !odd.empty()) remark = "asked for " + odd;
  if (!skipped.empty())
    remark += (remark.empty() ? "" : "; ") + skipped + why_skipped + ", so it is not asked for";
  return list_covering(family, items, described, json, remark, language);
}

}  // namespace vx::cli
