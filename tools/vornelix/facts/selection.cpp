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
  select::Request wanted = select::request_of(request);
  std::optional<select::Selection> chosen = select::select_entry(wanted);
  const char* fallback = nullptr;
  if (!chosen && sort) {
    fallback = wanted.family = select::fallback_family(request.lang);
    chosen = select::select_entry(wanted);
  }
  if (!chosen) return std::nullopt;
  std::string how = std::string("chosen by the ") + select::pass_name(chosen->pass) +
                    " pass, score " + std::to_string(chosen->score.value()) + " of " +
                    std::to_string(select::kPerfectScore);
  if (fallback != nullptr)
    how = "nothing matched, so --sort retried with \"" + std::string(fallback) + "\": " + how;
  return ChosenFace{chosen->entry, std::move(how)};
}

int style_score(const StyleRequest& r, const FontEntry& e) {
  const select::Score s{
      select::banded_weight_agrees(select::weight_band_of(r.weight), e.style_keys),
      select::slant_agrees(select::slant_range_of(r.slant), e.style_keys)};
  return s.value();
}

std::string request_language(const FcPattern& request) {
  return request.lang != nullptr ? request.lang : "";
}

const char* env_lang() { return platform::env_get("LANG"); }

}  // namespace vx::cli
