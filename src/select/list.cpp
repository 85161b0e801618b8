#include "vx.hpp"

#include "select/list.hpp"

#include "catalogue/catalogue.hpp"
#include "catalogue/lifecycle.hpp"
#include "pattern/font_set.hpp"
#include "pattern/pattern.hpp"
#include "select/match.hpp"
#include "select/names.hpp"
#include "select/stand_ins.hpp"

#include <memory>
#include <optional>

namespace vx::select {

using vx::FontEntry;

namespace {

using pattern::PatternPtr;
using SetPtr = pattern::FontSetPtr;

// Appends a new pattern that references `entry`; false (set unchanged) when
// the pattern cannot be made or added.
[[nodiscard]] bool add_listed(FcFontSet* set, const FontEntry& entry) noexcept {
  PatternPtr p(pattern::create());
  if (p == nullptr) return false;
  catalogue::attach_entry(*p, entry);
  if (!pattern::font_set_add(set, p.get())) return false;
  (void)p.release();  // the set holds its reference now
  return true;
}

// Gives an empty set room for n patterns at once, in the size that adding
// them one by one would reach (a multiple of the set's step): a listing of the
// whole catalogue then moves its array never rather than once per step. False
// when the array cannot be allocated.
[[nodiscard]] bool reserve(FcFontSet* set, std::size_t n) noexcept {
  constexpr std::size_t kStep = pattern::kFontSetStep;
  const std::size_t room = (n + kStep - 1) / kStep * kStep;
  if (room == 0) return true;
  if (room > INT32_MAX) return false;
  auto* fonts = static_cast<FcPattern**>(allocate(sizeof(FcPattern*) * room));
  if (fonts == nullptr) return false;
  set->fonts = fonts;
  set->sfont = static_cast<int>(room);
  return true;
}

}  // namespace

namespace {

// A listing that the walk left empty: the faces that carry the name as
// another family name, else those of the first installed stand-in of the
// name's row. False when a pattern could not be made or added.
[[nodiscard]] bool list_later(FcFontSet* set, const NameKey& key, const char* family) noexcept {
  const catalogue::NameIndex* const index = names_for_later_passes();
  if (index == nullptr) return true;  // nothing more to list
  std::optional<StandInChain> chain = other_name_chain(key, *index);
  if (!chain) {
    if (const StandIn* row = stand_in_of(family)) chain = installed_stand_in(*row, *index);
  }
  if (!chain) return true;
  bool made = true;
  index->for_each(chain->head, [&](const FontEntry& e) { return made = add_listed(set, e); });
  return made;
}

}  // namespace

FcFontSet* list_family(const char* family) noexcept {
  SetPtr set(pattern::font_set_create());
  if (set == nullptr) return nullptr;
  const FontEntry* const first = catalogue::entries().first;
  bool made = true;  // false once a pattern could not be made or added
  if (family == nullptr) {
    if (!reserve(set.get(), catalogue::entry_count())) return nullptr;
    sweep_entries(first, [&](const FontEntry& e) { return made = add_listed(set.get(), e); });
    return made ? set.release() : nullptr;
  }
  const NameKey key(family);
  const GenericGroup* group = generic_group_of(family, GroupUse::kList);
  if (group == nullptr) {
    sweep_entries(first, [&](const FontEntry& e) {
      return !key.contained_in(e) || (made = add_listed(set.get(), e));
    });
  } else {
    const SubstituteKey substitute(*group);
    sweep_entries(first, [&](const FontEntry& e) {
      if (key.contained_in(e)) return made = add_listed(set.get(), e);
      if (!substitute.matches(e)) return true;
      made = add_listed(set.get(), e);
      return false;  // the substitute closes the listing
    });
  }
  if (made && set->nfont == 0 && later_passes_on()) made = list_later(set.get(), key, family);
  return made ? set.release() : nullptr;
}

FcFontSet* list(const FcPattern* request) noexcept {
  if (request == nullptr) return pattern::font_set_create();
  return list_family(request->family);
}

FcFontSet* config_fonts(int set_name) noexcept {
  if (set_name != FcSetSystem) return nullptr;
  return list_family(nullptr);
}

const char* fallback_family(const char* lang) noexcept {
  if (lang != nullptr && contains_ignore_case(lang, "JA")) return "Times New Roman WT J";
  return "Times New Roman";
}

std::optional<SortSelection> sort_select(const Request& request, const char* lang) noexcept {
  // The retry keeps every other property of the request; the request view
  // borrows the constant name, so it needs no copy.
  const Request retry = [&] {
    Request r = request;
    r.family = fallback_family(lang);
    return r;
  }();
  // The request and its retry by the first three passes come first, so that
  // whatever they answer stays the answer; only when both find nothing do
  // the later passes try them, in the same order.
  for (const Passes passes : {Passes::kFirst, Passes::kLater}) {
    for (const Request* r : {&request, &retry}) {
      if (const auto chosen = select_entry(*r, nullptr, passes))
        return SortSelection{*chosen, *r, r == &retry};
    }
  }
  return std::nullopt;
}

FcFontSet* sort(const FcPattern* request, FcResult* result) noexcept {
  // Whenever null is returned memory was short: say so rather than report a
  // match that the caller cannot receive.
  const auto fail = [result]() -> FcFontSet* {
    if (result != nullptr) *result = FcResultNoMatch;
    return nullptr;
  };
  SetPtr set(pattern::font_set_create());
  if (set == nullptr) return fail();
  if (result != nullptr) *result = FcResultMatch;
  if (request == nullptr) return set.release();

  const std::optional<SortSelection> chosen = sort_select(request_of(*request), request->lang);
  if (!chosen) {
    if (result != nullptr) *result = FcResultNoMatch;
    return set.release();
  }
  // Choosing comes before allocating, so a result that cannot be made never
  // turns into the fallback's answer.
  PatternPtr found(make_result(*chosen->selection.entry, chosen->request.pixelsize));
  if (found == nullptr || !pattern::font_set_add(set.get(), found.get())) return fail();
  (void)found.release();
  return set.release();
}

}  // namespace vx::select
