// Font files through the library's own descriptor.
#include "vx.hpp"

#include "platform/font_file.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// These calls bypass the system-call table of system.cpp on purpose: a font
// file that cannot be read is a font that is skipped, never a profile change
// half made, and the fault sweeps over that table are about the latter.

namespace vx::platform {

FontFile::~FontFile() { close(); }

void FontFile::close() noexcept {
  if (map_ != nullptr) (void)::munmap(map_, static_cast<std::size_t>(size_));
  map_ = nullptr;
  if (fd_ >= 0) (void)::close(fd_);
  fd_ = -1;
  size_ = 0;
}

bool FontFile::open(const char* path) noexcept {
  close();
  if (path == nullptr) return false;
  int fd;
  do {
    // O_NOCTTY: a terminal listed as a font must not become the process's
    // controlling terminal by being opened.
    fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    (void)::close(fd);
    return false;
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  status_block_of(st, status_);
  return true;
}

std::size_t FontFile::read_at(std::uint64_t offset, void* out, std::size_t count) const noexcept {
  if (fd_ < 0 || out == nullptr || offset > size_) return 0;
  auto* at = static_cast<unsigned char*>(out);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, at + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

const unsigned char* FontFile::mapping() noexcept {
  if (map_ == nullptr && fd_ >= 0 && size_ > 0 && size_ <= SIZE_MAX) {
    void* m = ::mmap(nullptr, static_cast<std::size_t>(size_), PROT_READ, MAP_PRIVATE, fd_, 0);
    if (m != MAP_FAILED) map_ = m;
  }
  return static_cast<const unsigned char*>(map_);
}

}  // namespace vx::platform
