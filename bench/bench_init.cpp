// Start-up, matching and listing through the exported calls, each timed in
// the same run as its floor: a bare loop that does only the work that the
// result makes unavoidable. Every figure is a median over repetitions that
// run in random order, so the two sides of a ratio see the same machine.
//
//   bench_init [--sizes=1000,4000,16000] [--benchmark_filter=...]
//              [--benchmark_repetitions=7] [--benchmark_min_time=0.1]
//
// Each installation is a temporary directory of hard links to a few real
// fonts (this machine's DejaVu set, else the test fonts) and one TrueType
// collection, sized in faces, not files, listed in a temporary user profile,
// with HOME pointing at a temporary directory for the cache. Its last face is
// the only "Times New Roman", so a hit on that family, by name or through the
// generic "serif", walks the whole catalogue, and so does its floor.
//
// The warm floor is the least a warm start can do: per listed file one
// descriptor, one fstat and the face count through a one-block pread stream,
// on a FreeType object with the library's module set; it reads no profile.
// The floor by path (FreeType opening each file itself) is kept beside it,
// and is what the cold floor builds on.
//
// The heap counts are taken in a fresh process per size (this binary run
// again with --memory-child), because the first FcInit of a process is the
// one that pays for the allocator's, FreeType's and SQLite's first blocks.
#include "vornelix.h"

#include "bench_support.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/freetype.hpp"
#include "platform/platform.hpp"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H

#include <fcntl.h>
#include <malloc.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vx::bench::containment_sweep;
using vx::bench::equality_sweep;
using vx::bench::folding_contains;
using vx::bench::median;

std::vector<int> g_sizes = {1000, 4000, 16000};
std::string g_root;

// The family of the last face, which no other source font carries.
constexpr const char* kLastFamily = "Times New Roman";
// What the generic "serif" stands for, in the order the substitute pass
// tests them.
constexpr const char* kSerifSubstitutes[] = {"Times New Roman", "Times New Roman "};
constexpr const char* kMissingFamily = "Missing Face";
// Names that agree with most installed families for their first 11 to 16
// bytes ("DejaVu Sans", "DejaVu Sans Mono", ...), as "Noto Sans ..." does in
// large installations: a byte-at-a-time test reads that far at every face.
constexpr const char* kPrefixFamily = "DejaVu Sans Mono";
constexpr const char* kPrefixMissing = "DejaVu Sans Narrow";

// ---- Installations ---------------------------------------------------------

struct Source {
  fs::path path;
  int faces;
};

struct Installation {
  int faces = 0;
  std::string dir;
  std::vector<std::string> files;  // in profile order
  std::vector<int> file_faces;     // faces of each file, as FreeType counts them
  bool ok = false;
};

// The library's own owners of FreeType objects. The floors make their
// library object with plain FT_Init_FreeType (every module), not the
// library's make_library.
using vx::catalogue::FacePtr;
using vx::catalogue::LibraryPtr;

LibraryPtr new_library() {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return nullptr;
  return LibraryPtr(lib);
}

FacePtr new_face(FT_Library lib, const char* path, FT_Long index) {
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path, index, &face) != 0) return nullptr;
  return FacePtr(face);
}

int count_faces(FT_Library lib, const char* path) {
  const FacePtr face = new_face(lib, path, -1);
  return face != nullptr ? static_cast<int>(face->num_faces) : 0;
}

// A few fonts of this machine (VX_BENCH_FONT_DIR names others), else the
// test fonts; always one collection.
std::vector<Source> source_fonts(FT_Library lib) {
  std::vector<fs::path> paths = vx::bench::source_font_paths(VX_FIXTURES, "times-new-roman");
  paths.push_back(fs::path(VX_FIXTURES) / "collection-3.ttc");
  std::vector<Source> sources;
  for (const fs::path& p : paths)
    if (const int n = count_faces(lib, p.c_str()); n > 0) sources.push_back({p, n});
  return sources;
}

// A hard link to src at dst, else a copy.
bool place(const fs::path& src, const fs::path& dst) {
  std::error_code ec;
  fs::create_hard_link(src, dst, ec);
  if (ec) fs::copy_file(src, dst, fs::copy_options::overwrite_existing, ec);
  return !ec;
}

// Points the library at an installation: its user profile, its HOME for the
// cache, no TEMP, and its directory as the current one.
void use(const Installation& inst) {
  ::setenv("USER_INI", (inst.dir + "/user.ini").c_str(), 1);
  ::setenv("HOME", (inst.dir + "/home").c_str(), 1);
  ::unsetenv("TEMP");
  fs::current_path(inst.dir);
}

std::string cache_file(const Installation& inst) { return inst.dir + "/home/fccache.ini"; }

