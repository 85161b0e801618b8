#include "pictures/png_write.hpp"

#include <png.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::cli {

namespace {

// A temporary file that is removed unless it was renamed into place.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  TempFile(TempFile&& o) noexcept : path_(std::move(o.path_)) { o.path_.clear(); }
  ~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  std::string& path() { return path_; }
  void kept() { path_.clear(); }

 private:
  std::string path_;
};

std::string why(const std::string& path) { return path + ": " + std::strerror(errno); }

// Writes bytes into a new file beside `path`; the caller renames it.
bool write_temp(const std::string& path, const std::vector<unsigned char>& bytes, TempFile& temp,
                std::string* error) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) {
    *error = path + ": names a directory, not a file";
    return false;
  }
  temp.path() = dir + "." + base + ".XXXXXX";
  const int fd = ::mkstemp(temp.path().data());  // O_CREAT | O_EXCL: never through a link
  if (fd < 0) {
    temp.path().clear();
    *error = why(path);
    return false;
  }
  // mkstemp makes the file private; the picture gets what any new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (!ok) *error = why(path);
  if (::close(fd) != 0 && ok) {
    *error = why(path);
    ok = false;
  }
  return ok;
}

}  // namespace

std::vector<unsigned char> png_encode(const Picture& picture) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = picture.channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  // One pass into a buffer of the largest size the picture can take, not a
  // pass for the size and another for the bytes: compressing is most of the
  // time a picture takes.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::vector<unsigned char> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.pixels.data(), 0, nullptr))
    return {};
  bytes.resize(size);
  png_image_free(&image);
  return bytes;
}

bool write_files(const std::vector<OutputFile>& files, std::string* error) {
  std::vector<TempFile> temps(files.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    if (!write_temp(files[i].path, files[i].bytes, temps[i], error)) return false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // rename replaces a link at the destination, never what it points to.
    if (::rename(temps[i].path().c_str(), files[i].path.c_str()) != 0) {
      *error = why(files[i].path);
      return false;
    }
    temps[i].kept();
  }
  return true;
}

}  // namespace vx::cli
