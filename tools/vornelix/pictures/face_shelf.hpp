// The faces one `show` command draws with, each opened once.
#pragma once

#include "facts/coverage.hpp"
#include "facts/library.hpp"
#include "facts/style.hpp"
#include "pictures/page.hpp"
#include "pictures/render.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vx::cli {

// The faces one show command draws with: one FreeType library for all of
// them, and every face opened once, on first use.
class FaceShelf {
 public:
  // False when FreeType cannot start.
  bool start() {
    library_ = make_library();
    return library_ != nullptr;
  }

  // Face `index` of `file`, opened on the first call; null when it cannot be
  // opened. Borrowed: valid as long as the shelf.
  DrawFace* open(const std::string& file, int index) {
    auto [it, added] = faces_.try_emplace({file, index < 0 ? 0 : index});
    if (added) it->second = DrawFace::open(library_.get(), file, index);
    return it->second.get();
  }

  // The face that sets captions: the first installed face of a family
  // containing "sans" whose style names no weight or slant (the library's
  // own answer for "sans" tells only bold from not bold, and may be a light
  // face), else that answer, else the first installed face that opens.
  DrawFace* caption() {
    for (const FontEntry& e : catalogue_entries())
      if (e.style_keys == 0 && contains_ignore_case(e.family, "sans"))
        if (DrawFace* f = open(e.file, static_cast<int>(e.index))) return f;
    PatternPtr request(FcPatternCreate());
    if (request != nullptr) {
      FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans"));
      FcDefaultSubstitute(request.get());
      FcResult result = FcResultNoMatch;
      PatternPtr sans(FcFontMatch(nullptr, request.get(), &result));
      if (sans != nullptr) {
        const FaceRow row = row_of(sans.get());
        if (DrawFace* f = open(row.file, row.index)) return f;
      }
    }
    for (const FontEntry& e : catalogue_entries())
      if (DrawFace* f = open(e.file, static_cast<int>(e.index))) return f;
    return nullptr;
  }

  // The first installed face that maps every one of chars: faces whose
  // style names no weight or slant first, each group in catalogue order.
  // The coverage index answers from kept coverage, so that only the face
  // found is opened; it is made on the first search, which most pages
  // never need.
  DrawFace* find(const std::vector<char32_t>& chars) {
    if (coverage_ == nullptr) {
      coverage_ = std::make_unique<CoverageIndex>();
      for (const bool plain : {true, false})
        for (std::size_t i = 0; i < coverage_->size(); ++i)
          if ((coverage_->entry(i).style_keys == 0) == plain) order_.push_back(i);
    }
    std::span<const std::size_t> rest(order_);
    while (const std::optional<std::size_t> i = coverage_->first_having(rest, chars)) {
      const FontEntry& e = coverage_->entry(*i);
      if (DrawFace* f = open(e.file, static_cast<int>(e.index))) return f;
      // Its file cannot be opened now: go on after it.
      rest = rest.subspan(
          static_cast<std::size_t>(std::find(rest.begin(), rest.end(), *i) - rest.begin()) + 1);
    }
    return nullptr;
  }

  // Face `index` of `file` for the caller to keep (the rows of one page of
  // a sheet); null when it cannot be opened.
  std::unique_ptr<DrawFace> open_own(const std::string& file, int index) {
    return DrawFace::open(library_.get(), file, index);
  }

  CaptionFaces captions(DrawFace* caption) {
    return CaptionFaces(caption,
                        [this](const std::vector<char32_t>& chars) { return find(chars); });
  }

 private:
  LibraryPtr library_;  // declared first: outlives every face
  std::map<std::pair<std::string, int>, std::unique_ptr<DrawFace>> faces_;
  std::unique_ptr<CoverageIndex> coverage_;  // made on the first search
  std::vector<std::size_t> order_;           // entry positions in the order searched
};

}  // namespace vx::cli
