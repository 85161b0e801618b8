// A strict JSON checker for the tool's --json output.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace vx::test {

// A strict JSON checker (RFC 8259 grammar, UTF-8 text): true when `text` is
// one JSON value and nothing but blanks around it.
class JsonChecker {
 public:
  explicit JsonChecker(const std::string& text) : s_(text) {}
  // Good for one call per checker: the position is not rewound. Text left after the value fails,
  // so "1 2" stops at index 2 of 3.
  bool valid() {
    blanks();
    if (!value()) return false;
    blanks();
    return at_ == s_.size();
  }

 private:
  bool value() {
    if (at_ >= s_.size()) return false;
    switch (s_[at_]) {
      case '{': return members('}', true);
      case '[': return members(']', false);
      case '"': return string();
      case 't': return word("true");
      case 'f': return word("false");
      case 'n': return word("null");
      // No other value starts differently, so a stray character ends up here and fails for want of
      // a digit.
      default: return number();
    }
  }
  // Enters on the opening bracket and recurses through value() for nested content. On success the
  // position is just past `close`.
  bool members(char close, bool object) {
    ++at_;
    blanks();
    // An empty container is accepted only here, before the first member. After a comma the loop
    // demands another member, so "[1,]" fails when value() meets the bracket.
    if (peek(close)) return ++at_, true;
    for (;;) {
      blanks();
      if (object) {
        if (!string()) return false;
        blanks();
        if (!peek(':')) return false;
        ++at_;
        blanks();
      }
      if (!value()) return false;
      blanks();
      if (peek(close)) return ++at_, true;
      if (!peek(',')) return false;
      ++at_;
    }
  }
  bool string() {
    if (!peek('"')) return false;
    // Each branch leaves the position on the last byte it consumed, and the loop's increment then
    // steps to the next character.
    for (++at_; at_ < s_.size(); ++at_) {
      const auto c = static_cast<unsigned char>(s_[at_]);
      if (c == '"') return ++at_, true;
      if (c < 0x20) return false;
      if (c == '\\') {
        if (++at_ >= s_.size()) return false;
        const char e = s_[at_];
        if (e == 'u') {
          for (int i = 0; i < 4; ++i)
            if (++at_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[at_])))
              return false;
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return false;
        }
      } else if (c >= 0x80) {
        // Lead byte and continuation bytes of one character.
        const int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
        // Continuation bytes 0x80 to 0xBF cannot lead a character, and 0xC0 and 0xC1 could only
        // start overlong forms.
        if (n < 0) return false;
        for (int i = 0; i < n; ++i)
          if (++at_ >= s_.size() || (static_cast<unsigned char>(s_[at_]) & 0xC0) != 0x80)
            return false;
      }
    }
    return false;
  }
  bool number() {
    const std::size_t start = at_;
    if (peek('-')) ++at_;
    // A leading zero stands alone: "01" ends after the 0, and the caller then fails on the
    // leftover 1.
    if (peek('0')) {
      ++at_;
    } else if (!digits()) {
      return false;
    }
    if (peek('.') && (++at_, !digits())) return false;
    if (peek('e') || peek('E')) {
      ++at_;
      if (peek('+') || peek('-')) ++at_;
      if (!digits()) return false;
    }
    return at_ > start;
  }
  bool digits() {
    const std::size_t start = at_;
    while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) ++at_;
    return at_ > start;
  }
  bool word(std::string_view w) {
    // compare() clamps to the text's end, so a cut-off "tru" is unequal, not an overrun.
    if (s_.compare(at_, w.size(), w) != 0) return false;
    at_ += w.size();
    return true;
  }
  bool peek(char c) const { return at_ < s_.size() && s_[at_] == c; }
  void blanks() {
    while (at_ < s_.size() && std::string_view(" \t\r\n").find(s_[at_]) != std::string_view::npos)
      ++at_;
  }

  // Held by reference, so the text must outlive the checker.
  const std::string& s_;
  std::size_t at_ = 0;
};

inline bool valid_json(const std::string& text) { return JsonChecker(text).valid(); }

}  // namespace vx::test