Installation make_installation(int n) {
  Installation inst;
  inst.faces = n;
  inst.dir = g_root + "/set-" + std::to_string(n);
  fs::create_directories(inst.dir + "/fonts");
  fs::create_directories(inst.dir + "/home");
  const LibraryPtr lib = new_library();
  if (lib == nullptr) return inst;
  std::vector<Source> sources = source_fonts(lib.get());
  const fs::path last_src = fs::path(VX_FIXTURES) / "family-times-new-roman-regular.ttf";
  if (sources.empty() || count_faces(lib.get(), last_src.c_str()) != 1) return inst;
  // One copy per source inside the directory, so every face links within one
  // file system even when the sources live on another.
  for (std::size_t k = 0; k < sources.size(); ++k) {
    const fs::path staged =
        inst.dir + "/src-" + std::to_string(k) + sources[k].path.extension().string();
    if (!place(sources[k].path, staged)) return inst;
    sources[k].path = staged;
  }
  int faces = 0;
  std::size_t next = 0;
  const auto add = [&](const Source& s) {
    const std::string file =
        inst.dir + "/fonts/f" + std::to_string(inst.files.size()) + s.path.extension().string();
    if (!place(s.path, file)) return false;
    inst.files.push_back(file);
    inst.file_faces.push_back(s.faces);
    faces += s.faces;
    return true;
  };
  while (faces < n - 1) {
    const Source* s = &sources[next++ % sources.size()];
    if (s->faces > n - 1 - faces) {  // a collection would overshoot: any single face
      const auto single = std::find_if(sources.begin(), sources.end(),
                                       [](const Source& x) { return x.faces == 1; });
      if (single == sources.end()) return inst;
      s = &*single;
    }
    if (!add(*s)) return inst;
  }
  if (!add({last_src, 1})) return inst;

  use(inst);
  {
    vx::platform::ProfileBatch batch(vx::platform::HINI_USERPROFILE);
    for (const std::string& file : inst.files)
      if (!vx::platform::PrfWriteProfileData(vx::platform::HINI_USERPROFILE, "PM_Fonts",
                                             file.c_str(), file.c_str(),
                                             static_cast<vx::platform::ULONG>(file.size() + 1)))
        return inst;
    if (!batch.commit()) return inst;
  }
  inst.ok = true;
  return inst;
}

std::map<int, Installation> g_installations;

const Installation& installation(int n) {
  auto it = g_installations.find(n);
  if (it == g_installations.end()) it = g_installations.emplace(n, make_installation(n)).first;
  return it->second;
}

// ---- The current catalogue and its families --------------------------------

// The catalogue's families as the floors read them: one pool of terminated
// strings, back to back, and a pointer to each in catalogue order.
struct Families {
  std::vector<char> pool;
  std::vector<const char*> names;
};

int g_current = 0;  // the size whose catalogue is initialised, 0 for none
Families g_families;

void drop_catalogue() {
  if (g_current != 0) FcFini();
  g_current = 0;
}

// Initialises installation n (a no-op when it is current) and copies its
// families. False when it cannot be used.
bool ensure_catalogue(benchmark::State& state, int n) {
  if (g_current == n) return true;
  drop_catalogue();
  const Installation& inst = installation(n);
  if (!inst.ok) {
    state.SkipWithError("the installation could not be made");
    return false;
  }
  use(inst);
  if (!FcInit()) {
    state.SkipWithError("FcInit failed");
    return false;
  }
  g_current = n;
  Families f;
  std::vector<std::size_t> offsets;
  for (const auto& e : vx::catalogue::entries()) {
    const char* family = static_cast<const char*>(e.family);
    offsets.push_back(f.pool.size());
    f.pool.insert(f.pool.end(), family, family + std::strlen(family) + 1);
  }
  for (const std::size_t o : offsets) f.names.push_back(f.pool.data() + o);
  g_families = std::move(f);
  if (static_cast<int>(g_families.names.size()) != n) {
    state.SkipWithError("the catalogue does not hold every installed face");
    return false;
  }
  return true;
}

