#include "vx.hpp"

#include "font_entry.hpp"

#include <algorithm>
#include <cstring>

namespace vx {

std::uint8_t style_keys_of(const char* style) noexcept {
  // One pass over the style: each keyword is tested only where a byte equal
  // to its first letter (case folded) stands; a keyword found once is not
  // looked for again.
  static constexpr struct {
    const char* rest;  // the keyword after its first letter, folded
    StyleKey bit;
  } kB[] = {{"old", kStyleBold}, {"lack", kStyleBlack}},
    kH[] = {{"eavy", kStyleHeavy}, {"airline", kStyleHairline}}, kL[] = {{"ight", kStyleLight}},
    kT[] = {{"hin", kStyleThin}}, kI[] = {{"talic", kStyleItalic}},
    kO[] = {{"blique", kStyleOblique}};
  std::uint8_t keys = 0;
  const auto test = [&](const unsigned char* at, const auto& keywords) noexcept {
    for (const auto& k : keywords) {
      if ((keys & k.bit) != 0) continue;
      std::size_t i = 0;
      while (k.rest[i] != 0 && fold_case(at[i]) == static_cast<unsigned char>(k.rest[i])) ++i;
      if (k.rest[i] == 0) keys |= k.bit;
    }
  };
  for (const auto* p = reinterpret_cast<const unsigned char*>(style); *p != 0; ++p) {
    switch (fold_case(*p)) {
      case 'b': test(p + 1, kB); break;
      case 'h': test(p + 1, kH); break;
      case 'l': test(p + 1, kL); break;
      case 't': test(p + 1, kT); break;
      case 'i': test(p + 1, kI); break;
      case 'o': test(p + 1, kO); break;
      default: break;
    }
  }
  return keys;
}

namespace {

// Writes an entry and its names into `block` (room for entry_size of them).
FontEntry* write_entry(void* block, std::string_view file, std::string_view family,
                       std::string_view style, std::uint32_t index) noexcept {
  const std::size_t family_size = family.size() + 1;
  char* const text = static_cast<char*>(block) + sizeof(FontEntry);
  std::memcpy(text, family.data(), family.size());
  text[family.size()] = 0;
  char* const folded = text + family_size;
  for (std::size_t i = 0; i < family_size; ++i)
    folded[i] = static_cast<char>(fold_case(static_cast<unsigned char>(text[i])));
  char* const style_text = folded + family_size;
  std::memcpy(style_text, style.data(), style.size());
  style_text[style.size()] = 0;
  char* const file_text = style_text + style.size() + 1;
  std::memcpy(file_text, file.data(), file.size());
  file_text[file.size()] = 0;
  return new (block) FontEntry{nullptr,
                               nullptr,
                               static_cast<std::uint32_t>(family.size()),
                               folded_hash(folded, family.size()),
                               style_keys_of(style_text),
                               index,
                               text,
                               style_text,
                               file_text};
}

std::size_t entry_size(std::size_t file, std::size_t family, std::size_t style) noexcept {
  return sizeof(FontEntry) + 2 * (family + 1) + (style + 1) + (file + 1);
}

}  // namespace

// A block of entries: this header, then entries one after the other, each
// starting at a multiple of the entry's alignment.
struct EntryBlock {
  EntryBlock* next;
  std::size_t size;  // bytes after the header
  std::size_t used;
};

namespace {
// A few dozen entries a block: few allocations, and little room left unused
// in the last block of a small catalogue (at most this much, where one block
// per entry cost a header each).
constexpr std::size_t kEntryBlockBytes = (8u << 10) - 2 * sizeof(void*);
constexpr std::size_t kEntryAlign = alignof(FontEntry);
static_assert(sizeof(EntryBlock) % kEntryAlign == 0);
}  // namespace

FontEntry* EntryBlocks::make(std::string_view file, std::string_view family, std::string_view style,
                             std::uint32_t index) noexcept {
  if (family.size() > UINT32_MAX) return nullptr;
  const std::size_t need =
      (entry_size(file.size(), family.size(), style.size()) + kEntryAlign - 1) & ~(kEntryAlign - 1);
  if (last_ == nullptr || last_->size - last_->used < need) {
    const std::size_t room = std::max(kEntryBlockBytes - sizeof(EntryBlock), need);
    void* const raw = allocate(sizeof(EntryBlock) + room);
    if (raw == nullptr) return nullptr;
    auto* const block = new (raw) EntryBlock{nullptr, room, 0};
    (last_ != nullptr ? last_->next : first_) = block;
    last_ = block;
  }
  void* const at = reinterpret_cast<char*>(last_ + 1) + last_->used;
  last_->used += need;
  return write_entry(at, file, family, style, index);
}

void EntryBlocks::release_entry_blocks(EntryBlock* first) noexcept {
  while (first != nullptr) {
    EntryBlock* const next = first->next;
    first->~EntryBlock();
    deallocate(first);
    first = next;
  }
}

FontEntry* make_font_entry(const char* file, const char* family, const char* style,
                           std::uint32_t index) noexcept {
  const std::string_view f(family);
  if (f.size() > UINT32_MAX) return nullptr;
  const std::string_view s(style);
  const std::string_view path(file);
  void* const block = allocate(entry_size(path.size(), f.size(), s.size()));
  if (block == nullptr) return nullptr;
  return write_entry(block, path, f, s, index);
}

void link_ahead(FontEntry* first) noexcept {
  FontEntry* lead = first;
  // In a list of ten, lead starts at entry 8: entries 0 and 1 get 8 and 9, the rest null. A list
  // of eight or fewer gets only nulls.
  for (std::size_t i = 0; i < kAheadStep && lead != nullptr; ++i) lead = lead->next;
  for (FontEntry* e = first; e != nullptr; e = e->next) {
    e->ahead = lead;
    if (lead != nullptr) lead = lead->next;
  }
}

}  // namespace vx
