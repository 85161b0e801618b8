// `match --explain`: the selection passes shown one by one.
#pragma once

#include "vornelix.h"

namespace vx::cli {

// Prints how the selection passes choose a face for request (after the
// defaults were filled), then the face; with json one JSON object holding
// both. An exit status.
int explain_match(const FcPattern* request, bool json);

}  // namespace vx::cli
