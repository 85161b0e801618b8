// The layout of `vornelix show` against text length, measured in the same
// run: a specimen of one line set at one size, in DejaVu Sans where it is
// installed (VX_BENCH_FONT names another font file; else a test fixture).
//
//   show.letters/N   N letters "a" (the floor)
//   show.marks/N     one "a" and N-1 combining acute accents: one cluster
//                    as long as the text, flat per character  target 2
//
//   bench_show [--sizes=2000,16000] [--benchmark_repetitions=5] ...
//
// The table at the end gives each median per character and the ratio of
// marks to letters at each size: it stays flat where the layout takes
// linear time (HarfBuzz alone grows with the square of a cluster's length).
#include "bench_support.hpp"
#include "pictures/page.hpp"
#include "pictures/render.hpp"

#include "catalogue/freetype.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<int> g_sizes = {2000, 16000};
vx::catalogue::LibraryPtr g_library;
std::unique_ptr<vx::cli::DrawFace> g_face;

std::string font_path() {
  if (const char* f = std::getenv("VX_BENCH_FONT"); f != nullptr && f[0] != '\0') return f;
  for (const auto& p : vx::bench::source_font_paths(VX_FIXTURES))
    if (p.filename() == "DejaVuSans.ttf") return p.string();
  return std::string(VX_FIXTURES) + "/family-courier-regular.ttf";
}

std::string text_of(bool marks, int n) {
  std::string text = "a";
  for (int i = 1; i < n; ++i) text += marks ? "\xCC\x81" : "a";  // U+0301
  return text;
}

void lay_out(benchmark::State& state, bool marks) {
  if (g_face == nullptr) return state.SkipWithError("the font cannot be opened");
  const int n = static_cast<int>(state.range(0));
  vx::cli::Specimen specimen;
  specimen.face = g_face.get();
  specimen.lines = {text_of(marks, n)};
  specimen.sizes = {24};
  const vx::cli::CaptionFaces captions(g_face.get(), nullptr);
  for (auto _ : state) {
    const vx::cli::Page page = vx::cli::layout_specimen(specimen, captions, 960);
    benchmark::DoNotOptimize(page.runs.data());
  }
  state.counters["chars"] = n;
}

void BM_letters(benchmark::State& state) { lay_out(state, false); }
void BM_marks(benchmark::State& state) { lay_out(state, true); }

// Prints as usual, then the medians per character and the ratios.
class RatioReporter : public vx::bench::MedianReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-8s %14s %14s %8s\n", "chars", "letters ns/ch", "marks ns/ch", "ratio");
    for (int n : g_sizes) {
      const double l = at("BM_letters", n) / n * 1e9;
      const double m = at("BM_marks", n) / n * 1e9;
      std::printf("%-8d %14.1f %14.1f %8.2f\n", n, l, m, l > 0 ? m / l : 0.0);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
      g_sizes.clear();
      for (const char* p = argv[i] + 8; *p != '\0';) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p || v < 1 || v > 1000000) break;
        g_sizes.push_back(static_cast<int>(v));
        p = *end == ',' ? end + 1 : end;
      }
      continue;
    }
    args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  g_library = vx::catalogue::make_library();
  if (g_library != nullptr) g_face = vx::cli::DrawFace::open(g_library.get(), font_path(), 0);
  for (int size : g_sizes) {
    benchmark::RegisterBenchmark("BM_letters", BM_letters)
        ->Arg(size)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_marks", BM_marks)->Arg(size)->Unit(benchmark::kMillisecond);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  g_face.reset();
  g_library.reset();
  return 0;
}
