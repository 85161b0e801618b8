// Font files opened through the library's own descriptor: what is checked
// is what FreeType reads, special files are refused at once, links to fonts
// are followed.
#include "vx.hpp"

#include "catalogue/freetype.hpp"
#include "platform/font_file.hpp"
#include "platform/platform.hpp"
#include "support/catalogue_env.hpp"
#include "support/files.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vx::platform::FontFile;
using vx::test::Watchdog;

TEST(FontFile, ReadsTheFileAndGivesTheStatusThatFileStatusGives) {
  const vx::test::TempDir dir;
  const std::string font = dir.str("courier.ttf");
  fs::copy_file(vx::test::fixture("family-courier-regular.ttf"), font);
  const std::string bytes = vx::test::file_bytes(font);
  const std::vector<unsigned char> content(bytes.begin(), bytes.end());
  ASSERT_GT(content.size(), 16u);

  FontFile file;
  ASSERT_TRUE(file.open(font.c_str()));
  std::uint8_t status[vx::platform::kStatusSize];
  ASSERT_TRUE(vx::platform::file_status(font.c_str(), status));
  EXPECT_EQ(std::vector<std::uint8_t>(file.status(), file.status() + vx::platform::kStatusSize),
            std::vector<std::uint8_t>(status, status + vx::platform::kStatusSize));
  EXPECT_EQ(file.size(), content.size());

  std::vector<unsigned char> all(content.size() + 8, 0);
  EXPECT_EQ(file.read_at(0, all.data(), all.size()), content.size());  // short at the end
  all.resize(content.size());
  EXPECT_EQ(all, content);
  unsigned char tail[4];
  EXPECT_EQ(file.read_at(content.size() - 2, tail, sizeof tail), 2u);
  EXPECT_EQ(file.read_at(content.size() + 1, tail, sizeof tail), 0u);
  const unsigned char* mapped = file.mapping();
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(mapped, mapped + content.size()), content);
}

TEST(FontFile, RefusesAnythingButARegularFileAtOnceAndFollowsLinks) {
  const vx::test::TempDir dir;
  const std::string font = dir.str("courier.ttf");
  fs::copy_file(vx::test::fixture("family-courier-regular.ttf"), font);
  const std::string fifo = dir.str("font.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(dir.str("font-dir.ttf"));
  fs::create_symlink(font, dir.str("link.ttf"));
  fs::create_symlink(fifo, dir.str("link-to-fifo.ttf"));
  const Watchdog watchdog(30);
  const struct {
    std::string path;
    bool opens;
  } cases[] = {
      {font, true},
      {dir.str("link.ttf"), true},
      {fifo, false},
      {dir.str("link-to-fifo.ttf"), false},
      {dir.str("font-dir.ttf"), false},
      {"/dev/null", false},
      {dir.str("missing.ttf"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FontFile file;
    EXPECT_EQ(file.open(c.path.c_str()), c.opens);
  }
}

// The path swapped for a FIFO once the file is open: the face is still read
// from the file that was opened and checked, and nothing waits on the FIFO.
TEST(FontFile, FaceIsReadFromTheOpenedFileWhenThePathIsSwappedForAFifo) {
  const vx::test::TempDir dir;
  const std::string font = dir.str("courier.ttf");
  fs::copy_file(vx::test::fixture("family-courier-regular.ttf"), font);
  const auto library = vx::catalogue::make_library();
  ASSERT_TRUE(library);
  FontFile file;
  ASSERT_TRUE(file.open(font.c_str()));

  const std::string fifo = dir.str("swap.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::rename(fifo, font);
  const Watchdog watchdog(30);
  EXPECT_EQ(vx::catalogue::count_file_faces(library.get(), file), 1);
  const auto face = vx::catalogue::open_file_face(library.get(), file, 0);
  ASSERT_TRUE(face);
  EXPECT_STREQ(face->family_name, "Courier");
  // Opened afresh, the path is the FIFO now: refused at once.
  EXPECT_FALSE(vx::catalogue::open_face(library.get(), font.c_str(), 0));
}

}  // namespace
