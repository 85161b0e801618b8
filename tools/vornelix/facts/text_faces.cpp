/*
 * Decides which installed face draws each cluster of a text. needs_of cuts the text into clusters
 * and folds equal ones into one need; choose_faces then finds a face for each need, trying colour
 * faces for emoji first and then the matched face, its family and the rest. Faces are passed
 * around as positions in the CoverageIndex, and the choices run parallel to the needs, so neither
 * may be reordered between the steps.
 */
#include "facts/text_faces.hpp"

#include "facts/face_language.hpp"

#include <algorithm>
#include <unordered_map>

namespace vx::cli {

const char* chosen_word(ChosenBy by) {
  switch (by) {
    case ChosenBy::kMatch: return "match";
    case ChosenBy::kFamily: return "same family";
    case ChosenBy::kFallback: return "fallback";
    case ChosenBy::kEmoji: return "colour emoji";
    case ChosenBy::kNone: break;
  }
  return "none";
}

std::vector<std::size_t> by_score(std::vector<std::size_t> faces, const CoverageIndex& index,
                                  const StyleRequest& r) {
  // Indexed by face number, not by place in faces, hence the size of the whole index. The stable
  // sort keeps the given order among equals: faces 4, 1, 7 with scores 2, 3, 2 become 1, 4, 7.
  std::vector<int> score(index.size(), 0);
  for (std::size_t i : faces) score[i] = cli::style_score(r, index.entry(i));
  std::stable_sort(faces.begin(), faces.end(),
                   [&](std::size_t a, std::size_t b) { return score[a] > score[b]; });
  return faces;
}

// Emoji presentation goes before the East Asian test. Without a language there is nothing to rank
// East Asian faces by, so such a cluster counts as plain.
int need_kind(const Cluster& c, bool have_language) {
  if (c.presentation == Presentation::kEmoji) return kEmoji;
  if (c.east_asian && have_language) return kEastAsian;
  return kPlain;
}

std::optional<Needs> needs_of(const std::string& text, bool have_language) {
  Needs out;
  std::unordered_map<std::u32string, std::size_t> seen;
  std::u32string key;
  const bool ok = for_each_cluster(text, [&](Cluster& c) {
    const int kind = need_kind(c, have_language);
    // The kind leads the key, so that the same characters wanted in two kinds stay separate needs.
    key.assign(1, static_cast<char32_t>(kind));
    for (const std::vector<char32_t>& form : c.forms) {
      key.append(form.begin(), form.end());
      key.push_back(0xFFFFFFFF);  // no code point: ends a form
    }
    auto it = seen.find(key);
    if (it == seen.end()) {
      // The size before push_back is the new need's position. The text "aba" gives two needs, and
      // its clusters refer to 0, 1, 0. The key is complete by now, so the forms can be moved out.
      it = seen.emplace(key, out.needs.size()).first;
      out.needs.push_back({std::move(c.forms), kind});
    }
    out.clusters.push_back({c.offset, c.length, it->second});
  });
  if (!ok || out.clusters.empty()) return std::nullopt;
  return out;
}

std::vector<Choice> choose_faces(const std::vector<Need>& needs, CoverageIndex& index,
                                 const StyleRequest& request, std::optional<std::size_t> matched,
                                 const std::string& lang) {
  std::vector<Choice> choices(needs.size());
  // A lower rank is preferred. Colour helps an emoji and counts against the other kinds; for East
  // Asian text it adds 4 to the language rank.
  const CoverageIndex::Rank rank = [&lang](int kind, const FaceLanguage& l) {
    switch (kind) {
      case kEmoji: return l.color ? 0 : 1;
      case kEastAsian: return language_rank(l, lang) + (l.color ? 4 : 0);
      default: return l.color ? 1 : 0;
    }
  };

  // The three groups of faces, in order.
  std::vector<bool> tried(index.size(), false);
  // tried keeps the groups disjoint. Without a matched face there is only the fallback group, and
  // it holds every face.
  std::vector<std::pair<std::vector<std::size_t>, ChosenBy>> groups;
  if (matched) {
    groups.push_back({{*matched}, ChosenBy::kMatch});
    tried[*matched] = true;
    std::vector<std::size_t> family;
    const char* name = index.entry(*matched).family;
    for (std::size_t i = 0; i < index.size(); ++i)
      if (!tried[i] && equal_ignore_case(index.entry(i).family, name))
        family.push_back(i), tried[i] = true;
    groups.push_back({by_score(std::move(family), index, request), ChosenBy::kFamily});
  }
  std::vector<std::size_t> rest;
  for (std::size_t i = 0; i < index.size(); ++i)
    if (!tried[i]) rest.push_back(i);
  groups.push_back({by_score(std::move(rest), index, request), ChosenBy::kFallback});

  std::vector<std::size_t> open;
  // Emoji first, along every group at once: only a colour face will do here.
  for (std::size_t n = 0; n < needs.size(); ++n)
    if (needs[n].kind == kEmoji) open.push_back(n);
  if (!open.empty()) {
    std::vector<std::size_t> all;
    for (const auto& g : groups) all.insert(all.end(), g.first.begin(), g.first.end());
    std::vector<Need> asked;
    for (std::size_t n : open) asked.push_back(needs[n]);
    const CoverageIndex::Rank colour_only = [](int, const FaceLanguage& l) {
      return l.color ? 0 : 1000;
    };
    const auto found = index.best_drawing_each(all, asked, kKinds, colour_only);
    // A rank of 1000 puts other faces last but does not rule them out, so the face found is tested
    // for colour before it is taken. An emoji that gets none stays open for the groups below.
    for (std::size_t k = 0; k < open.size(); ++k)
      if (found[k] && index.language(*found[k]).color)
        choices[open[k]] = {found[k], ChosenBy::kEmoji};
  }

  open.clear();
  for (std::size_t n = 0; n < needs.size(); ++n)
    if (!choices[n].face) open.push_back(n);
  // Each group is asked only for what the earlier ones left open, so the matched face keeps a need
  // it can draw even if a later face would rank better. Needs still open at the end keep a choice
  // without a face.
  for (const auto& [order, by] : groups) {
    if (open.empty()) break;
    if (order.empty()) continue;
    std::vector<Need> asked;
    for (std::size_t n : open) asked.push_back(needs[n]);
    const auto found = index.best_drawing_each(order, asked, kKinds, rank);
    std::vector<std::size_t> still;
    for (std::size_t k = 0; k < open.size(); ++k) {
      if (found[k])
        choices[open[k]] = {found[k], by};
      else
        still.push_back(open[k]);
    }
    open = std::move(still);
  }
  return choices;
}

}  // namespace vx::cli