int size_of(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

// ---- Start-up ----------------------------------------------------------------

// The installation of this benchmark, current and not initialised.
const Installation* start_up_installation(benchmark::State& state) {
  drop_catalogue();
  const Installation& inst = installation(size_of(state));
  if (!inst.ok) {
    state.SkipWithError("the installation could not be made");
    return nullptr;
  }
  use(inst);
  return &inst;
}

void remove_cache(const Installation& inst) {
  std::error_code ec;
  fs::remove(cache_file(inst), ec);
  fs::remove(cache_file(inst) + "-journal", ec);
}

bool init_fini(benchmark::State& state) {
  const bool ok = FcInit() != FcFalse;
  FcFini();
  if (!ok) state.SkipWithError("FcInit failed");
  return ok;
}

void BM_InitWarm(benchmark::State& state) {
  const Installation* inst = start_up_installation(state);
  if (inst == nullptr || !init_fini(state)) return;  // the first makes the cache
  if (!fs::exists(cache_file(*inst))) {
    state.SkipWithError("FcInit made no cache file");
    return;
  }
  for (auto _ : state)
    if (!init_fini(state)) break;
}

// The warm floor by path, as FreeType opens a file by itself: each file
// opened with FT_OPEN_PATHNAME and face index -1 (FreeType's open, fstat,
// mmap and munmap), and one stat per face. The cold floor builds on it.
int warm_floor_by_path(const Installation& inst, FT_Library lib) {
  int seen = 0;
  for (std::size_t i = 0; i < inst.files.size(); ++i) {
    const char* path = inst.files[i].c_str();
    FT_Open_Args args{};
    args.flags = FT_OPEN_PATHNAME;
    args.pathname = const_cast<char*>(path);
    FT_Face raw = nullptr;
    if (FT_Open_Face(lib, &args, -1, &raw) != 0) continue;
    const long faces = FacePtr(raw)->num_faces;
    for (long k = 0; k < faces; ++k) {
      struct stat st {};
      if (::stat(path, &st) == 0) seen += static_cast<int>(st.st_nlink > 0);
    }
  }
  return seen;
}

// The counting stream of the warm floor: FreeType's reads of one file served
// by pread through one 4 KiB block, refilled at the offset of each read that
// it does not hold; reads larger than the block go straight to the file.
struct CountingStream {
  static constexpr std::size_t kBlock = 4096;
  FT_StreamRec rec;
  int fd;
  std::uint64_t at;    // file offset of bytes[0]
  std::size_t length;  // bytes held, 0: none
  unsigned char bytes[kBlock];
};

std::size_t pread_all(int fd, std::uint64_t offset, unsigned char* out, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

unsigned long counting_read(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                            unsigned long count) {
  auto* cs = static_cast<CountingStream*>(stream->descriptor.pointer);
  if (count == 0) return offset <= stream->size ? 0 : 1;  // a seek: 0 when it is valid
  if (count > CountingStream::kBlock) return pread_all(cs->fd, offset, buffer, count);
  if (cs->length == 0 || offset < cs->at || offset - cs->at + count > cs->length) {
    cs->at = offset;
    cs->length = pread_all(cs->fd, offset, cs->bytes, CountingStream::kBlock);
  }
  const std::uint64_t skip = offset - cs->at;
  if (skip >= cs->length) return 0;
  const std::size_t n = std::min<std::size_t>(count, cs->length - skip);
  std::memcpy(buffer, cs->bytes + skip, n);
  return n;
}

void counting_close(FT_Stream) {}

// What a warm start cannot avoid: a FreeType object with the library's
// module set; each listed file opened once by its own descriptor, its
// status taken by fstat (the regular-file check and every face's validity
// test at once) and its faces counted by FT_Open_Face with index -1 through
// the counting stream; each face's status compared.
int warm_floor(const Installation& inst, FT_Library lib) {
  int seen = 0;
  CountingStream cs;
  for (std::size_t i = 0; i < inst.files.size(); ++i) {
    const int fd = ::open(inst.files[i].c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      continue;
    }
    cs.rec = FT_StreamRec{};
    cs.rec.size = static_cast<unsigned long>(st.st_size);
    cs.rec.descriptor.pointer = &cs;
    cs.rec.read = counting_read;
    cs.rec.close = counting_close;
    cs.fd = fd;
    cs.length = 0;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &cs.rec;
    FT_Face raw = nullptr;
    if (FT_Open_Face(lib, &args, -1, &raw) == 0) {
      const long faces = FacePtr(raw)->num_faces;
      for (long k = 0; k < faces; ++k) seen += static_cast<int>(st.st_nlink > 0);
    }
    ::close(fd);
  }
  return seen;
}

// The cold start adds each face opened and its every name record read.
std::size_t cold_floor(const Installation& inst, FT_Library lib) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < inst.files.size(); ++i) {
    for (int k = 0; k < inst.file_faces[i]; ++k) {
      const FacePtr face = new_face(lib, inst.files[i].c_str(), k);
      if (face == nullptr) continue;
      const FT_UInt count = FT_Get_Sfnt_Name_Count(face.get());
      for (FT_UInt r = 0; r < count; ++r) {
        FT_SfntName name{};
        if (FT_Get_Sfnt_Name(face.get(), r, &name) == 0) bytes += name.string_len;
      }
    }
  }
  return bytes;
}

// The floors of a start: the warm one over a FreeType object with the
// library's module set (vx::catalogue::make_library), made and released in
// the timing as FcInit and FcFini do; the warm one by path, and with `cold`
// the cold floor's faces and names after it, over plain FT_Init_FreeType.
enum class StartFloor { kWarm, kWarmByPath, kCold };

void run_start_up_floor(benchmark::State& state, StartFloor floor) {
  const Installation* inst = start_up_installation(state);
  if (inst == nullptr) return;
  for (auto _ : state) {
    const LibraryPtr lib =
        floor == StartFloor::kWarm ? vx::catalogue::make_library() : new_library();
    if (lib == nullptr) {
      state.SkipWithError("FT_Init_FreeType failed");
      break;
    }
    if (floor == StartFloor::kWarm) {
      benchmark::DoNotOptimize(warm_floor(*inst, lib.get()));
      continue;
    }
    benchmark::DoNotOptimize(warm_floor_by_path(*inst, lib.get()));
    if (floor == StartFloor::kCold) benchmark::DoNotOptimize(cold_floor(*inst, lib.get()));
  }
}

