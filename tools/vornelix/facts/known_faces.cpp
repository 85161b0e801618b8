/*
 * Decides whether a font file brings any face that is not yet registered. Registered faces are
 * first indexed by name alone, and has() opens those files to read their strikes once a new face
 * shares the name. font_skip then records the faces of each accepted file, so later files are
 * compared with it too.
 */
#include "facts/known_faces.hpp"

#include "facts/facts.hpp"
#include "facts/profile_io.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/family_name.hpp"
#include "catalogue/freetype.hpp"

namespace vx::cli {

std::string face_key(FT_Face face) {
  catalogue::StoredFace names{};
  if (!catalogue::face_names(face, catalogue::preferred_language_now(), names.family, names.style))
    return {};
  return name_key(names.family, names.style);
}

KnownFaces::KnownFaces(FT_Library library) : library_(library) {
  if (check_user_profile(false).readiness != Readiness::kReady || FcInit() != FcTrue) return;
  // File and index are copied out here, so the index does not depend on the catalogue after
  // FcFini.
  for (const auto& e : catalogue::entries())
    unopened_[name_key(e.family, e.style)].emplace_back(e.file, e.index);
  FcFini();
}

const std::string* KnownFaces::has(const std::string& key, const std::string& strike) {
  if (const auto it = unopened_.find(key); it != unopened_.end()) {
    for (const auto& [file, index] : it->second)
      known_.emplace(key + '\n' + face_strike(library_, file, index), file);
    unopened_.erase(it);
  }
  const auto it = known_.find(key + '\n' + strike);
  return it == known_.end() ? nullptr : &it->second;
}

std::optional<Skip> font_skip(FT_Library library, const std::string& file, KnownFaces& known,
                              std::string& duplicate_of) {
  const FT_Long count = catalogue::count_faces(library, file.c_str());
  if (count <= 0) return is_cff_opentype(font_format_of(file)) ? kCffOpenType : kUnsupported;
  std::vector<std::pair<std::string, std::string>> faces;  // key, strike
  for (FT_Long i = 0; i < count; ++i) {
    const catalogue::FacePtr face = catalogue::open_face(library, file.c_str(), i);
    if (face == nullptr) continue;
    if (std::string key = face_key(face.get()); !key.empty())
      faces.emplace_back(std::move(key), face_strike(face.get()));
  }
  if (faces.empty()) return kNoFamily;
  const std::string* first = nullptr;
  // One unknown face ends the loop with null, and the whole file is accepted. Only when every face
  // is known is the file a duplicate, and `first` then holds the file of the last face checked.
  for (const auto& [key, strike] : faces) {
    first = known.has(key, strike);
    if (first == nullptr) break;
  }
  if (first != nullptr) {
    duplicate_of = *first;
    return kDuplicate;
  }
  for (const auto& [key, strike] : faces) known.insert(key, strike, file);
  return std::nullopt;
}

}  // namespace vx::cli
