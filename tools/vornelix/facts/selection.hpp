// What the selection decides for a request, for `show` and `text`: the face
// it chooses and the words for how it chose it, a face's style score against
// the request, and the language a request or the environment names.
#pragma once

#include "font_entry.hpp"
#include "select/match.hpp"

#include "vornelix.h"

#include <optional>
#include <string>

namespace vx::cli {

// The selection's reading of a request (its family, weight, slant).
using StyleRequest = select::Request;
StyleRequest style_request_of(const FcPattern& request);

// The face FcFontMatch chooses for `request`, or null.
const FontEntry* matched_entry(const StyleRequest& request);

// The face FcFontMatch (`sort`: FcFontSort, which retries once with its
// fallback family) chooses for `request`, with how it was chosen in words:
// "chosen by the <pass> pass, score S of 3", after "nothing matched, so
// --sort retried with "<family>": " when the retry chose it.
struct ChosenFace {
  const FontEntry* entry;
  std::string how;
};
std::optional<ChosenFace> choose_face(const FcPattern& request, bool sort);

// The style score of the match's exact-family pass: weight counts twice,
// slant once.
int style_score(const StyleRequest& request, const FontEntry& entry);

// The selection's words for a weight ("light", "regular", "bold") and a
// slant ("roman", "italic", "oblique"), by the bands its tests use.
const char* weight_words(int weight);
const char* slant_words(int slant);

// The language the request names (FC_LANG as the record keeps it; the
// public API has no getter for it), "" when none.
std::string request_language(const FcPattern& request);
// LANG of the environment, or null.
const char* env_lang();

}  // namespace vx::cli
