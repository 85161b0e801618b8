// Cache names read under another LANG, and the language LANG names.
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

std::string current_lang() {
  const char* lang = platform::env_get("LANG");
  return lang == nullptr || lang[0] == '\0' ? std::string("C") : std::string(lang);
}

std::optional<LangDrift> lang_drift() {
  FT_Library library = run_library();
  if (library == nullptr) return std::nullopt;
  struct Renamed {
    const FontEntry* entry;
    std::string now;
  };
  std::vector<Renamed> renamed;
  // The name that `language` chooses for the face, or empty when the face
  // has no record of its own to choose from (FreeType's name, which no LANG
  // changes).
  const auto name_under = [&](const FontEntry& e, catalogue::Language language) {
    const catalogue::FacePtr face = catalogue::open_face(library, e.file, e.index);
    char name[kNameSize] = {};
    if (face == nullptr ||
        catalogue::face_family_name(face.get(), 1, name, kNameSize, language) == 0)
      return std::string();
    return std::string(name);
  };
  const catalogue::Language current = catalogue::preferred_language_now();
  for (const auto& e : catalogue::entries()) {
    std::string now = name_under(e, current);
    if (!now.empty() && now != e.family) renamed.push_back({&e, std::move(now)});
  }
  if (renamed.empty()) return std::nullopt;
  LangDrift drift;
  drift.renamed = static_cast<int>(renamed.size());
  drift.kept = renamed.front().entry->family;
  drift.current = renamed.front().now;
  // The language the cache says the names were read under; a cache from
  // before it kept that is asked which language gives every kept name,
  // plain English (any LANG but the four) first, as it explains the most.
  using catalogue::Language;
  const auto lang_name = [](Language l) -> std::string {
    switch (l) {
      case Language::kNone: return "C";
      case Language::kKorean: return "ko_KR";
      case Language::kJapanese: return "ja_JP";
      case Language::kSimplifiedChinese: return "zh_CN";
      case Language::kTraditionalChinese: return "zh_TW";
    }
    return {};
  };
  for (const Renamed& r : renamed) {
    if (const std::optional<Language> stored = catalogue::stored_names_language(*r.entry)) {
      drift.cache_lang = lang_name(*stored);
      return drift;
    }
  }
  for (const Language candidate : {Language::kNone, Language::kJapanese, Language::kKorean,
                                   Language::kSimplifiedChinese, Language::kTraditionalChinese}) {
    if (candidate == current) continue;
    bool all = true;
    for (const Renamed& r : renamed)
      if (name_under(*r.entry, candidate) != r.entry->family) {
        all = false;
        break;
      }
    if (all) {
      drift.cache_lang = lang_name(candidate);
      break;
    }
  }
  return drift;
}

std::string lang_drift_hint(const LangDrift& d) {
  const std::string then = d.cache_lang.empty() ? "another LANG" : "LANG=" + d.cache_lang;
  return "the cache kept family names read under " + then + ": " + std::to_string(d.renamed) +
         (d.renamed == 1 ? " face is" : " faces are") +
         " named otherwise under LANG=" + current_lang() + " (\"" + d.kept + "\" is \"" +
         d.current + "\" now); a request by either name finds them, and 'vornelix cache " +
         "--rebuild' would show the names of LANG=" + current_lang();
}

std::string lang_language() {
  const std::string lang = current_lang();
  const std::string language = lang.substr(0, lang.find_first_of(".@"));
  if (language.empty() || language == "C" || language == "POSIX") return {};
  return language;
}

}  // namespace vx::cli
