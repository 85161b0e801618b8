// A catalogue made in the test: FontEntry records built from (family, style)
// pairs, installed as the process catalogue for the helper's lifetime; the
// previous list is put back afterwards.
#pragma once

#include "vx.hpp"

#include "catalogue/lifecycle.hpp"
#include "select/names.hpp"

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace vx::test {

struct Face {
  const char* family;
  const char* style;
};

class TestCatalogue {
 public:
  // Entry i has the file "/fonts/face<i>.ttf" and the face index 100 + i, so
  // that a result's file and index show which entry it came from.
  TestCatalogue(std::initializer_list<Face> faces) : TestCatalogue(std::vector<Face>(faces)) {}
  explicit TestCatalogue(const std::vector<Face>& faces) {
    for (std::size_t i = 0; i < faces.size(); ++i) {
      const std::string file = "/fonts/face" + std::to_string(i) + ".ttf";
      vx::FontEntry* e = vx::make_font_entry(file.c_str(), faces[i].family, faces[i].style,
                                             static_cast<std::uint32_t>(100 + i));
      if (!entries_.empty()) entries_.back()->next = e;
      entries_.push_back(e);
    }
    saved_ = catalogue::entries_set_for_testing(
        entries_.empty() ? catalogue::EntryList{nullptr, nullptr}
                         : catalogue::EntryList{entries_.front(), entries_.back()});
  }
  ~TestCatalogue() {
    (void)catalogue::entries_set_for_testing(saved_);
    for (vx::FontEntry* e : entries_) vx::deallocate(e);
  }
  TestCatalogue(const TestCatalogue&) = delete;
  TestCatalogue& operator=(const TestCatalogue&) = delete;

  vx::FontEntry& operator[](std::size_t i) { return *entries_[i]; }
  std::size_t size() const { return entries_.size(); }

  // Position of an entry of this catalogue; -1 for null or a foreign entry.
  int position(const vx::FontEntry* e) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i] == e) return static_cast<int>(i);
    return -1;
  }

 private:
  std::vector<vx::FontEntry*> entries_;  // owned, linked in this order
  catalogue::EntryList saved_{};
};

}  // namespace vx::test
