#include "vx.hpp"

#include "catalogue/state.hpp"

namespace vx::catalogue {

constinit LibraryState g_state{};

}  // namespace vx::catalogue