void BM_InitWarmFloor(benchmark::State& state) { run_start_up_floor(state, StartFloor::kWarm); }
void BM_InitWarmByPathFloor(benchmark::State& state) {
  run_start_up_floor(state, StartFloor::kWarmByPath);
}

void BM_InitCold(benchmark::State& state) {
  const Installation* inst = start_up_installation(state);
  if (inst == nullptr) return;
  for (auto _ : state) {
    state.PauseTiming();
    remove_cache(*inst);
    state.ResumeTiming();
    if (!init_fini(state)) break;
  }
}

void BM_InitColdFloor(benchmark::State& state) { run_start_up_floor(state, StartFloor::kCold); }

// No cache file can be made (a directory stands where each would be), so the
// records go into the user profile, whose writes the build batches. Each
// round starts from a fresh copy of the profile that lists the fonts and
// holds no records (a newly named user profile is opened afresh).
void BM_InitColdInUserProfile(benchmark::State& state) {
  const Installation* inst = start_up_installation(state);
  if (inst == nullptr) return;
  const std::string& dir = inst->dir;
  std::error_code ec;
  remove_cache(*inst);
  fs::create_directories(cache_file(*inst));
  fs::create_directories(dir + "/fccache.ini");
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string copy = dir + "/round-" + std::to_string(round++ % 2) + ".ini";
    fs::remove(copy, ec);
    fs::copy_file(dir + "/user.ini", copy, ec);
    ::setenv("USER_INI", copy.c_str(), 1);
    state.ResumeTiming();
    if (!init_fini(state)) break;
  }
  ::setenv("USER_INI", (dir + "/user.ini").c_str(), 1);
  fs::remove(cache_file(*inst), ec);
  fs::remove(dir + "/fccache.ini", ec);
}

// ---- Matching ------------------------------------------------------------------

struct PatternDeleter {
  void operator()(FcPattern* p) const noexcept { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

struct SetDeleter {
  void operator()(FcFontSet* s) const noexcept { FcFontSetDestroy(s); }
};
using SetPtr = std::unique_ptr<FcFontSet, SetDeleter>;

// A request as an application makes it: the family (and a weight and slant
// when given), then the substitutions.
PatternPtr request(const char* family, int weight = -1, int slant = -1) {
  PatternPtr p(FcPatternCreate());
  if (p == nullptr) return p;
  if (family != nullptr &&
      !FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family)))
    return nullptr;
  if (weight >= 0 && !FcPatternAddInteger(p.get(), FC_WEIGHT, weight)) return nullptr;
  if (slant >= 0 && !FcPatternAddInteger(p.get(), FC_SLANT, slant)) return nullptr;
  FcConfigSubstitute(nullptr, p.get(), FcMatchPattern);
  FcDefaultSubstitute(p.get());
  return p;
}

// Runs FcFontMatch for `family` and checks that it answers `winner` (null:
// no match).
void run_match(benchmark::State& state, const char* family, const char* winner, int weight = -1,
               int slant = -1) {
  if (!ensure_catalogue(state, size_of(state))) return;
  PatternPtr req = request(family, weight, slant);
  if (req == nullptr) {
    state.SkipWithError("no request");
    return;
  }
  {
    FcResult code = FcResultNoMatch;
    PatternPtr got(FcFontMatch(nullptr, req.get(), &code));
    FcChar8* answered = nullptr;
    const bool as_expected =
        winner == nullptr
            ? got == nullptr
            : got != nullptr &&
                  FcPatternGetString(got.get(), FC_FAMILY, 0, &answered) == FcResultMatch &&
                  std::strcmp(reinterpret_cast<const char*>(answered), winner) == 0;
    if (!as_expected) {
      state.SkipWithError("FcFontMatch did not give the answer that its floor assumes");
      return;
    }
  }
  for (auto _ : state) {
    FcResult code;
    FcPattern* got = FcFontMatch(nullptr, req.get(), &code);
    benchmark::DoNotOptimize(got);
    FcPatternDestroy(got);
  }
}

// The number of families equal to `wanted` ignoring case: an equality pass
// that cannot stop early.
std::size_t equality_count(const std::vector<const char*>& names, const char* wanted) {
  std::size_t n = 0;
  for (const char* f : names) n += strcasecmp(f, wanted) == 0 ? 1 : 0;
  return n;
}

// Exact pass, stopping at the hit (the last face).
void BM_MatchExact(benchmark::State& state) { run_match(state, kLastFamily, kLastFamily); }
void BM_MatchExactFloor(benchmark::State& state) {
  if (!ensure_catalogue(state, size_of(state))) return;
  for (auto _ : state) benchmark::DoNotOptimize(equality_sweep(g_families.names, kLastFamily));
}

