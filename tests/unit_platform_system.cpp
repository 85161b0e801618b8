// Environment, clock seam, file status block, boot drive.
#include "vx.hpp"

#include "platform/platform.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace vx::platform;
using Block = std::uint8_t[kStatusSize];

// Reads the block's fields byte by byte, lowest address least significant, so the result is the
// same on a host of either byte order. The loop starts at the highest byte and shifts it up: for
// {0x34, 0x12} with bytes = 2, v becomes 0x12 and then 0x1234. With more than 8 bytes the high
// ones would be shifted out.
std::uint64_t load_le(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file closed before the caller takes its status. Truncating an existing file keeps its inode,
// which the replacement test below depends on.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Compares just the 4-byte identity word and the 8-byte modification time; a difference elsewhere
// in the block does not count. Taking arrays by reference makes a buffer of another size fail to
// compile.
bool compared_fields_equal(const Block& a, const Block& b) {
  return std::memcmp(a + kStatusIdentityOffset, b + kStatusIdentityOffset, 4) == 0 &&
         std::memcmp(a + kStatusMtimeOffset, b + kStatusMtimeOffset, 8) == 0;
}

TEST(EnvGet, ReadsTheEnvironmentAndTakesNull) {
  vx::test::TestEnv env;
  vx::test::ScopedEnv set("VX_PLATFORM_PROBE", "value");
  ASSERT_NE(env_get("VX_PLATFORM_PROBE"), nullptr);
  EXPECT_STREQ(env_get("VX_PLATFORM_PROBE"), "value");
  EXPECT_STREQ(env_get("HOME"), env.home().c_str());
  // A null value removes the variable. This guard is destroyed before the earlier one for the same
  // name, so the two unwind in reverse order.
  vx::test::ScopedEnv unset("VX_PLATFORM_PROBE", nullptr);
  EXPECT_EQ(env_get("VX_PLATFORM_PROBE"), nullptr);
  EXPECT_EQ(env_get(nullptr), nullptr);
}

// Lies far below the present time, so the last check of the test fails if this clock is still
// installed.
std::time_t fixed_clock() noexcept { return 123456; }

TEST(Clock, TestClockReplacesTheRealOneUntilReset) {
  // Taken before the calls to clock_now, which can then only be equal or later.
  const std::time_t before = std::time(nullptr);
  EXPECT_GE(clock_now(), before);
  clock_set_for_testing(fixed_clock);
  EXPECT_EQ(clock_now(), 123456);
  clock_set_for_testing(nullptr);
  EXPECT_GE(clock_now(), before);
}

TEST(FileStatus, FillsTheDocumentedLayout) {
  vx::test::TestEnv env;
  const std::string path = env.dir().str("font.ttf");
  write_file(path, "0123456789");
  Block block;
  // A non-zero fill makes a byte that file_status leaves alone show up in the zero check at the
  // end.
  std::memset(block, 0xAA, sizeof block);
  ASSERT_TRUE(file_status(path.c_str(), block));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(load_le(block + 0, 8), static_cast<std::uint64_t>(st.st_dev));
  EXPECT_EQ(load_le(block + 8, 8), static_cast<std::uint64_t>(st.st_ino));
  EXPECT_EQ(load_le(block + 16, 8), 10u);
  EXPECT_EQ(load_le(block + 24, 4), static_cast<std::uint32_t>(st.st_mode));
  EXPECT_EQ(load_le(block + 28, 4), 1u);
  // Times are nanoseconds since the epoch in one 64-bit number: 2 s and 5 ns give 2000000005. The
  // seconds are widened before the multiplication, which would overflow 32 bits.
  EXPECT_EQ(load_le(block + kStatusMtimeOffset, 8),
            static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                static_cast<std::uint64_t>(st.st_mtim.tv_nsec));
  EXPECT_EQ(load_le(block + 56, 8), static_cast<std::uint64_t>(st.st_ctim.tv_sec) * 1000000000u +
                                        static_cast<std::uint64_t>(st.st_ctim.tv_nsec));
  // Every byte not in the layout is zero, not left over from the caller.
  for (std::size_t i = 32; i < kStatusSize; ++i) {
    if (i >= kStatusIdentityOffset && i < kStatusIdentityOffset + 4) continue;
    // Bytes 56 to 71 hold times: the change time checked above fills the first 8 of them.
    if (i >= 56 && i < 72) continue;
    EXPECT_EQ(block[i], 0) << "offset " << i;
  }
}

TEST(FileStatus, ComparedFieldsChangeWhenTheFileIsReplacedOrRewritten) {
  vx::test::TestEnv env;
  const std::string path = env.dir().str("font.ttf");
  write_file(path, "original");
  Block original, again;
  ASSERT_TRUE(file_status(path.c_str(), original));
  ASSERT_TRUE(file_status(path.c_str(), again));
  EXPECT_TRUE(compared_fields_equal(original, again));

  // Same modification time, different size: the identity word alone tells.
  Block grown;
  struct stat st {};
  // The times are taken before the rewrite below, so that they can be put back afterwards.
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  write_file(path, "original, longer");
  // utimensat expects the access time first and the modification time second.
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  ASSERT_TRUE(file_status(path.c_str(), grown));
  EXPECT_EQ(std::memcmp(grown + kStatusMtimeOffset, original + kStatusMtimeOffset, 8), 0);
  EXPECT_FALSE(compared_fields_equal(original, grown));

  // Replaced by another file of the same size and time: a new inode.
  const std::string other = env.dir().str("other.ttf");
  // The old file still exists while this one is made, so the file system cannot hand its inode
  // number to the new one. The text is the same 16 bytes as in the grown file.
  write_file(other, "original, longer");
  ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
  std::filesystem::rename(other, path);
  Block replaced;
  ASSERT_TRUE(file_status(path.c_str(), replaced));
  EXPECT_FALSE(compared_fields_equal(grown, replaced));

  // Rewritten in place with the same size at another time.
  const timespec later[2] = {{st.st_mtim.tv_sec + 5, 0}, {st.st_mtim.tv_sec + 5, 0}};
  // No bytes are written here; moving both times 5 seconds on is enough, and size and inode stay
  // as they were.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
  Block touched;
  ASSERT_TRUE(file_status(path.c_str(), touched));
  EXPECT_FALSE(compared_fields_equal(replaced, touched));
}

TEST(FileStatus, TakesThePathAsItStands) {
  vx::test::TestEnv env;
  std::filesystem::create_directories(env.dir().str("sub"));
  write_file(env.dir().str("sub/a.ttf"), "x");
  Block block;
  EXPECT_TRUE(file_status(env.dir().str("sub/a.ttf").c_str(), block));
  // A backslash is a file-name character here, not a separator.
  EXPECT_FALSE(file_status((env.dir().str() + "/sub\\a.ttf").c_str(), block));
  // Creates one file whose name contains the backslash, next to the directory "sub". The same path
  // that failed just before is now found, which shows that it was not turned into sub/a.ttf.
  write_file(env.dir().str() + "/sub\\a.ttf", "y");
  EXPECT_TRUE(file_status((env.dir().str() + "/sub\\a.ttf").c_str(), block));
  EXPECT_FALSE(file_status(env.dir().str("missing.ttf").c_str(), block));
  EXPECT_FALSE(file_status("", block));
  EXPECT_FALSE(file_status(nullptr, block));
}

TEST(DosQuerySysInfo, BootDriveIsC) {
  ULONG drive = 0;
  EXPECT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, sizeof drive), NO_ERROR);
  EXPECT_EQ(drive, 3u);
  // Drives are numbered from 1 for A, so 3 + 64 is 67, the code of 'C'.
  EXPECT_EQ(static_cast<char>(drive + 64), 'C');

  // Each row breaks one condition: a buffer one byte short of a ULONG, a null buffer, an index
  // that is not served, and a range that begins at such an index although it ends at the served
  // one.
  const struct {
    ULONG first, last, size;
    bool null_buffer;
  } refused[] = {
      {QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, 3, false},
      {QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, 4, true},
      {1, 1, 4, false},
      {1, QSV_BOOT_DRIVE, 4, false},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    // A marker value: a refused query must leave the caller's buffer as it was.
    ULONG out = 77;
    EXPECT_NE(DosQuerySysInfo(c.first, c.last, c.null_buffer ? nullptr : &out, c.size), NO_ERROR);
    EXPECT_EQ(out, 77u);
  }
}

}  // namespace
