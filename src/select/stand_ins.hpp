// The stand-ins: for each family that the generic names look for (Courier,
// Helvetica, Times New Roman, Symbol Set, the Japanese serif "Times New Roman
// WT J", and the dingbats' DejaVu Sans), the installed families that serve in
// its place on a Linux desktop, in the order they are tried: metric clones
// first, then common families of the same kind. A request reaches them only
// when every other pass found nothing.
#pragma once

#include "vx.hpp"

#include "catalogue/other_names.hpp"
#include "select/names.hpp"

#include <cstddef>
#include <optional>
#include <span>

namespace vx::select {

struct StandIn {
  const char* stands_for;    // the family it stands in for: "Courier", ...
  const char* group;         // GenericGroup::name of the generic group it serves, or null
  const char* names[8];      // further request names that reach it, null-padded
  const char* families[24];  // the stand-in families in order, null-padded
};

// The table, in its order.
[[nodiscard]] std::span<const StandIn> stand_in_table() noexcept;

// The row that a requested family reaches, by case-insensitive equality with
// a name of the row or of its generic group (as the best match recognises
// groups); null when none does or family is null.
[[nodiscard]] const StandIn* stand_in_of(const char* family) noexcept;

// Every request name of the table and of the generic groups into out (at
// most `room`): the names whose answers the selection may remember
// (catalogue::name_index's probes). Returns how many were written.
inline constexpr std::size_t kStandInRequestNames = 64;
[[nodiscard]] std::size_t stand_in_request_names(const char** out, std::size_t room) noexcept;

// The first family of `row` that the index knows as a face's own family, or
// else as another name of some face: the chain of its entries (list order)
// and the table's spelling of the family. nullopt when none is installed.
struct StandInChain {
  const char* family;
  std::uint32_t head;
  std::uint32_t count;
};
[[nodiscard]] std::optional<StandInChain> installed_stand_in(
    const StandIn& row, const catalogue::NameIndex& index) noexcept;

// The chain of the entries that carry `key`'s name as another family name,
// or nullopt (also for a name too long to be prepared).
[[nodiscard]] std::optional<StandInChain> other_name_chain(
    const NameKey& key, const catalogue::NameIndex& index) noexcept;

}  // namespace vx::select
