// Name tests shared by selection and the catalogue.
#pragma once

#include "vx.hpp"

#include <cstdint>

namespace vx::select {

// Nonzero when needle occurs in haystack without regard to ASCII letter
// case (the folding of toupper in the "C" locale). Allocates nothing. An
// empty needle is found in every haystack. Neither argument may be null.
[[nodiscard]] bool contains_ignore_case(const char* haystack, const char* needle) noexcept;

// Case-insensitive equality (the comparison of FcStrCmpIgnoreCase).
[[nodiscard]] bool equal_ignore_case(const char* a, const char* b) noexcept;

// The catalogue::StyleKey bits of the keywords that a style name contains.
[[nodiscard]] std::uint8_t style_keys_of(const char* style) noexcept;

}  // namespace vx::select
