#include <gtest/gtest.h>

#include "commands/core/number_parsing.h"
#include "formats/bitmap_header.h"
#include "formats/errors.h"
#include "formats/fourcc.h"
#include "formats/output_file.h"
#include "kernels/round_half_even.h"
#include "support/fixtures.h"

namespace aviedit {
namespace {

using testing::TempDir;

TEST(FourCC, ZeroBytesAreCharactersAndValuesWriteInReadingOrder) {
  TempDir dir;
  testing::WriteAll(dir / "c", {0x00, 0x6D, 0x6F, 0x76, 'R', 'I'});
  BinaryFile in(dir / "c", BinaryFile::Mode::kRead);
  const std::string code = Fourccolvas(in);
  EXPECT_EQ(code.size(), 4u);
  EXPECT_EQ(code[0], '\0');
  EXPECT_NE(code, "movi");
  try {
    Fourccolvas(in);  // two bytes left
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Read beyond end of file", 0), 0u);
  }
  {
    BinaryFile out(dir / "w", BinaryFile::Mode::kCreate);
    fourccir(out, FourccValue("RIFF"));
  }
  EXPECT_EQ(testing::ReadAll(dir / "w"), (std::vector<std::uint8_t>{0x52, 0x49, 0x46, 0x46}));
}

TEST(BitmapHeader, RoundTripsFiftyFourAndFortyBytes) {
  TempDir dir;
  std::vector<std::uint8_t> bytes(54);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 5);
  testing::WriteAll(dir / "h", bytes);
  BinaryFile in(dir / "h", BinaryFile::Mode::kRead);
  BitmapHeader h;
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
  EXPECT_TRUE(std::equal(bytes.begin() + 14, bytes.end(), written.begin() + 54));

  BitmapHeader info;
  info.bfType = 7;
  BinaryFile again(dir / "h", BinaryFile::Mode::kRead);
  again.Seek(14);
  ReadBitmapHeader(again, info, false);
  EXPECT_EQ(again.Position(), 54);
  EXPECT_EQ(info.bfType, 7);
  EXPECT_EQ(info.biWidth, h.biWidth);
}

TEST(FileErrors, NameTheFailureAndTheFile) {
  TempDir dir;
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
    try {
      BinaryFile f(c.path, c.mode);
      ADD_FAILURE() << c.path;
    } catch (const Error& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

TEST(OutputFile, AppearsOnlyOnCommitAndNeverOverAnInput) {
  TempDir dir;
  testing::WriteAll(dir / "in.avi", {9});
  {
    OutputFile out(dir / "new.avi");
    out.file().WriteU8(1);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "new.avi"));
  {
    OutputFile out(dir / "new.avi");
    out.file().WriteU8(2);
    out.Commit();
  }
  EXPECT_EQ(testing::ReadAll(dir / "new.avi"), std::vector<std::uint8_t>{2});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
  std::filesystem::create_hard_link(dir / "in.avi", dir / "link.avi");
  EXPECT_THROW(RefuseOutputOverInput(dir / "link.avi", dir / "in.avi"), Error);
  EXPECT_NO_THROW(RefuseOutputOverInput(dir / "other.avi", dir / "in.avi"));
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  const struct {
    long double x;
    std::int64_t expected;
  } cases[] = {{2.5L, 2},    {3.5L, 4},    {-2.5L, -2}, {-3.5L, -4},      {0.5L, 0}, {1.5L, 2},
               {2.4999L, 2}, {2.5001L, 3}, {-0.4L, 0},  {1016.55L, 1017}, {0.0L, 0}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.x), c.expected) << static_cast<double>(c.x);
  EXPECT_EQ(RoundHalfEvenQuotient(23, 2), 12);
  EXPECT_EQ(RoundHalfEvenQuotient(21, 2), 10);
  EXPECT_EQ(RoundHalfEvenQuotient(-5, 2), -2);
  EXPECT_EQ(RoundHalfEvenQuotient(255, 4), 64);
  EXPECT_EQ(RoundHalfEvenQuotient(765, 4), 191);
}

TEST(NumberParsing, TakesThePlatformsIntegerSyntax) {
  const struct {
    const char* text;
    std::int32_t value;
  } good[] = {{"5", 5},
              {"  42", 42},
              {"-7", -7},
              {"+8", 8},
              {"$1F", 31},
              {"-$10", -16},
              {"0", 0},
              {"2147483647", 2147483647},
              {"-2147483648", INT32_MIN},
              {"$7FFFFFFF", INT32_MAX},
              {"007", 7}};
  for (const auto& c : good) EXPECT_EQ(ParseInteger(c.text), c.value) << c.text;
  for (const char* text : {"", "abc", "5 ", "1.5", "2147483648", "-2147483649", "$", "-", "$G",
                           "0x10", "99999999999999999999"}) {
    try {
      static_cast<void>(ParseInteger(text));
      ADD_FAILURE() << text;
    } catch (const NumberError& e) {
      EXPECT_EQ(e.what(), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

}  // namespace
}  // namespace aviedit
