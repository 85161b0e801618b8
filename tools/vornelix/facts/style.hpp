// A face's weight and slant as the library reads them from its style name
// (the reading selection uses), for the rows the tool prints.
#pragma once

#include "base/output.hpp"

#include "font_entry.hpp"

#include "vornelix.h"

namespace vx::cli {

// Reads a row through the public getters, weight and slant from the style.
FaceRow row_of(const FcPattern* p);
// The weight and slant that the style name describes.
void describe_row(FaceRow& row);

// A row of a catalogue entry: its names, file and index, weight and slant.
FaceRow face_row(const FontEntry& e);

}  // namespace vx::cli