// Exact pass over every face, then the substitute pass up to its hit.
void BM_MatchGeneric(benchmark::State& state) { run_match(state, "serif", kLastFamily); }
void BM_MatchGenericFloor(benchmark::State& state) {
  if (!ensure_catalogue(state, size_of(state))) return;
  const std::vector<const char*>& names = g_families.names;
  for (auto _ : state) {
    benchmark::DoNotOptimize(equality_sweep(names, "serif"));
    std::size_t i = 0;
    for (; i < names.size(); ++i)
      if (strcasecmp(names[i], kSerifSubstitutes[0]) == 0 ||
          strcasecmp(names[i], kSerifSubstitutes[1]) == 0)
        break;
    benchmark::DoNotOptimize(i);
  }
}

// A name that is not generic and that no family holds: the exact and the
// containment pass each walk every face.
void BM_MatchNone(benchmark::State& state) { run_match(state, kMissingFamily, nullptr); }
void BM_MatchNoneFloor(benchmark::State& state) {
  if (!ensure_catalogue(state, size_of(state))) return;
  for (auto _ : state) {
    benchmark::DoNotOptimize(equality_sweep(g_families.names, kMissingFamily));
    benchmark::DoNotOptimize(containment_sweep(g_families.names, kMissingFamily));
  }
}

// Bold italic "DejaVu Sans Mono": no face scores perfectly (the bold slanted
// face is "Bold Oblique"), so the exact pass tests every face, most of which
// share the request's first 11 bytes or more.
void BM_MatchPrefix(benchmark::State& state) {
  run_match(state, kPrefixFamily, kPrefixFamily, 200, 100);
}
void BM_MatchPrefixFloor(benchmark::State& state) {
  if (!ensure_catalogue(state, size_of(state))) return;
  for (auto _ : state) benchmark::DoNotOptimize(equality_count(g_families.names, kPrefixFamily));
}

// No family is or contains "DejaVu Sans Narrow": the exact and the
// containment pass walk every face through names that share its prefix.
void BM_MatchPrefixNone(benchmark::State& state) { run_match(state, kPrefixMissing, nullptr); }
void BM_MatchPrefixNoneFloor(benchmark::State& state) {
  if (!ensure_catalogue(state, size_of(state))) return;
  for (auto _ : state) {
    benchmark::DoNotOptimize(equality_sweep(g_families.names, kPrefixMissing));
    benchmark::DoNotOptimize(containment_sweep(g_families.names, kPrefixMissing));
  }
}

// ---- Listing -------------------------------------------------------------------

// The family that "one family" lists: the first face's.
std::string g_listed_family;

// Checks that a listing holds `expected` faces.
bool check_count(benchmark::State& state, FcFontSet* set, int expected) {
  if (set == nullptr || set->nfont != expected) {
    state.SkipWithError("the listing does not hold the faces that its floor adds");
    return false;
  }
  return true;
}

int count_listed(const char* family) {
  int n = 0;
  for (const char* f : g_families.names) n += folding_contains(f, family) ? 1 : 0;
  return n;
}

void BM_ListAll(benchmark::State& state) {
  if (!ensure_catalogue(state, size_of(state))) return;
  PatternPtr req = request(nullptr);
  if (req == nullptr ||
      !check_count(state, SetPtr(FcFontList(nullptr, req.get(), nullptr)).get(), size_of(state)))
    return;
  for (auto _ : state) {
    FcFontSet* set = FcFontList(nullptr, req.get(), nullptr);
    benchmark::DoNotOptimize(set);
    FcFontSetDestroy(set);
  }
}

void BM_GetFonts(benchmark::State& state) {
  if (!ensure_catalogue(state, size_of(state))) return;
  if (!check_count(state, SetPtr(FcConfigGetFonts(nullptr, FcSetSystem)).get(), size_of(state)))
    return;
  for (auto _ : state) {
    FcFontSet* set = FcConfigGetFonts(nullptr, FcSetSystem);
    benchmark::DoNotOptimize(set);
    FcFontSetDestroy(set);
  }
}

// A set with a new pattern per face, made by hand.
void BM_ListAllFloor(benchmark::State& state) {
  if (!ensure_catalogue(state, size_of(state))) return;
  const std::size_t n = g_families.names.size();
  for (auto _ : state) {
    FcFontSet* set = FcFontSetCreate();
    for (std::size_t i = 0; i < n; ++i) {
      FcPattern* p = FcPatternCreate();
      if (!FcFontSetAdd(set, p)) FcPatternDestroy(p);
    }
    benchmark::DoNotOptimize(set);
    FcFontSetDestroy(set);
  }
}

void run_list(benchmark::State& state, const char* family) {
  PatternPtr req = request(family);
  if (req == nullptr || !check_count(state, SetPtr(FcFontList(nullptr, req.get(), nullptr)).get(),
                                     count_listed(family)))
    return;
  for (auto _ : state) {
    FcFontSet* set = FcFontList(nullptr, req.get(), nullptr);
    benchmark::DoNotOptimize(set);
    FcFontSetDestroy(set);
  }
}

