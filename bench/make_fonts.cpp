// Writes N small TrueType fonts of distinct families ("Generated 00000", ...)
// into a directory, for runs of `vornelix fonts add` at scale:
//   make_fonts DIR N
#include "support/tiny_ttf.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return std::fputs("usage: make_fonts DIR N\n", stderr), 2;
  const std::string dir = argv[1];
  const long n = std::atol(argv[2]);
  for (long i = 0; i < n; ++i) {
    char family[32];
    std::snprintf(family, sizeof family, "Generated %05ld", i);
    const std::string bytes = vx::test::ttf_file({.family = family, .chars = {0x41}});
    std::ofstream out(dir + "/g" + std::to_string(i) + ".ttf", std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return std::perror("make_fonts"), 1;
  }
  return 0;
}
