// Font files opened by the library itself, once, for FreeType to read.
#pragma once

#include "vx.hpp"

#include "platform/platform.hpp"

#include <cstddef>
#include <cstdint>

struct stat;

namespace vx::platform {

// One font file, open for reading through a descriptor of its own. The
// regular-file check, the status that cache records are compared with and
// every byte that FreeType reads all come from that one descriptor, so a
// path swapped between them (for a FIFO, a device, another file) changes
// nothing: the file that was checked is the file that is read.
class FontFile {
 public:
  FontFile() noexcept = default;
  ~FontFile();
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;

  // Opens `path`, taken as it stands, links followed, with O_RDONLY |
  // O_NONBLOCK | O_CLOEXEC | O_NOCTTY (opening a FIFO does not wait for a
  // writer, nor does a terminal become the controlling one), and
  // keeps it only when fstat says it is a regular file. False otherwise,
  // with nothing open.
  [[nodiscard]] bool open(const char* path) noexcept;

  // The status block of the open file (the layout of file_status).
  [[nodiscard]] const std::uint8_t (&status() const noexcept)[kStatusSize] { return status_; }
  // The file's size when it was opened.
  [[nodiscard]] std::uint64_t size() const noexcept { return size_; }

  // Copies up to `count` bytes from `offset` into `out`; the bytes copied,
  // fewer at the end of the file or when reading fails.
  [[nodiscard]] std::size_t read_at(std::uint64_t offset, void* out,
                                    std::size_t count) const noexcept;

  // The whole file mapped for reading, mapped on the first call and kept
  // until the file is closed; null when it is empty or cannot be mapped.
  [[nodiscard]] const unsigned char* mapping() noexcept;

 private:
  void close() noexcept;

  int fd_ = -1;
  void* map_ = nullptr;
  std::uint64_t size_ = 0;
  std::uint8_t status_[kStatusSize] = {};
};

// The status block of `st` (file_status's layout; the file's type unchecked).
void status_block_of(const struct stat& st, std::uint8_t (&block)[kStatusSize]) noexcept;

}  // namespace vx::platform