// The containment sweep, and a new pattern per face that it admits.
void run_list_floor(benchmark::State& state, const char* wanted) {
  for (auto _ : state) {
    FcFontSet* set = FcFontSetCreate();
    for (const char* f : g_families.names) {
      if (!folding_contains(f, wanted)) continue;
      FcPattern* p = FcPatternCreate();
      if (!FcFontSetAdd(set, p)) FcPatternDestroy(p);
    }
    benchmark::DoNotOptimize(set);
    FcFontSetDestroy(set);
  }
}

void BM_ListFamily(benchmark::State& state) {
  if (!ensure_catalogue(state, size_of(state))) return;
  g_listed_family = g_families.names.front();
  run_list(state, g_listed_family.c_str());
}
void BM_ListFamilyFloor(benchmark::State& state) {
  if (!ensure_catalogue(state, size_of(state))) return;
  g_listed_family = g_families.names.front();
  run_list_floor(state, g_listed_family.c_str());
}

// "DejaVu Sans Mono": a few faces in seven, among families that share its
// first 11 bytes or more.
void BM_ListPrefix(benchmark::State& state) {
  if (ensure_catalogue(state, size_of(state))) run_list(state, kPrefixFamily);
}
void BM_ListPrefixFloor(benchmark::State& state) {
  if (ensure_catalogue(state, size_of(state))) run_list_floor(state, kPrefixFamily);
}

// ---- Heap ---------------------------------------------------------------------

// Bytes in use: the arenas' blocks and those that malloc serves by mmap.
struct Heap {
  std::size_t arena;
  std::size_t mapped;
  std::size_t total() const { return arena + mapped; }
};

Heap heap_now() {
  const struct mallinfo2 m = ::mallinfo2();
  return {m.uordblks, m.hblkhd};
}

// The child's whole work: the process's first FcInit (after removing the
// cache for a cold one) and FcFini, with the heap in use before, after the
// init and after the fini. Prints one line; writes nothing else.
int memory_child(bool cold) {
  if (cold) {
    const char* home = std::getenv("HOME");
    if (home == nullptr) return 1;
    char path[4096];
    std::snprintf(path, sizeof path, "%s/fccache.ini", home);
    (void)::unlink(path);
  }
  const Heap before = heap_now();
  const FcBool ok = FcInit();
  const Heap after_init = heap_now();
  FcFini();
  const Heap after_fini = heap_now();
  if (!ok) return 1;
  std::printf("%zu %zu %zu %zu %zu %zu\n", before.arena, before.mapped, after_init.arena,
              after_init.mapped, after_fini.arena, after_fini.mapped);
  return 0;
}

struct HeapRun {
  int faces;
  bool cold;
  Heap before, after_init, after_fini;
  bool ok;
};

std::vector<HeapRun> g_heap_runs;

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

HeapRun run_memory_child(const std::string& self, const Installation& inst, bool cold) {
  HeapRun r{inst.faces, cold, {}, {}, {}, false};
  if (!inst.ok) return r;
  use(inst);
  const std::string cmd = quoted(self) + (cold ? " --memory-child=cold" : " --memory-child");
  FILE* out = ::popen(cmd.c_str(), "r");
  if (out == nullptr) return r;
  const int got = std::fscanf(out, "%zu %zu %zu %zu %zu %zu", &r.before.arena, &r.before.mapped,
                              &r.after_init.arena, &r.after_init.mapped, &r.after_fini.arena,
                              &r.after_fini.mapped);
  r.ok = ::pclose(out) == 0 && got == 6;
  return r;
}

// ---- The table -------------------------------------------------------------------

struct Row {
  const char* label;
  const char* vx;     // benchmark names, without the size
  const char* floor;  // null: no floor
  const char* target;
};

constexpr Row kRows[] = {
    {"warm FcInit", "init.warm/vornelix", "init.warm/floor", "<= 1.15"},
    {"warm FcInit, floor opening by path", "init.warm/vornelix", "init.warm_by_path/floor", "-"},
    {"cold FcInit", "init.cold/vornelix", "init.cold/floor", "<= 1.25"},
    {"cold FcInit, cache in user profile", "init.cold_user_profile/vornelix", "init.cold/floor",
     "-"},
    {"FcFontMatch exact family hit", "match.exact/vornelix", "match.exact/floor", "<= 1.0"},
    {"FcFontMatch generic name hit", "match.generic/vornelix", "match.generic/floor", "<= 1.0"},
    {"FcFontMatch no pass admits", "match.none/vornelix", "match.none/floor", "<= 1.0"},
    {"FcFontMatch prefix, every face", "match.prefix/vornelix", "match.prefix/floor", "<= 1.0"},
    {"FcFontMatch prefix, no match", "match.prefix_none/vornelix", "match.prefix_none/floor",
     "<= 1.0"},
    {"FcFontList all", "list.all/vornelix", "list.all/floor", "<= 1.0"},
    {"FcFontList one family", "list.family/vornelix", "list.family/floor", "<= 1.0"},
    {"FcFontList prefix", "list.prefix/vornelix", "list.prefix/floor", "<= 1.0"},
    {"FcConfigGetFonts", "get_fonts/vornelix", "list.all/floor", "<= 1.0"},
};

