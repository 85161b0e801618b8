// Files for tests: the path of a committed fixture, and a file's bytes read
// or written whole.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace vx::test {

// The committed fixture `name` (tests/fixtures/), as the build names it.
inline std::string fixture(const std::string& name) {
  return std::string(VX_FIXTURES) + "/" + name;
}

// Every byte of the file at `path`; empty when it cannot be read.
inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace vx::test
