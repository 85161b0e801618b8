// Which installed face draws each cluster of a text (`vornelix text`): the
// text's distinct needs, and the face chosen for each with how it was found.
#pragma once

#include "base/characters.hpp"
#include "facts/coverage.hpp"
#include "facts/selection.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vx::cli {

// How a run's face was found.
enum class ChosenBy { kMatch, kFamily, kFallback, kEmoji, kNone };

// The word for how a face was found ("match", "same family", ...).
const char* chosen_word(ChosenBy by);

// The face chosen for a need (none: no face draws it).
struct Choice {
  std::optional<std::size_t> face;
  ChosenBy by = ChosenBy::kNone;
  friend bool operator==(const Choice&, const Choice&) = default;
};

// Entry positions ordered by style score, best first, catalogue order
// among equals.
std::vector<std::size_t> by_score(std::vector<std::size_t> faces, const CoverageIndex& index,
                                  const StyleRequest& r);

// The kinds of need, for ranking faces.
enum NeedKind : int {
  kPlain,      // text presentation: faces that are not colour faces first
  kEmoji,      // emoji presentation: colour faces first
  kEastAsian,  // Han and its neighbours with a language: faces made for it first
  kKinds
};

// The kind of need of a cluster.
int need_kind(const Cluster& c, bool have_language);

// The distinct needs of a text's clusters (a text of a million characters
// has a few thousand distinct ones), and where each cluster is with the index
// of its need: what is kept of a text, in linear time and little memory.
struct Needs {
  struct At {
    std::size_t offset, length, need;
  };
  std::vector<Need> needs;
  std::vector<At> clusters;
};
std::optional<Needs> needs_of(const std::string& text, bool have_language);

// The face for each need: a colour face for emoji presentation when one draws
// it (the first in the order below); otherwise the matched face when it draws
// it, else the best of the other faces of its family, then of every face of
// the catalogue, each group in style-score order. Within a group a face of
// the request's language goes first for East Asian needs, and colour faces go
// last for text.
std::vector<Choice> choose_faces(const std::vector<Need>& needs, CoverageIndex& index,
                                 const StyleRequest& request, std::optional<std::size_t> matched,
                                 const std::string& lang);

}  // namespace vx::cli
