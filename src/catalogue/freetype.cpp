#include "vx.hpp"

#include "catalogue/freetype.hpp"

#include "platform/font_file.hpp"

#include FT_MODULE_H

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace vx::catalogue {

bool keeps_all_font_formats() noexcept { return VORNELIX_ALL_FONT_FORMATS != 0; }

LibraryPtr make_library() noexcept {
  FT_Library raw = nullptr;
  if (FT_Init_FreeType(&raw) != 0) return nullptr;
  LibraryPtr library(raw);
#if !VORNELIX_ALL_FONT_FORMATS
  for (const char* name : kRemovedModules) {
    if (FT_Module module = FT_Get_Module(library.get(), name))
      (void)FT_Remove_Module(library.get(), module);
  }
#endif
  return library;
}

namespace {

// How FreeType reads a font file: through a stream of the library's own over
// the FontFile. A face count reads a few small tables: pread calls cost
// least. A face reads much of the file: its mapping, which FreeType reads in
// place and which every face of the file shares, costs least. (Measured both
// ways at 1,000 and 4,000 faces: counting through a mapping made a warm start
// 15-30 % slower, reading faces by pread a cold start 40-60 % slower.)

// One face's stream over a font file. FreeType calls close_stream once, when
// the face is done or could not be opened, whichever comes.
struct FaceStream {
  FT_StreamRec rec{};
  // The file read: &owned, or a caller's file that outlives the face.
  platform::FontFile* file = nullptr;
  // The face's own file (open_face), closed with the stream.
  platform::FontFile owned;
  // FreeType reads the table directory 16 bytes at a time, with a look at
  // a table far off in between: small reads are served from two read-ahead
  // blocks, the one used less recently refilled on a miss.
  static constexpr std::size_t kAhead = 2048;
  struct Block {
    std::uint64_t at;
    std::size_t length;  // 0: empty
    unsigned char bytes[kAhead];
  };
  Block blocks[2];
  std::size_t recent = 0;  // the block that served last
};

struct StreamFree {
  void operator()(FaceStream* fs) const noexcept {
    fs->~FaceStream();
    deallocate(fs);
  }
};
using StreamPtr = std::unique_ptr<FaceStream, StreamFree>;

// A stream with empty read-ahead blocks and no file yet; null when it
// cannot be allocated.
StreamPtr make_stream() noexcept {
  void* const block = allocate(sizeof(FaceStream));
  if (block == nullptr) return nullptr;
  StreamPtr fs(new (block) FaceStream);
  fs->blocks[0].length = 0;
  fs->blocks[1].length = 0;
  return fs;
}

unsigned long read_stream(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                          unsigned long count) {
  auto* fs = static_cast<FaceStream*>(stream->descriptor.pointer);
  if (count == 0) return offset <= stream->size ? 0 : 1;  // a seek: 0 when it is valid
  if (count > FaceStream::kAhead) return fs->file->read_at(offset, buffer, count);
  const auto holds = [&](const FaceStream::Block& b) {
    return b.length > 0 && offset >= b.at && offset - b.at + count <= b.length;
  };
  std::size_t k = holds(fs->blocks[fs->recent]) ? fs->recent : 1 - fs->recent;
  FaceStream::Block& b = fs->blocks[k];
  if (!holds(b)) {
    b.at = offset;
    b.length = fs->file->read_at(offset, b.bytes, FaceStream::kAhead);
  }
  fs->recent = k;
  const std::uint64_t skip = offset - b.at;
  if (skip >= b.length) return 0;
  const std::size_t n = std::min<std::size_t>(count, b.length - skip);
  std::memcpy(buffer, b.bytes + skip, n);
  return n;
}

void close_stream(FT_Stream stream) {
  StreamFree{}(static_cast<FaceStream*>(stream->descriptor.pointer));
}

// Face `index` of the stream's file (-1: only the face count); the stream
// goes to the face (or is closed when no face is made).
FacePtr open_stream_face(FT_Library library, StreamPtr stream, FT_Long index) noexcept {
  FaceStream* const fs = stream.release();  // FreeType closes it, on failure too
  FT_StreamRec& rec = fs->rec;
  rec.size = static_cast<unsigned long>(fs->file->size());
  rec.descriptor.pointer = fs;
  rec.close = close_stream;
  const unsigned char* bytes = index >= 0 ? fs->file->mapping() : nullptr;
  if (bytes != nullptr)
    rec.base = const_cast<unsigned char*>(bytes);  // FreeType only reads a memory stream
  else
    rec.read = read_stream;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &rec;
  FT_Face face = nullptr;
  if (FT_Open_Face(library, &args, index, &face) != 0) return nullptr;
  return FacePtr(face);
}

FT_Long face_count(const FacePtr& face) noexcept {
  return face != nullptr && face->num_faces > 0 ? face->num_faces : 0;
}

}  // namespace

FacePtr open_face(FT_Library library, const char* path, FT_Long index) noexcept {
  if (library == nullptr || path == nullptr) return nullptr;
  StreamPtr fs = make_stream();
  if (!fs || !fs->owned.open(path)) return nullptr;
  fs->file = &fs->owned;
  return open_stream_face(library, std::move(fs), index);
}

FT_Long count_faces(FT_Library library, const char* path) noexcept {
  return face_count(open_face(library, path, -1));
}

FacePtr open_file_face(FT_Library library, platform::FontFile& file, FT_Long index) noexcept {
  if (library == nullptr) return nullptr;
  StreamPtr fs = make_stream();
  if (!fs) return nullptr;
  fs->file = &file;
  return open_stream_face(library, std::move(fs), index);
}

FT_Long count_file_faces(FT_Library library, platform::FontFile& file) noexcept {
  return face_count(open_file_face(library, file, -1));
}

}  // namespace vx::catalogue
