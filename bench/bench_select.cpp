// Selection over synthetic catalogues, against floors that do one string
// test per entry.
//
// The first part walks a catalogue of 2000 faces ("Family 0000" to "Family
// 0499") and compares with walks of the same list that do one strcasecmp or
// strcasestr per entry: a pass costs about one such test per entry.
//
// The second part ("prefix.*") builds catalogues of 1,000, 4,000 and 16,000
// faces whose families all share one long prefix ("Noto Sans Generated
// Family 0000" ...), as large installations do, and compares each request
// with its floor over a contiguous array of the families: strcasecmp for an
// equality pass, an ASCII-folding substring loop for containment. A test
// that reads a name byte by byte reads 27 bytes of every family before it
// can refuse it. The table at the end gives the medians and their ratios
// (use --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true).
//
// The third part times requests that only the later passes answer (a
// stand-in, another name of a face) against the exact hit of the same size.
#include "vx.hpp"

#include "bench_support.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/lifecycle.hpp"
#include "catalogue/other_names.hpp"
#include "catalogue/state.hpp"
#include "pattern/font_set.hpp"
#include "pattern/pattern.hpp"
#include "select/list.hpp"
#include "select/match.hpp"
#include "select/names.hpp"

#include <benchmark/benchmark.h>

#include <strings.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using vx::FontEntry;
using vx::bench::containment_sweep;
using vx::bench::equality_sweep;
using vx::bench::folding_contains;
using vx::bench::median;

constexpr int kFamilies = 500;
constexpr const char* kStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
constexpr int kEntries = kFamilies * 4;

// A synthetic list of `faces` entries, four styles per family, the families
// named by `family_format` with the family's number; linked ahead as a build
// links its list. install() makes it the process catalogue.
class SyntheticCatalogue {
 public:
  // `last_family`, when given, names the last family instead.
  SyntheticCatalogue(int faces, const char* family_format, const char* last_family = nullptr) {
    for (int i = 0; i < faces; ++i) {
      char file[64], family[64];
      std::snprintf(file, sizeof file, "/fonts/family%04d-%d.ttf", i / 4, i % 4);
      std::snprintf(family, sizeof family, family_format, i / 4);
      if (last_family != nullptr && i / 4 == (faces - 1) / 4)
        std::snprintf(family, sizeof family, "%s", last_family);
      FontEntry* e = vx::make_font_entry(file, family, kStyles[i % 4], 0);
      if (e == nullptr) std::abort();
      if (!entries_.empty()) entries_.back()->next = e;
      entries_.push_back(e);
      pool_.insert(pool_.end(), family, family + std::strlen(family) + 1);
    }
    vx::link_ahead(entries_.front());
    std::size_t at = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      families_.push_back(pool_.data() + at);
      at += std::strlen(pool_.data() + at) + 1;
    }
  }
  ~SyntheticCatalogue() {
    if (vx::catalogue::entries().first == entries_.front()) install(nullptr, nullptr);
    for (FontEntry* e : entries_) vx::deallocate(e);
  }
  SyntheticCatalogue(const SyntheticCatalogue&) = delete;
  SyntheticCatalogue& operator=(const SyntheticCatalogue&) = delete;

  void install() const { install(entries_.front(), entries_.back()); }
  // The families in list order, one pool of terminated strings back to back.
  const std::vector<const char*>& families() const { return families_; }

 private:
  static void install(FontEntry* first, FontEntry* last) {
    (void)vx::catalogue::entries_set_for_testing({first, last});
  }

  std::vector<FontEntry*> entries_;
  std::vector<char> pool_;
  std::vector<const char*> families_;
};

const SyntheticCatalogue& plain_catalogue() {
  static const SyntheticCatalogue c(kEntries, "Family %04d");
  return c;
}

FcPattern* make_request(const char* family, int weight, int slant) {
  FcPattern* p = vx::pattern::create();
  if (p == nullptr) return nullptr;
  vx::pattern::set_string(p->family, family);
  p->weight = weight;
  p->slant = slant;
  vx::pattern::default_substitute(p);
  return p;
}

