/*
 * Checks the low-level file pieces against real files in a temporary folder: four-character codes,
 * bitmap headers, the errors of opening a file, and output that takes effect on commit. Reads and
 * writes move a shared file position, so the order of calls matters, and inner blocks close a file
 * before its bytes are read back. An OutputFile left without Commit leaves no output behind, and
 * the tests count the folder's entries to find leftovers. Two tests also touch state outside their
 * objects: the process's current folder, and the offset of an open descriptor.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "formats/bitmap_header.h"
#include "formats/errors.h"
#include "formats/fourcc.h"
#include "formats/output_file.h"
#include "support/fixtures.h"

namespace aviedit {
namespace {

using ::testing::Eq;
using ::testing::StartsWith;
using testing::TempDir;
using ::testing::ThrowsMessage;

// The first four bytes are a zero, 'm', 'o' and 'v': a reader that skipped the zero or ended the
// string at it would give another length or code.
TEST(FourCC, ZeroBytesAreCharactersAndValuesWriteInReadingOrder) {
  TempDir dir;
  testing::WriteAll(dir / "c", {0x00, 0x6D, 0x6F, 0x76, 'R', 'I'});
  BinaryFile in(dir / "c", BinaryFile::Mode::kRead);
  const std::string code = Fourccolvas(in);
  EXPECT_EQ(code.size(), 4u);
  EXPECT_EQ(code[0], '\0');
  EXPECT_NE(code, "movi");
  // A short read must throw and not return a code of two characters.
  EXPECT_THAT([&] { (void)Fourccolvas(in); },  // two bytes left
              ThrowsMessage<Error>(StartsWith("Read beyond end of file")));
  {
    BinaryFile out(dir / "w", BinaryFile::Mode::kCreate);
    fourccir(out, FourccValue("RIFF"));
  }
  EXPECT_EQ(testing::ReadAll(dir / "w"), (std::vector<std::uint8_t>{0x52, 0x49, 0x46, 0x46}));
}

TEST(BitmapHeader, RoundTripsFiftyFourAndFortyBytes) {
  TempDir dir;
  std::vector<std::uint8_t> bytes(54);
  // As 37 is odd, the 54 values all differ (5, 42, 79 and so on), so swapped or skipped fields
  // cannot go unseen.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 5);
  testing::WriteAll(dir / "h", bytes);
  BinaryFile in(dir / "h", BinaryFile::Mode::kRead);
  BitmapHeader h;
  // With true, the 14-byte file header is read before the 40-byte info header; with false, the
  // info header alone.
  ReadBitmapHeader(in, h, true);
  EXPECT_EQ(in.Position(), 54);
  {
    BinaryFile out(dir / "o", BinaryFile::Mode::kCreate);
    WriteBitmapHeader(out, h, true);
    WriteBitmapHeader(out, h, false);
  }
  const auto written = testing::ReadAll(dir / "o");
  ASSERT_EQ(written.size(), 94u);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), written.begin()));
  // The second copy starts at byte 54 and matches the source from byte 14 on.
  EXPECT_TRUE(std::equal(bytes.begin() + 14, bytes.end(), written.begin() + 54));

  BitmapHeader info;
  // A mark that shows whether a read without the file header touches that header's fields.
  info.bfType = 7;
  BinaryFile again(dir / "h", BinaryFile::Mode::kRead);
  // Steps over the file header, which the call below does not do itself.
  again.Seek(14);
  ReadBitmapHeader(again, info, false);
  EXPECT_EQ(again.Position(), 54);
  EXPECT_EQ(info.bfType, 7);
  EXPECT_EQ(info.biWidth, h.biWidth);
}

TEST(FileErrors, NameTheFailureAndTheFile) {
  TempDir dir;
  // The messages are compared whole, so a change of wording or of the path in them fails here.
  const struct {
    std::string path;
    BinaryFile::Mode mode;
    std::string message;
  } cases[] = {
      {dir / "missing.avi", BinaryFile::Mode::kRead, "File not found: " + (dir / "missing.avi")},
      {"", BinaryFile::Mode::kRead, "Invalid filename: "},
      {dir / "no/such/dir/x.avi", BinaryFile::Mode::kCreate,
       "File not found: " + (dir / "no/such/dir/x.avi")},
      {dir.path().string(), BinaryFile::Mode::kRead, "File access denied: " + dir.path().string()},
  };
  for (const auto& c : cases) {
    EXPECT_THAT([&] { BinaryFile f(c.path, c.mode); }, ThrowsMessage<Error>(Eq(c.message)))
        << c.path;
  }
}

TEST(OutputFile, AppearsOnlyOnCommitAndNeverOverAnInput) {
  TempDir dir;
  testing::WriteAll(dir / "in.avi", {9});
  {
    // Leaves the block without Commit, as an export stopped by an error would.
    OutputFile out(dir / "new.avi");
    out.file().Write(std::vector<std::uint8_t>{1});
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "new.avi"));
  {
    OutputFile out(dir / "new.avi");
    out.file().Write(std::vector<std::uint8_t>{2});
    out.Commit();
  }
  EXPECT_EQ(testing::ReadAll(dir / "new.avi"), std::vector<std::uint8_t>{2});
  // in.avi and new.avi; a temporary file left by either output would add to the count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
  // A hard link is another name for the same file, so comparing the two paths as text would not
  // find the clash.
  std::filesystem::create_hard_link(dir / "in.avi", dir / "link.avi");
  EXPECT_THROW(RefuseOutputOverInput(dir / "link.avi", dir / "in.avi"), Error);
  EXPECT_NO_THROW(RefuseOutputOverInput(dir / "other.avi", dir / "in.avi"));
}

// Commit syncs the folder the target lies in after the rename: a name without a folder part
// lies in the current folder, and still lands whole.
TEST(OutputFile, CommitsANameWithoutAFolder) {
  TempDir dir;
  // The current folder belongs to the whole process, so it is put back below. The EXPECT in
  // between catches what is thrown and lets the test go on to do so.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EXPECT_NO_THROW({
    OutputFile out("plain.avi");
    out.file().Write(std::vector<std::uint8_t>{1, 2, 3});
    out.Commit();
  });
  std::filesystem::current_path(previous);
  EXPECT_EQ(testing::ReadAll(dir / "plain.avi"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A name of an open descriptor that leads to a regular file is written through it, from
// where it stands; the descriptor goes on after the output, and an output that is not
// committed is cut off again.
TEST(OutputFile, ThroughADescriptorStartsWhereItStands) {
  using Bytes = std::vector<std::uint8_t>;
  TempDir dir;
  for (const int flags : {O_WRONLY, O_WRONLY | O_APPEND}) {
    SCOPED_TRACE(flags);
    testing::WriteAll(dir / "shared", Bytes(9, 'z'));
    const int fd = ::open((dir / "shared").c_str(), flags | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 3, SEEK_SET), 3);  // an appending one writes at the end all the same
    const std::string name = "/dev/fd/" + std::to_string(fd);
    // Where the output starts: at byte 3 for the plain descriptor, at the end of the 9 bytes for
    // the appending one.
    const off_t origin = (flags & O_APPEND) != 0 ? 9 : 3;
    {
      OutputFile out(name);
      EXPECT_TRUE(out.streamed());
      out.file().Write(Bytes{1, 2});
    }
    // For the plain descriptor the cut also drops the old bytes from 3 on, so three of the nine
    // remain.
    Bytes expected(static_cast<std::size_t>(origin), 'z');
    EXPECT_EQ(testing::ReadAll(dir / "shared"), expected) << "cut back to where it began";
    {
      // Reusing the descriptor shows that the dropped output put its position back: the plain file
      // becomes three z and then 1, 2, 3.
      OutputFile out(name);
      out.file().Write(Bytes{1, 2});
      out.file().Write(Bytes{3});
      out.Commit();
    }
    expected.insert(expected.end(), {1, 2, 3});
    EXPECT_EQ(testing::ReadAll(dir / "shared"), expected);
    // The appending descriptor's offset is still the 3 set by lseek, while the other stands after
    // the output, at 6.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), (flags & O_APPEND) != 0 ? 3 : origin + 3);
    ::close(fd);
  }
  // At the file's start, the layout's own positions are kept.
  const int fd = ::open((dir / "shared").c_str(), O_WRONLY | O_CLOEXEC);
  {
    OutputFile out("/proc/self/fd/" + std::to_string(fd));
    // Written out of order, as a layout that goes back to its header is.
    out.file().Seek(2);
    out.file().Write(Bytes{7});
    out.file().Seek(0);
    out.file().Write(Bytes{5, 6});
    out.Commit();
  }
  // The file held 12 bytes from the appending round, so its old tail must go too.
  EXPECT_EQ(testing::ReadAll(dir / "shared"), (Bytes{5, 6, 7}));
  // The end of the output, although the last write stopped at 2.
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3);
  ::close(fd);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace aviedit
