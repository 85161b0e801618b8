// `vornelix text` and the coverage listings of `vornelix list`: which
// installed faces draw given characters, with the input parsing they share.
#pragma once

#include "cli.hpp"
#include "utf8.hpp"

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

int cmd_text(Args& args);

// The coverage part of `vornelix list`: the faces (of those whose family
// contains `family`, when given) that draw every one of `chars`, or, when
// none does, the closest ones with what they lack. `what` names the
// characters in messages ("U+4E2D", "the standard characters of ko");
// `remark`, when not empty, is said too (a note, or within the message of
// failure). An exit status.
int list_covering(const std::optional<std::string>& family, const std::vector<char32_t>& chars,
                  const std::string& what, bool json, const std::string& remark = "");
// `list --char C... --text TEXT --lang L`: reads the characters (all that
// are given, together) and runs list_covering; a malformed value is a usage
// error. An exit status.
int list_by_characters(const std::optional<std::string>& family,
                       const std::vector<std::string>& char_values,
                       const std::optional<std::string>& text,
                       const std::optional<std::string>& lang, bool json);

}  // namespace vx::cli
