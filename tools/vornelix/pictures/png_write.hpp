// PNG files for `vornelix show`: encoding a grey picture, and putting files
// in place so that a reader never sees a partial one.
#pragma once

#include "pictures/render.hpp"

#include <string>
#include <vector>

namespace vx::cli {

// The picture as PNG bytes: 8-bit greyscale or RGB as the picture is, no time
// or text chunks, so equal
// pictures give equal bytes. Empty when libpng fails (memory).
std::vector<unsigned char> png_encode(const Picture& picture);

struct OutputFile {
  std::string path;
  std::vector<unsigned char> bytes;
};

// Writes every file or none: each goes to a new temporary file created
// exclusively beside its destination, and only once all are complete are they
// renamed over the destinations. On failure every temporary file is removed
// and *error says which path failed and why; a destination that was already
// renamed into place stays (only a failing rename in the same directory can
// cause that).
[[nodiscard]] bool write_files(const std::vector<OutputFile>& files, std::string* error);

}  // namespace vx::cli