void set_per_entry(benchmark::State& state) {
  state.counters["entries"] = kEntries;
  state.counters["per_entry"] = benchmark::Counter(
      static_cast<double>(kEntries),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The baseline: one strcasecmp per entry, the least any walk can cost.
void BM_Baseline_StrcasecmpWalk(benchmark::State& state) {
  plain_catalogue().install();
  const char* wanted = "Family 0499";
  for (auto _ : state) {
    int equal = 0;
    for (const FontEntry* e = vx::catalogue::current().first_entry; e != nullptr; e = e->next)
      equal += strcasecmp(e->family, wanted) == 0 ? 1 : 0;
    benchmark::DoNotOptimize(equal);
  }
  set_per_entry(state);
}

// The same walk with the C runtime's case-insensitive substring search, the
// cost of one containment test per entry.
void BM_Baseline_StrcasestrWalk(benchmark::State& state) {
  plain_catalogue().install();
  const char* wanted = "Missing Face";
  for (auto _ : state) {
    int found = 0;
    for (const FontEntry* e = vx::catalogue::current().first_entry; e != nullptr; e = e->next)
      found += strcasestr(e->family, wanted) != nullptr ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  set_per_entry(state);
}

void run_match(benchmark::State& state, const char* family, int weight, int slant) {
  plain_catalogue().install();
  FcPattern* req = make_request(family, weight, slant);
  if (req == nullptr) {
    state.SkipWithError("no request");
    return;
  }
  for (auto _ : state) {
    FcResult code;
    FcPattern* got = vx::select::match(req, &code);
    benchmark::DoNotOptimize(got);
    vx::pattern::destroy(got);
  }
  vx::pattern::destroy(req);
  set_per_entry(state);
}

// The winner is the last family: the exact pass walks the whole list.
void BM_FontMatch_LastFamily(benchmark::State& state) { run_match(state, "Family 0499", 200, 100); }
// No family fits: the exact and the containment pass both walk every entry.
void BM_FontMatch_NoFit(benchmark::State& state) { run_match(state, "Missing Face", 100, 0); }
// A generic name without its substitute: all three passes walk every entry.
void BM_FontMatch_GenericNoFit(benchmark::State& state) { run_match(state, "SANS", 100, 0); }

void run_list(benchmark::State& state, const char* family) {
  plain_catalogue().install();
  FcPattern* req = make_request(family, 100, 0);
  if (req == nullptr) {
    state.SkipWithError("no request");
    return;
  }
  for (auto _ : state) {
    FcFontSet* set = vx::select::list(req);
    benchmark::DoNotOptimize(set);
    vx::pattern::font_set_destroy(set);
  }
  vx::pattern::destroy(req);
  set_per_entry(state);
}

// Four faces listed out of 2000: the cost is the containment test per entry.
void BM_FontList_OneFamily(benchmark::State& state) { run_list(state, "family 0499"); }
// Nothing listed: the walk alone.
void BM_FontList_NoFit(benchmark::State& state) { run_list(state, "Missing Face"); }

// ---- One long prefix -------------------------------------------------------

constexpr const char* kPrefixFormat = "Noto Sans Generated Family %04d";

const SyntheticCatalogue& prefix_catalogue(int faces) {
  static std::map<int, std::unique_ptr<SyntheticCatalogue>> made;
  auto& c = made[faces];
  if (c == nullptr) c = std::make_unique<SyntheticCatalogue>(faces, kPrefixFormat);
  c->install();
  return *c;
}

std::string last_family(int faces) {
  char family[64];
  std::snprintf(family, sizeof family, kPrefixFormat, faces / 4 - 1);
  return family;
}
constexpr const char* kPrefixMissing = "Noto Sans Generated Family X";
constexpr const char* kPrefixListed = "noto sans generated family 012";  // 0120 to 0129

// Checks the answer that the floor assumes, then times FcFontMatch's core.
void run_prefix_match(benchmark::State& state, const char* family, const char* winner) {
  prefix_catalogue(static_cast<int>(state.range(0)));
  FcPattern* req = make_request(family, 100, 0);
  FcResult code;
  FcPattern* got = req != nullptr ? vx::select::match(req, &code) : nullptr;
  const bool as_expected =
      winner == nullptr ? got == nullptr : got != nullptr && std::strcmp(got->family, winner) == 0;
  vx::pattern::destroy(got);
  if (!as_expected) {
    vx::pattern::destroy(req);
    state.SkipWithError("the match is not the one that its floor assumes");
    return;
  }
  for (auto _ : state) {
    FcPattern* p = vx::select::match(req, &code);
    benchmark::DoNotOptimize(p);
    vx::pattern::destroy(p);
  }
  vx::pattern::destroy(req);
}

// The last family: the exact pass refuses every other family, all of which
// agree with it for 27 bytes.
void BM_PrefixExact(benchmark::State& state) {
  const std::string wanted = last_family(static_cast<int>(state.range(0)));
  run_prefix_match(state, wanted.c_str(), wanted.c_str());
}
void BM_PrefixExactFloor(benchmark::State& state) {
  const auto& names = prefix_catalogue(static_cast<int>(state.range(0))).families();
  const std::string wanted = last_family(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(equality_sweep(names, wanted.c_str()));
}

// No family is or contains the name: both passes walk everything.
void BM_PrefixNone(benchmark::State& state) { run_prefix_match(state, kPrefixMissing, nullptr); }
void BM_PrefixNoneFloor(benchmark::State& state) {
  const auto& names = prefix_catalogue(static_cast<int>(state.range(0))).families();
  for (auto _ : state) {
    benchmark::DoNotOptimize(equality_sweep(names, kPrefixMissing));
    benchmark::DoNotOptimize(containment_sweep(names, kPrefixMissing));
  }
}

// Forty faces listed: families 0120 to 0129.
void BM_PrefixList(benchmark::State& state) {
  const auto& names = prefix_catalogue(static_cast<int>(state.range(0))).families();
  FcPattern* req = make_request(kPrefixListed, 100, 0);
  int expected = 0;
  for (const char* f : names) expected += folding_contains(f, kPrefixListed) ? 1 : 0;
  FcFontSet* check = req != nullptr ? vx::select::list(req) : nullptr;
  const bool as_expected = check != nullptr && check->nfont == expected;
  vx::pattern::font_set_destroy(check);
  if (!as_expected) {
    vx::pattern::destroy(req);
    state.SkipWithError("the listing does not hold the faces that its floor adds");
    return;
  }
  for (auto _ : state) {
    FcFontSet* set = vx::select::list(req);
    benchmark::DoNotOptimize(set);
    vx::pattern::font_set_destroy(set);
  }
  vx::pattern::destroy(req);
}
void BM_PrefixListFloor(benchmark::State& state) {
  const auto& names = prefix_catalogue(static_cast<int>(state.range(0))).families();
  for (auto _ : state) {
    FcFontSet* set = vx::pattern::font_set_create();
    for (const char* f : names) {
      if (!folding_contains(f, kPrefixListed)) continue;
      FcPattern* p = vx::pattern::create();
      if (!vx::pattern::font_set_add(set, p)) vx::pattern::destroy(p);
    }
    benchmark::DoNotOptimize(set);
    vx::pattern::font_set_destroy(set);
  }
}

// ---- The later passes ------------------------------------------------------
// The prefix catalogue with its last family "Nimbus Mono PS" (a stand-in for
// Courier), and every sixteenth family carrying another name in another
// script ("Noto Sans 生成 0016"), as the cache's names would give them.

constexpr const char* kOtherFormat = "Noto Sans 生成 %04d";

std::size_t bench_other_names(const FontEntry& e, char* out, std::size_t room) {
  unsigned number = 0;
  if (std::sscanf(e.family, "Noto Sans Generated Family %u", &number) != 1 || number % 16 != 0)
    return 0;
  const int n = std::snprintf(out, room, kOtherFormat, number);
  return n > 0 && static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) + 1 : 0;
}

const SyntheticCatalogue& later_catalogue(int faces) {
  static std::map<int, std::unique_ptr<SyntheticCatalogue>> made;
  auto& c = made[faces];
  if (c == nullptr)
    c = std::make_unique<SyntheticCatalogue>(faces, kPrefixFormat, "Nimbus Mono PS");
  c->install();
  vx::catalogue::names_source_set_for_testing(bench_other_names);
  return *c;
}

// The family of the other name in the middle of the catalogue.
std::string middle_other_name(int faces) {
  char name[64];
  std::snprintf(name, sizeof name, kOtherFormat, faces / 4 / 2 / 16 * 16);
  return name;
}

// Checks the answer (its family), then times FcFontMatch's core; with
// `fresh`, every call comes first after a change of the catalogue, so it
// gathers the names and runs every pass.
void run_later_match(benchmark::State& state, const char* family, const char* winner_prefix,
                     bool fresh) {
  const int faces = static_cast<int>(state.range(0));
  later_catalogue(faces);
  FcPattern* req = make_request(family, 100, 0);
  FcResult code;
  FcPattern* got = req != nullptr ? vx::select::match(req, &code) : nullptr;
  const bool as_expected =
      got != nullptr && std::strncmp(got->family, winner_prefix, std::strlen(winner_prefix)) == 0;
  vx::pattern::destroy(got);
  if (!as_expected) {
    vx::pattern::destroy(req);
    state.SkipWithError("the later passes did not give the answer they should");
    return;
  }
  for (auto _ : state) {
    if (fresh) vx::catalogue::name_index_forget();
    FcPattern* p = vx::select::match(req, &code);
    benchmark::DoNotOptimize(p);
    vx::pattern::destroy(p);
  }
  vx::pattern::destroy(req);
  vx::catalogue::names_source_set_for_testing(nullptr);
}

// "monospace": no face is, stands for or contains it; its first installed
// stand-in, "Nimbus Mono PS", is the last family.
void BM_PrefixStandIn(benchmark::State& state) {
  run_later_match(state, "monospace", "Nimbus Mono PS", false);
}
// A face's other name, in the middle of the catalogue.
void BM_PrefixOtherName(benchmark::State& state) {
  const std::string name = middle_other_name(static_cast<int>(state.range(0)));
  run_later_match(state, name.c_str(), "Noto Sans Generated Family", false);
}
// The first such request after the catalogue changed: the names are
// gathered (here from memory, not from the cache) and all five passes run.
void BM_PrefixStandInFirst(benchmark::State& state) {
  run_later_match(state, "monospace", "Nimbus Mono PS", true);
}

#define VX_PREFIX_SIZES ->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_PrefixExact) VX_PREFIX_SIZES;
BENCHMARK(BM_PrefixExactFloor) VX_PREFIX_SIZES;
BENCHMARK(BM_PrefixNone) VX_PREFIX_SIZES;
BENCHMARK(BM_PrefixNoneFloor) VX_PREFIX_SIZES;
BENCHMARK(BM_PrefixList) VX_PREFIX_SIZES;
BENCHMARK(BM_PrefixListFloor) VX_PREFIX_SIZES;
BENCHMARK(BM_PrefixStandIn) VX_PREFIX_SIZES;
BENCHMARK(BM_PrefixOtherName) VX_PREFIX_SIZES;
BENCHMARK(BM_PrefixStandInFirst) VX_PREFIX_SIZES;

BENCHMARK(BM_Baseline_StrcasecmpWalk);
BENCHMARK(BM_Baseline_StrcasestrWalk);
BENCHMARK(BM_FontMatch_LastFamily);
BENCHMARK(BM_FontMatch_NoFit);
BENCHMARK(BM_FontMatch_GenericNoFit);
BENCHMARK(BM_FontList_OneFamily);
BENCHMARK(BM_FontList_NoFit);

// Prints as usual, then each benchmark's time as a multiple of the baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      if (r.run_name.function_name.rfind("BM_Prefix", 0) == 0)
        prefix_[r.run_name.function_name + "/" + r.run_name.args].push_back(
            r.real_accumulated_time / static_cast<double>(r.iterations));
      else
        times_.emplace_back(r.benchmark_name(), r.GetAdjustedCPUTime());
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double equality = 0, containment = 0;
    for (const auto& [name, t] : times_) {
      if (name == "BM_Baseline_StrcasecmpWalk") equality = t;
      if (name == "BM_Baseline_StrcasestrWalk") containment = t;
    }
    print_prefix_table();
    if (equality <= 0 || containment <= 0) return;
    std::printf(
        "\nCPU time as a multiple of the baseline walks (one strcasecmp, one strcasestr per "
        "entry):\n");
    for (const auto& [name, t] : times_)
      std::printf("  %-30s %6.2f  %6.2f\n", name.c_str(), t / equality, t / containment);
  }

 private:
  // Medians of the wall time per call, and their ratio to the floor's.
  void print_prefix_table() const {
    static constexpr struct {
      const char* label;
      const char* name;
    } kRows[] = {
        {"FcFontMatch exact hit, last family", "BM_PrefixExact"},
        {"FcFontMatch no pass admits", "BM_PrefixNone"},
        {"FcFontList 40 faces", "BM_PrefixList"},
    };
    if (prefix_.empty()) return;
    std::printf("\nOne long common prefix: medians of the wall time per call\n\n");
    std::printf("| %-36s | %6s | %10s | %10s | %6s | %6s |\n", "row", "size", "vornelix", "floor",
                "ratio", "target");
    std::printf("|---|---|---|---|---|---|\n");
    for (const auto& row : kRows) {
      for (const int n : {1000, 4000, 16000}) {
        const auto v = prefix_.find(std::string(row.name) + "/" + std::to_string(n));
        const auto f = prefix_.find(std::string(row.name) + "Floor/" + std::to_string(n));
        if (v == prefix_.end() || f == prefix_.end()) continue;
        const double a = median(v->second), b = median(f->second);
        std::printf("| %-36s | %6d | %7.2f us | %7.2f us | %6.2f | %6s |\n", row.label, n, a * 1e6,
                    b * 1e6, a / b, "<= 1.0");
      }
    }
    // The later passes against the exact hit of the same size.
    static constexpr struct {
      const char* label;
      const char* name;
      const char* target;
    } kLater[] = {
        {"FcFontMatch stand-in (monospace)", "BM_PrefixStandIn", "<= 2.0"},
        {"FcFontMatch other name", "BM_PrefixOtherName", "<= 2.0"},
        {"stand-in, first after a change", "BM_PrefixStandInFirst", "-"},
    };
    std::printf("\nThe later passes against the exact hit at the same size\n\n");
    std::printf("| %-36s | %6s | %10s | %10s | %6s | %6s |\n", "row", "size", "vornelix",
                "exact hit", "ratio", "target");
    std::printf("|---|---|---|---|---|---|\n");
    for (const auto& row : kLater) {
      for (const int n : {1000, 4000, 16000}) {
        const auto v = prefix_.find(std::string(row.name) + "/" + std::to_string(n));
        const auto f = prefix_.find("BM_PrefixExact/" + std::to_string(n));
        if (v == prefix_.end() || f == prefix_.end()) continue;
        const double a = median(v->second), b = median(f->second);
        std::printf("| %-36s | %6d | %7.2f us | %7.2f us | %6.2f | %6s |\n", row.label, n, a * 1e6,
                    b * 1e6, a / b, row.target);
      }
    }
  }

  std::vector<std::pair<std::string, double>> times_;
  std::map<std::string, std::vector<double>> prefix_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
