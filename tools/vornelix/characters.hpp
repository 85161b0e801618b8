// Characters asked for by name rather than as text: a --char value, and the
// standard characters of a language from ICU's locale data.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vx::cli {

// A --char value: "U+4E2D", hexadecimal digits ("4E2D", "0x4E2D"), or one
// character itself ("中"; a single letter or digit is that character). nullopt
// for anything else, surrogates and values past U+10FFFF.
std::optional<char32_t> parse_char(const std::string& value);

// The standard characters of a language (its exemplar set in ICU's locale
// data: "ko", "pt_BR", "sr-Latn"), letters of both cases. nullopt when ICU
// knows no such language.
std::optional<std::vector<char32_t>> language_characters(const std::string& lang);

}  // namespace vx::cli
