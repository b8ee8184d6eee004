// TBitmap meeting broken BMP files: each raises EInvalidGraphic "Bitmap image is not
// valid" from every kind of stream and leaves the bitmap as it was; none crashes,
// reads outside the file or allocates for pixels that are not there (the sanitizer
// build runs these too).
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <string>

#include "BitmapBrokenCases.h"
#include "BitmapFiles.h"
#include "TBitmap.h"
#include "TStream.h"

namespace bmp {
// Names a case in the test list by its name alone.
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }
}  // namespace bmp

namespace {

using bmp::BrokenCase;
using bmp::BrokenCases;
using bmp::Bytes;
using Vcl::TBitmap;

enum class StreamKind { Memory, LastingMemory, Trickle };

// Loads `file` through a stream of `kind` into `bitmap`.
void Load(TBitmap& bitmap, const Bytes& file, StreamKind kind) {
  switch (kind) {
    case StreamKind::Memory: {
      Vcl::TMemoryStream stream;
      stream.WriteBuffer(file.data(), static_cast<std::int64_t>(file.size()));
      stream.SetPosition(0);
      bitmap.LoadFromStream(&stream);
      return;
    }
    case StreamKind::LastingMemory: {
      bmp::LastingMemoryStream stream(file);
      bitmap.LoadFromStream(&stream);
      return;
    }
    case StreamKind::Trickle: {
      bmp::TrickleStream stream(file);
      bitmap.LoadFromStream(&stream);
      return;
    }
  }
}

// Whether loading `file` raises exactly the platform's invalid-graphic error.
testing::AssertionResult RaisesInvalidGraphic(const Bytes& file, StreamKind kind) {
  TBitmap bitmap;
  try {
    Load(bitmap, file, kind);
  } catch (const Vcl::EInvalidGraphic& e) {
    if (e.Message != "Bitmap image is not valid") return testing::AssertionFailure() << "message: " << e.Message;
    if (!bitmap.Empty()) return testing::AssertionFailure() << "the failed load changed the bitmap";
    return testing::AssertionSuccess();
  } catch (const std::exception& e) {
    return testing::AssertionFailure() << "raised another error: " << e.what();
  }
  return testing::AssertionFailure() << "loaded a " << bitmap.Width() << " x " << bitmap.Height() << " picture";
}

class BitmapBrokenFile : public testing::TestWithParam<BrokenCase> {};

TEST_P(BitmapBrokenFile, RaisesInvalidGraphicFromEveryKindOfStream) {
  Bytes file = GetParam().base();
  // The valid file loads, so the failure below is the mutation's doing.
  ASSERT_NO_THROW({
    TBitmap bitmap;
    Load(bitmap, file, StreamKind::Memory);
  });
  GetParam().breakIt(file);
  EXPECT_TRUE(RaisesInvalidGraphic(file, StreamKind::Memory));
  EXPECT_TRUE(RaisesInvalidGraphic(file, StreamKind::LastingMemory));
  EXPECT_TRUE(RaisesInvalidGraphic(file, StreamKind::Trickle));
}

INSTANTIATE_TEST_SUITE_P(Mutations, BitmapBrokenFile, testing::ValuesIn(BrokenCases()),
                         [](const testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

// Every valid kind, cut off anywhere before its end.
TEST(BitmapCutShort, EveryPrefixOfEveryKindIsRejected) {
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"24-bit", bmp::Truecolor24(3, 2)},  {"32-bit", bmp::Truecolor32(bmp::kRgb)},
      {"8-bit", bmp::Paletted(8)},         {"1-bit", bmp::Paletted(1)},
      {"run-length 8", bmp::RunLength(8)}, {"run-length 4", bmp::RunLength(4)},
      {"16-bit", bmp::Highcolor16()},      {"version 5", bmp::Truecolor24Header(124)},
  };
  for (const auto& [name, file] : files) {
    for (std::size_t size = 0; size < file.size(); ++size) {
      const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
      EXPECT_TRUE(RaisesInvalidGraphic(prefix, StreamKind::LastingMemory)) << name << " cut to " << size;
    }
  }
}

// A previous picture survives a failed load.
TEST(BitmapFailedLoad, KeepsThePicture) {
  TBitmap bitmap;
  Load(bitmap, bmp::Truecolor24(3, 2), StreamKind::Memory);
  Bytes broken = bmp::Truecolor24(5, 4);
  broken.resize(broken.size() - 1);
  EXPECT_THROW(Load(bitmap, broken, StreamKind::Memory), Vcl::EInvalidGraphic);
  ASSERT_EQ(bitmap.Width(), 3);
  ASSERT_EQ(bitmap.Height(), 2);
  EXPECT_EQ(bmp::PixelAt(bitmap, 2, 1), bmp::Color(2, 1));
}

// Random damage to valid files: whatever the bytes, the outcome is a picture whose
// every row can be read, or the platform's error; never another error or a crash.
TEST(BitmapRandomDamage, EndsInAPictureOrThePlatformsError) {
  const std::vector<Bytes> files = {bmp::Truecolor24(3, 2), bmp::Truecolor32(bmp::kBitfields, {0xFF0000, 0xFF00, 0xFF}),
                                    bmp::Paletted(8),       bmp::Paletted(4),
                                    bmp::RunLength(8),      bmp::RunLength(4),
                                    bmp::Highcolor16(),     bmp::Truecolor24Header(108)};
  std::mt19937 random(20241215);
  int loaded = 0;
  int rejected = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes file = files[round % files.size()];
    const int damage = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < damage; ++i) {
      // Mostly the headers, where the decisions are made.
      const std::size_t at = random() % 3 ? random() % std::min<std::size_t>(file.size(), 70) : random() % file.size();
      file[at] = static_cast<std::uint8_t>(random() % 3 ? random() : file[at] ^ (1u << (random() % 8)));
    }
    TBitmap bitmap;
    try {
      Load(bitmap, file, round % 2 ? StreamKind::LastingMemory : StreamKind::Trickle);
    } catch (const Vcl::EInvalidGraphic& e) {
      ASSERT_EQ(e.Message, "Bitmap image is not valid");
      ++rejected;
      continue;
    }
    ++loaded;
    ASSERT_GT(bitmap.Width(), 0);
    ASSERT_GT(bitmap.Height(), 0);
    // Read every byte of every row: the sanitizer build catches any row outside the file.
    unsigned sum = 0;
    const int rowBytes = bitmap.Width() * bitmap.Rows().bytesPerPixel;
    for (int y = 0; y < bitmap.Height(); ++y) {
      const auto* row = static_cast<const std::uint8_t*>(bitmap.ScanLine(y));
      for (int i = 0; i < rowBytes; ++i) sum += row[i];
    }
    volatile unsigned sink = sum;
    (void)sink;
  }
  // Both outcomes occur, so the damage neither always nor never breaks the files.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(rejected, 0);
}

}  // namespace
