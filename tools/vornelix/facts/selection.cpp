/*
 * Passes a request to the select module and hands its decisions back as entries, scores and words
 * that the tool can print. choose_face also composes the sentence that explains the choice; the
 * other functions forward to a single call or field.
 */
#include "facts/selection.hpp"

#include "pattern/pattern.hpp"
#include "platform/platform.hpp"
#include "select/list.hpp"
#include "select/names.hpp"

namespace vx::cli {

StyleRequest style_request_of(const FcPattern& request) { return select::request_of(request); }

const FontEntry* matched_entry(const StyleRequest& request) {
  const std::optional<select::Selection> selection = select::select_entry(request);
  return selection ? selection->entry : nullptr;
}

std::optional<ChosenFace> choose_face(const FcPattern& request, bool sort) {
  // The passes FcFontMatch and FcFontSort run, called directly so that the
  // caption can name the pass; --sort retries once as FcFontSort does.
  const select::Request wanted = select::request_of(request);
  std::optional<select::Selection> chosen;
  const char* fallback = nullptr;
  if (!sort) {
    chosen = select::select_entry(wanted);
  } else if (const auto sorted = select::sort_select(wanted, request.lang)) {
    chosen = sorted->selection;
    // Set only when the retry made the choice. A null keeps the retry remark out of the caption.
    if (sorted->fallback) fallback = sorted->request.family;
  }
  // Covers both branches: a plain selection without a result and a sort that found nothing even
  // after its retry.
  if (!chosen) return std::nullopt;
  std::string how = std::string("chosen by the ") + select::pass_name(chosen->pass) +
                    " pass, score " + std::to_string(chosen->score.value()) + " of " +
                    std::to_string(select::kPerfectScore);
  if (fallback != nullptr)
    how = "nothing matched, so --sort retried with \"" + std::string(fallback) + "\": " + how;
  return ChosenFace{chosen->entry, std::move(how)};
}

int style_score(const StyleRequest& r, const FontEntry& e) {
  return select::style_score(r, e).value();
}

const char* weight_words(int weight) {
  // The weight is put into a band first and the band is named, so all weights of one band share a
  // word.
  return select::weight_band_word(select::weight_band_of(weight));
}

const char* slant_words(int slant) {
  return select::slant_range_word(select::slant_range_of(slant));
}

std::string request_language(const FcPattern& request) {
  // A null must be caught here, because a std::string cannot be built from one.
  return request.lang != nullptr ? request.lang : "";
}

const char* env_lang() { return platform::env_get("LANG"); }

}  // namespace vx::cli
