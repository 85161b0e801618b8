// What the benchmarks share: the source fonts of an installation, the
// sweeps that the selection floors make over an array of families, and the
// median of a benchmark's repetitions.
#pragma once

#include <benchmark/benchmark.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vx::bench {

// Every .ttf of this machine's DejaVu set (VX_BENCH_FONT_DIR names another
// directory), sorted; where fewer than four are found, the "family-*" test
// fonts of `fixtures` instead, but for those whose name contains `leave_out`
// (when given).
inline std::vector<std::filesystem::path> source_font_paths(const char* fixtures,
                                                            const char* leave_out = nullptr) {
  namespace fs = std::filesystem;
  std::vector<fs::path> paths;
  std::error_code ec;
  const char* dir = std::getenv("VX_BENCH_FONT_DIR");
  if (dir == nullptr || dir[0] == '\0') dir = "/usr/share/fonts/truetype/dejavu";
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".ttf") paths.push_back(e.path());
  if (paths.size() < 4) {
    paths.clear();
    for (const auto& e : fs::directory_iterator(fixtures, ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("family-", 0) == 0 &&
          (leave_out == nullptr || name.find(leave_out) == std::string::npos))
        paths.push_back(e.path());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The sweep of an equality pass: the index of the first family equal to
// `wanted` ignoring case, or the count when none is.
inline std::size_t equality_sweep(const std::vector<const char*>& names, const char* wanted) {
  std::size_t i = 0;
  for (; i < names.size(); ++i)
    if (strcasecmp(names[i], wanted) == 0) break;
  return i;
}

// Whether `needle` occurs in `haystack`, ASCII letters folded: the plain
// substring loop, the needle's first byte folded once.
inline bool folding_contains(const char* haystack, const char* needle) {
  const auto fold = [](char c) {
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  };
  if (needle[0] == 0) return true;
  const unsigned char first = fold(needle[0]);
  for (const char* h = haystack; *h != 0; ++h) {
    if (fold(*h) != first) continue;
    std::size_t i = 1;
    while (needle[i] != 0 && h[i] != 0 && fold(h[i]) == fold(needle[i])) ++i;
    if (needle[i] == 0) return true;
    if (h[i] == 0) return false;
  }
  return false;
}

// The sweep of a containment pass: the index of the first family that
// contains `wanted`, ASCII letters folded, or the count when none does.
inline std::size_t containment_sweep(const std::vector<const char*>& names, const char* wanted) {
  std::size_t i = 0;
  for (; i < names.size(); ++i)
    if (folding_contains(names[i], wanted)) break;
  return i;
}

// The median of `v`; NAN when it is empty.
inline double median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 != 0 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Prints as usual and keeps the wall time per iteration of every run, by
// "function/args", so that a reporter of its own can print medians and
// ratios when the runs are done.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration && r.iterations > 0)
        times_[r.run_name.function_name + "/" + r.run_name.args].push_back(
            r.real_accumulated_time / static_cast<double>(r.iterations));
  }

 protected:
  // The median time of `name` at size n, NAN when it did not run.
  double at(const std::string& name, int n) const {
    const auto it = times_.find(name + "/" + std::to_string(n));
    return it == times_.end() ? NAN : median(it->second);
  }

 private:
  std::map<std::string, std::vector<double>> times_;
};

}  // namespace vx::bench
