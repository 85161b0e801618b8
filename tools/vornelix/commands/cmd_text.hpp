// `vornelix text` and the coverage listings of `vornelix list`: which
// installed faces draw given characters.
#pragma once

#include "base/cli.hpp"
#include "facts/coverage.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vx::cli {

int cmd_text(Args& args);

// The coverage part of `vornelix list`: the faces (of those whose family
// contains `family`, when given) that draw every one of `items` (characters
// and clusters), or, when none does, the closest ones with what they lack,
// or that none draws any of them. `what` names the items in messages
// ("U+4E2D", "the standard characters of ko"); `remark`, when not empty, is
// said too (a note, or within the message of failure); `lang` (as
// language_of_tag gives it) puts the faces made for it first when East Asian
// characters are asked for. An exit status.
int list_covering(const std::optional<std::string>& family, const std::vector<Need>& items,
                  const std::string& what, bool json, const std::string& remark = "",
                  const std::string& lang = "");
// `list --char C... --text TEXT --lang L`: reads the characters (all that
// are given, together) and runs list_covering; a malformed value is a usage
// error. An exit status.
int list_by_characters(const std::optional<std::string>& family,
                       const std::vector<std::string>& char_values,
                       const std::optional<std::string>& text,
                       const std::optional<std::string>& lang, bool json);

}  // namespace vx::cli
