// Replays inputs through a fuzz target in builds without libFuzzer.
//
// Usage: <target>_replay PATH...
// Each PATH is a file, or a directory whose regular files are all fed, in
// name order. Every input is fed once, from a heap block of exactly its size
// so that the sanitizers see any read past its end. A failed check aborts;
// an unreadable path, or no input at all, exits with 1.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool feed(const fs::path& file) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return false;
  const auto n = static_cast<std::size_t>(size);
  const std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[n]);
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(data.get()), static_cast<std::streamsize>(n))) return false;
  LLVMFuzzerTestOneInput(data.get(), n);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t fed = 0;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg(argv[i]);
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
      for (const fs::directory_entry& e : fs::directory_iterator(arg, ec)) {
        if (e.is_regular_file()) files.push_back(e.path());
      }
      std::sort(files.begin(), files.end());
    } else {
      files.push_back(arg);
    }
    if (ec) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
      return 1;
    }
    for (const fs::path& f : files) {
      std::printf("%s\n", f.c_str());
      std::fflush(stdout);  // the last name shown is the input that failed
      if (!feed(f)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], f.c_str());
        return 1;
      }
      ++fed;
    }
  }
  if (fed == 0) {
    std::fprintf(stderr, "%s: no inputs\n", argv[0]);
    return 1;
  }
  std::printf("%zu inputs replayed\n", fed);
  return 0;
}
