// A catalogue made in the test: FontEntry records built from (family, style)
// pairs, installed as the process catalogue for the helper's lifetime; the
// previous list is put back afterwards.
#pragma once

#include "vx.hpp"

#include "catalogue/state.hpp"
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
  explicit TestCatalogue(const std::vector<Face>& faces)
      : entries_(faces.size()),
        saved_first_(catalogue::g_state.first_entry),
        saved_last_(catalogue::g_state.last_entry) {
    for (std::size_t i = 0; i < faces.size(); ++i) {
      vx::FontEntry& e = entries_[i];
      std::snprintf(e.file, sizeof e.file, "/fonts/face%zu.ttf", i);
      copy_field(e.family, faces[i].family);
      copy_field(e.style, faces[i].style);
      e.style_keys = vx::style_keys_of(e.style);
      e.index = static_cast<std::uint32_t>(100 + i);
      e.next = i + 1 < faces.size() ? &entries_[i + 1] : nullptr;
    }
    catalogue::g_state.first_entry = entries_.empty() ? nullptr : &entries_.front();
    catalogue::g_state.last_entry = entries_.empty() ? nullptr : &entries_.back();
  }
  ~TestCatalogue() {
    catalogue::g_state.first_entry = saved_first_;
    catalogue::g_state.last_entry = saved_last_;
  }
  TestCatalogue(const TestCatalogue&) = delete;
  TestCatalogue& operator=(const TestCatalogue&) = delete;

  vx::FontEntry& operator[](std::size_t i) { return entries_[i]; }
  std::size_t size() const { return entries_.size(); }

  // Position of an entry of this catalogue; -1 for null or a foreign entry.
  int position(const vx::FontEntry* e) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (&entries_[i] == e) return static_cast<int>(i);
    return -1;
  }

 private:
  std::vector<vx::FontEntry> entries_;  // never resized: links point into it
  vx::FontEntry* saved_first_;
  vx::FontEntry* saved_last_;
};

}  // namespace vx::test
