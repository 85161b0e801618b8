// The request of `match`, `show` and `text` as read from their options.
#pragma once

#include "base/cli.hpp"
#include "base/options.hpp"

#include <span>

#include "vornelix.h"

namespace vx::cli {

// The request options of match, show and text, which read_request reads.
extern const std::span<const Option> kRequestOptions;

// Reads the request options of `match` (--family, --style, --weight, --bold,
// --slant, --italic, --lang, --pixelsize, --size, --no-outline) and builds the
// request with FcDefaultSubstitute applied. Null after the message is printed
// when a number is malformed or memory is short. Caller owns; release with
// FcPatternDestroy.
FcPattern* read_request(Args& args);

}  // namespace vx::cli
