// Whether a font file would add a face to the installed-font list: the
// faces registered so far, named as the catalogue names them, and why a file
// would add none (`vornelix fonts add`).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vx::cli {

// Why a file is not added.
enum Skip : std::size_t {
  kCffOpenType,
  kUnsupported,
  kNoFamily,
  kDuplicate,
  kNotRegular,
  kUnreadable,
  kTooLong,
  kAlready,
  kSkipKinds
};

// A face as the catalogue would name it: its family (as the library chooses
// it under LANG) and style, case folded, or empty when it has no family.
std::string face_key(FT_Face face);

// The faces registered so far. Two faces are the same when their names and
// their strikes agree (bitmap faces of one family and style differ by size);
// a registered face is opened only when a new one has its names.
class KnownFaces {
 public:
  explicit KnownFaces(FT_Library library);
  // The file of the known face with these names and strike, or null.
  const std::string* has(const std::string& key, const std::string& strike);
  void insert(const std::string& key, const std::string& strike, const std::string& file) {
    known_.emplace(key + '\n' + strike, file);
  }

 private:
  FT_Library library_;
  std::map<std::string, std::vector<std::pair<std::string, long>>> unopened_;
  std::map<std::string, std::string> known_;  // names and strike: the file
};

// Why a readable regular file would add no face, or nullopt when it adds
// one; the faces it adds become known. For a duplicate, `duplicate_of` is the
// file that has its faces.
std::optional<Skip> font_skip(FT_Library library, const std::string& file, KnownFaces& known,
                              std::string& duplicate_of);

}  // namespace vx::cli