std::string format_time(double seconds) {
  char buf[32];
  if (seconds >= 1.0)
    std::snprintf(buf, sizeof buf, "%.3f s", seconds);
  else if (seconds >= 1e-3)
    std::snprintf(buf, sizeof buf, "%.3f ms", seconds * 1e3);
  else if (seconds >= 1e-6)
    std::snprintf(buf, sizeof buf, "%.2f us", seconds * 1e6);
  else
    std::snprintf(buf, sizeof buf, "%.1f ns", seconds * 1e9);
  return buf;
}

// Prints as usual, then the table of medians and ratios.
class RatioReporter : public vx::bench::MedianReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fflush(out);
    std::fprintf(out, "\nMedians of the wall time per call over repetitions (nproc %ld):\n\n",
                 ::sysconf(_SC_NPROCESSORS_ONLN));
    std::fprintf(out, "| %-36s | %6s | %12s | %12s | %6s | %8s |\n", "row", "size", "vornelix",
                 "floor", "ratio", "target");
    std::fprintf(out, "|%s|%s|%s|%s|%s|%s|\n", std::string(38, '-').c_str(),
                 std::string(8, '-').c_str(), std::string(14, '-').c_str(),
                 std::string(14, '-').c_str(), std::string(8, '-').c_str(),
                 std::string(10, '-').c_str());
    for (const Row& row : kRows) {
      for (const int n : g_sizes) {
        const double v = at(row.vx, n);
        if (std::isnan(v)) continue;
        const double f = row.floor != nullptr ? at(row.floor, n) : NAN;
        char ratio[16] = "-";
        if (!std::isnan(f) && f > 0) std::snprintf(ratio, sizeof ratio, "%.2f", v / f);
        std::fprintf(out, "| %-36s | %6d | %12s | %12s | %6s | %8s |\n", row.label, n,
                     format_time(v).c_str(), std::isnan(f) ? "-" : format_time(f).c_str(), ratio,
                     row.target);
      }
    }
    // The growth of a warm start: its time per face at the largest size over
    // that at the smallest, against the same growth of the warm floor (the
    // files' own cost grows too, with the kernel's caches and tables).
    if (g_sizes.size() >= 2) {
      const int lo = *std::min_element(g_sizes.begin(), g_sizes.end());
      const int hi = *std::max_element(g_sizes.begin(), g_sizes.end());
      const double growth = at("init.warm/vornelix", hi) / hi / (at("init.warm/vornelix", lo) / lo);
      const double floor_growth = at("init.warm/floor", hi) / hi / (at("init.warm/floor", lo) / lo);
      if (!std::isnan(growth) && !std::isnan(floor_growth) && floor_growth > 0) {
        char label[64], v[32], f[32];
        std::snprintf(label, sizeof label, "warm per-face growth, %d / %d", hi, lo);
        std::snprintf(v, sizeof v, "%.3f", growth);
        std::snprintf(f, sizeof f, "%.3f", floor_growth);
        std::fprintf(out, "| %-36s | %6d | %12s | %12s | %6.2f | %8s |\n", label, hi, v, f,
                     growth / floor_growth, "<= 1.1");
      }
    }
    for (const HeapRun& h : g_heap_runs) {
      char label[64], value[32], left[32];
      if (!h.ok) {
        std::snprintf(label, sizeof label, "heap (%s start)", h.cold ? "cold" : "warm");
        std::fprintf(out, "| %-36s | %6d | %12s | %12s | %6s | %8s |\n", label, h.faces, "failed",
                     "-", "-", "-");
        continue;
      }
      const double per_face =
          (static_cast<double>(h.after_init.total()) - static_cast<double>(h.before.total())) /
          h.faces;
      const double kept =
          static_cast<double>(h.after_fini.total()) - static_cast<double>(h.before.total());
      std::snprintf(label, sizeof label, "heap per face after 1st FcInit, %s",
                    h.cold ? "cold" : "warm");
      std::snprintf(value, sizeof value, "%.0f B", per_face);
      std::fprintf(out, "| %-36s | %6d | %12s | %12s | %6s | %8s |\n", label, h.faces, value, "-",
                   "-", h.cold ? "-" : "<= 400 B");
      std::snprintf(label, sizeof label, "heap left by FcFini, %s", h.cold ? "cold" : "warm");
      std::snprintf(left, sizeof left, "%.1f KiB", kept / 1024);
      std::fprintf(out, "| %-36s | %6d | %12s | %12s | %6s | %8s |\n", label, h.faces, left, "-",
                   "-", h.cold ? "-" : "<= 64 KiB");
    }
    std::fprintf(out,
                 "\nHeap: mallinfo2 uordblks + hblkhd in a fresh process per size (mmap'd "
                 "blocks included; in arenas alone, per face / left by FcFini):");
    for (const HeapRun& h : g_heap_runs)
      if (h.ok)
        std::fprintf(
            out, " %d %s %.0f B / %.1f KiB;", h.faces, h.cold ? "cold" : "warm",
            (static_cast<double>(h.after_init.arena) - static_cast<double>(h.before.arena)) /
                h.faces,
            (static_cast<double>(h.after_fini.arena) - static_cast<double>(h.before.arena)) / 1024);
    std::fprintf(out, "\n");
  }
};

