// Registered files that give the catalogue no face, and why.
#include "facts/facts.hpp"

#include "base/characters.hpp"
#include "base/cli.hpp"
#include "base/output.hpp"
#include "facts/coverage.hpp"
#include "facts/library.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/family_name.hpp"
#include "catalogue/freetype.hpp"
#include "catalogue/other_names.hpp"
#include "pattern/pattern.hpp"
#include "select/match.hpp"
#include "select/stand_ins.hpp"

#include FT_BDF_H
#include FT_FONT_FORMATS_H

#include <unicode/uscript.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <unordered_set>

#include <unistd.h>

namespace vx::cli {

namespace fs = std::filesystem;

// An empty answer covers a file that cannot be opened, a FreeType that cannot start and a file no
// module recognises; troubled_files takes it to mean not a font. Only face 0 is opened, so a
// collection is named after its first face.
std::string font_format_of(const std::string& path) {
  // Opened once as the catalogue opens a font file (a regular file, never
  // waiting on a FIFO), and FreeType reads that descriptor.
  platform::FontFile file;
  if (!file.open(path.c_str())) return {};
  // A FreeType with every module, only to name what this build leaves out.
  FT_Library library = every_format_library();
  if (library == nullptr) return {};
  const catalogue::FacePtr face = catalogue::open_file_face(library, file, 0);
  if (face == nullptr) return {};
  const char* format = FT_Get_Font_Format(face.get());
  if (format == nullptr) return {};
  // FreeType says "CFF" for a bare CFF font as well as for one inside an sfnt container, so the
  // container flag tells the two apart.
  if (std::strcmp(format, "CFF") == 0 && FT_IS_SFNT(face.get()))
    return "OpenType with CFF outlines";
  return format;
}

// The checks go from existence to kind to permission, and the first that fails names the trouble.
// Symbolic links are followed, so a dangling link counts as gone. nullopt says only that the file
// may be read, not that it holds a font.
std::optional<FileTrouble> file_trouble(const std::string& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (path.empty() || !fs::exists(st)) return FileTrouble::kGone;
  if (!fs::is_regular_file(st)) return FileTrouble::kNotRegular;
  if (::access(path.c_str(), R_OK) != 0) return FileTrouble::kUnreadable;
  return std::nullopt;
}

// Reports each registration at most once, in list order. With `catalogue` false it stops at the
// file system checks; with true it also asks FreeType about readable files that have no entry.
std::vector<TroubledFile> troubled_files(const std::vector<Registration>& entries, bool catalogue) {
  // A file that gives the library's catalogue a face was opened and read by
  // this run's scan: only the others need a look (the note after every
  // match walks the whole list).
  std::unordered_set<std::string_view> served;
  for (const auto& e : catalogue::entries()) served.insert(e.file);
  std::vector<TroubledFile> out;
  for (const Registration& r : entries) {
    const auto add = [&](FileTrouble t, std::string format = {}) {
      out.push_back({r.value, r.key, t, std::move(format)});
    };
    if (served.count(r.path) != 0) continue;
    if (const std::optional<FileTrouble> plain = file_trouble(r.path)) {
      add(*plain);
    } else if (catalogue) {
      FT_Library library = run_library();
      // This build's library is asked first: a file in which it counts faces, though no entry
      // names it, is put down to a missing family. Asking the library with every module first
      // would blame the build for files it can read.
      if (library != nullptr && catalogue::count_faces(library, r.path.c_str()) > 0) {
        add(FileTrouble::kNoFamily);
      } else if (std::string format = font_format_of(r.path); !format.empty()) {
        add(FileTrouble::kNotThisBuild, std::move(format));
      } else {
        add(FileTrouble::kNotAFont);
      }
    }
  }
  return out;
}

std::string unreadable_summary(const std::vector<Registration>& entries, bool faces) {
  const std::vector<TroubledFile> troubles = troubled_files(entries, faces);
  // Indexed by the value of FileTrouble, so each enumerator must lie in 0 to 5; a further one
  // needs a larger array.
  int counts[6] = {};
  std::vector<std::string> denied;
  for (const TroubledFile& t : troubles) {
    ++counts[static_cast<int>(t.trouble)];
    if (t.trouble == FileTrouble::kUnreadable) denied.push_back(t.path);
  }
  if (troubles.empty()) return {};
  std::string parts;
  // A kind with a zero count adds nothing, and commas come only between parts: two missing files
  // and one non-font give "2 missing, 1 not a font file".
  const auto part = [&](FileTrouble t, const std::string& what) {
    const int n = counts[static_cast<int>(t)];
    if (n == 0) return;
    parts += (parts.empty() ? "" : ", ") + std::to_string(n) + " " + what;
  };
  part(FileTrouble::kGone, "missing");
  part(FileTrouble::kNotRegular, "not a regular file");
  part(FileTrouble::kUnreadable,
       "unreadable" + (denied.size() <= 3 ? ": " + joined(denied) : std::string()));
  part(FileTrouble::kNotThisBuild, "of a format this build does not read");
  part(FileTrouble::kNoFamily, "without a family name");
  part(FileTrouble::kNotAFont, "not a font file");
  std::string out = std::to_string(troubles.size()) + " of " + std::to_string(entries.size()) +
                    " registered font files cannot be read (" + parts + ")";
  if (counts[static_cast<int>(FileTrouble::kGone)] +
          counts[static_cast<int>(FileTrouble::kNotRegular)] >
      0)
    out += "; 'vornelix fonts prune' unregisters the gone ones";
  // Indices 0 and 1 are used here without their enumerators' names, so this test depends on the
  // order in which FileTrouble declares them. With five troubles and counts of 2 and 1 there, 5 >
  // 3 adds the hint.
  if (troubles.size() > static_cast<std::size_t>(counts[0] + counts[1]))
    out += std::string("; ") + (denied.empty() ? "" : "let a file be read (chmod a+r FILE), or ") +
           "'vornelix fonts prune --unreadable' unregisters the files that give no face";
  return out;
}

}  // namespace vx::cli
