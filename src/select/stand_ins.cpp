/*
 * Maps a requested family to a row of substitute families, then looks for one the catalogue has.
 * The two steps are separate: stand_in_of picks the row from the constant table alone, and
 * installed_stand_in walks that row against a NameIndex the caller passes in. other_name_chain
 * skips the table and looks up the caller's own key. Nothing here changes state or allocates
 * storage of its own, and row order and family order both decide the answer.
 */
#include "vx.hpp"

#include "select/stand_ins.hpp"

namespace vx::select {

namespace {

// The families come from Debian's font packages: fonts-urw-base35 (Nimbus,
// Standard Symbols PS, D050000L), gsfonts of older releases (the "... L"
// names), fonts-liberation and fonts-liberation2, fonts-croscore (Cousine,
// Arimo, Tinos), fonts-freefont-ttf, fonts-texgyre, fonts-dejavu,
// fonts-noto-core and fonts-noto-mono, ttf-bitstream-vera, fonts-inconsolata,
// fonts-hack, fonts-open-sans, fonts-roboto, fonts-cantarell, fonts-lato,
// fonts-opensymbol, and the Japanese fonts-ipafont, fonts-ipaexfont,
// fonts-noto-cjk, fonts-takao and fonts-vlgothic.
constexpr StandIn kTable[] = {
    {"Courier",
     "monospace",
     {"Courier", "Courier New", "Courier 10 Pitch"},
     {"Nimbus Mono PS", "Nimbus Mono L", "Liberation Mono", "Cousine", "FreeMono",
      "TeX Gyre Cursor", "DejaVu Sans Mono", "Noto Sans Mono", "Noto Mono",
      "Bitstream Vera Sans Mono", "Inconsolata", "Hack"}},
    {"Helvetica",
     "sans",
     {"Helvetica", "Arial", "Helvetica Neue", "Arial MT"},
     {"Nimbus Sans", "Nimbus Sans L", "TeX Gyre Heros", "Liberation Sans", "Arimo", "FreeSans",
      "DejaVu Sans", "Noto Sans", "Bitstream Vera Sans", "Open Sans", "Roboto", "Cantarell",
      "Lato"}},
    {"Times New Roman",
     "serif",
     {"Times", "Times Roman", "Times New Roman PS"},
     {"Liberation Serif", "Tinos", "Nimbus Roman", "Nimbus Roman No9 L", "TeX Gyre Termes",
      "FreeSerif", "DejaVu Serif", "Noto Serif", "Bitstream Vera Serif"}},
    {"Symbol Set",
     "symbol",
     {"Symbol Set", "Symbol"},
     {"Standard Symbols PS", "Standard Symbols L", "OpenSymbol", "Symbol"}},
    {"Times New Roman WT J",
     nullptr,
     {"Times New Roman WT J"},
     {"IPAMincho", "IPAexMincho", "IPAPMincho", "Noto Serif CJK JP", "TakaoMincho", "TakaoPMincho",
      "IPAGothic", "IPAexGothic", "IPAPGothic", "Noto Sans CJK JP", "TakaoGothic", "TakaoPGothic",
      "VL Gothic", "VL PGothic"}},
    {"DejaVu Sans",
     "dingbats",
     {"Dingbats", "Zapf Dingbats ITC"},
     {"D050000L", "Dingbats", "Noto Sans Symbols2", "FreeSerif"}},
};

}  // namespace

// The span views static storage, so row pointers taken from it stay valid for the whole run.
std::span<const StandIn> stand_in_table() noexcept { return kTable; }

const StandIn* stand_in_of(const char* family) noexcept {
  if (family == nullptr) return nullptr;
  // Groups are tried before row names. The strcmp is exact, so a row's group must be spelled just
  // as GenericGroup::name is. A group that no row serves falls through to the names below.
  if (const GenericGroup* group = generic_group_of(family, GroupUse::kMatch))
    for (const StandIn& row : kTable)
      if (row.group != nullptr && std::strcmp(row.group, group->name) == 0) return &row;
  for (const StandIn& row : kTable)
    for (const char* name : row.names)
      if (name != nullptr && equal_ignore_case(family, name)) return &row;
  return nullptr;
}

std::size_t stand_in_request_names(const char** out, std::size_t room) noexcept {
  std::size_t n = 0;
  // Skips the null padding and drops names silently once room is used up, so n never passes room.
  // Repeated names are kept.
  const auto add = [&](const char* name) {
    if (name != nullptr && n < room) out[n++] = name;
  };
  // The table's names go first, 15 of them at present, so a short buffer loses group names before
  // these.
  for (const StandIn& row : kTable)
    for (const char* name : row.names) add(name);
  for (const GenericGroup& group : generic_groups())
    for (const char* name : group.names) add(name);
  return n;
}

std::optional<StandInChain> installed_stand_in(const StandIn& row,
                                               const catalogue::NameIndex& index) noexcept {
  // Family order outranks the kind of match. If the Courier row finds "Nimbus Mono L" only as
  // another name and "Liberation Mono" as an own family, the former wins because it comes earlier.
  for (const char* family : row.families) {
    if (family == nullptr) break;
    const NameKey key(family);
    const catalogue::NameSlot* s = index.find(key.folded_text(), key.length(), key.hash());
    if (s == nullptr) continue;
    if (s->family_count > 0) return StandInChain{family, s->family_head, s->family_count};
    if (s->other_count > 0) return StandInChain{family, s->other_head, s->other_count};
  }
  return std::nullopt;
}

std::optional<StandInChain> other_name_chain(const NameKey& key,
                                             const catalogue::NameIndex& index) noexcept {
  if (key.folded_text() == nullptr) return std::nullopt;
  const catalogue::NameSlot* s = index.find(key.folded_text(), key.length(), key.hash());
  if (s == nullptr || s->other_count == 0) return std::nullopt;
  // The family is null because no table spelling was involved; callers must not read it as text.
  return StandInChain{nullptr, s->other_head, s->other_count};
}

}  // namespace vx::select