void register_all() {
  using Fn = void (*)(benchmark::State&);
  const std::pair<const char*, Fn> benches[] = {
      {"init.warm/vornelix", BM_InitWarm},
      {"init.warm/floor", BM_InitWarmFloor},
      {"init.warm_by_path/floor", BM_InitWarmByPathFloor},
      {"init.cold/vornelix", BM_InitCold},
      {"init.cold/floor", BM_InitColdFloor},
      {"init.cold_user_profile/vornelix", BM_InitColdInUserProfile},
      {"match.exact/vornelix", BM_MatchExact},
      {"match.exact/floor", BM_MatchExactFloor},
      {"match.generic/vornelix", BM_MatchGeneric},
      {"match.generic/floor", BM_MatchGenericFloor},
      {"match.none/vornelix", BM_MatchNone},
      {"match.none/floor", BM_MatchNoneFloor},
      {"match.prefix/vornelix", BM_MatchPrefix},
      {"match.prefix/floor", BM_MatchPrefixFloor},
      {"match.prefix_none/vornelix", BM_MatchPrefixNone},
      {"match.prefix_none/floor", BM_MatchPrefixNoneFloor},
      {"list.all/vornelix", BM_ListAll},
      {"list.all/floor", BM_ListAllFloor},
      {"list.family/vornelix", BM_ListFamily},
      {"list.family/floor", BM_ListFamilyFloor},
      {"list.prefix/vornelix", BM_ListPrefix},
      {"list.prefix/floor", BM_ListPrefixFloor},
      {"get_fonts/vornelix", BM_GetFonts},
  };
  for (const auto& [name, fn] : benches) {
    const bool start_up = std::strncmp(name, "init.", 5) == 0;
    for (const int n : g_sizes)
      benchmark::RegisterBenchmark(name, fn)->Arg(n)->Unit(start_up ? benchmark::kMillisecond
                                                                    : benchmark::kMicrosecond);
  }
}

bool has_flag(int argc, char** argv, const char* prefix) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], "--memory-child", 14) == 0)
    return memory_child(std::strcmp(argv[1], "--memory-child=cold") == 0);

  std::vector<char*> args(argv, argv + argc);
  for (std::size_t i = 1; i < args.size();) {
    if (std::strncmp(args[i], "--sizes=", 8) != 0) {
      ++i;
      continue;
    }
    g_sizes.clear();
    for (const char* p = args[i] + 8; *p != 0;) {
      char* end = nullptr;
      const long n = std::strtol(p, &end, 10);
      if (end == p || n <= 1 || n > 1000000) return 2;
      g_sizes.push_back(static_cast<int>(n));
      p = *end == ',' ? end + 1 : end;
    }
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Alternating repetitions unless the command line says otherwise.
  static char repetitions[] = "--benchmark_repetitions=7";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  static char min_time[] = "--benchmark_min_time=0.1";
  if (!has_flag(argc, argv, "--benchmark_repetitions")) args.push_back(repetitions);
  if (!has_flag(argc, argv, "--benchmark_enable_random_interleaving")) args.push_back(interleaving);
  if (!has_flag(argc, argv, "--benchmark_min_time")) args.push_back(min_time);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  g_root = (fs::temp_directory_path() / "vx-bench-init-XXXXXX").string();
  if (::mkdtemp(g_root.data()) == nullptr) return 1;
  const fs::path cwd = fs::current_path();
  int status = 0;
  for (const int n : g_sizes) {
    const Installation& inst = installation(n);
    if (!inst.ok) {
      std::fprintf(stderr, "bench_init: the installation of %d faces could not be made\n", n);
      status = 1;
    }
  }
  // The cold child builds the cache that the warm child then finds valid.
  std::error_code ec;
  const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
  if (status == 0) {
    for (const int n : g_sizes) {
      g_heap_runs.push_back(run_memory_child(self, installation(n), true));
      g_heap_runs.push_back(run_memory_child(self, installation(n), false));
    }
    for (const HeapRun& h : g_heap_runs)
      if (!h.ok) status = 1;
    register_all();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    drop_catalogue();
  }
  benchmark::Shutdown();
  fs::current_path(cwd);
  fs::remove_all(g_root, ec);
  return status;
}
