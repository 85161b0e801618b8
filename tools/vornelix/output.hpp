// How the tool prints faces: aligned columns for people, JSON for programs.
#pragma once

#include "vornelix.h"

#include <string>
#include <vector>

namespace vx::cli {

struct FaceRow {
  std::string family, style, file;
  int index = -1;  // -1: the pattern names no face index
  int weight = 0, slant = 0;
  double pixelsize = 0, size = 0;
};

// Reads a row through the public getters.
FaceRow row_of(const FcPattern* p);

std::string json_string(const std::string& s);
// One JSON object, or with `as_array` a JSON array of the rows.
void print_json(const std::vector<FaceRow>& rows, bool as_array);
// Aligned columns with a header line; without `numbers` the weight, slant
// and pixel size columns are left out (listed faces carry only defaults).
void print_table(const std::vector<FaceRow>& rows, bool numbers = true);

}  // namespace vx::cli
