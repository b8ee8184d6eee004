// Streams over memory, and resources in a program linked without a resource table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Resources.h"
#include "SysUtils.h"
#include "TResourceStream.h"
#include "TStream.h"

namespace {

using Vcl::TMemoryStream;

// Leaves out the terminating zero, so "world" gives exactly 5 bytes and sizes can be added up
// directly.
std::vector<BYTE> Bytes(const char* text) { return {text, text + std::char_traits<char>::length(text)}; }

TEST(NoResourceTable, FindsNothingAndTheStreamSaysSo) {
  EXPECT_EQ(FindResource(HInstance, "PRYNIMG", RT_RCDATA), nullptr);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(1), RT_VERSION), nullptr);
  // The constructor has to throw; if it returns, ADD_FAILURE reports it, as no later check would
  // notice.
  try {
    Vcl::TResourceStream stream(HInstance, "PRYNIMG", RT_RCDATA);
    ADD_FAILURE() << "found a resource in a program without any";
  } catch (const Vcl::EResNotFound& e) {
    EXPECT_EQ(e.Message, "Resource PRYNIMG not found");
  }
}

TEST(MemoryStream, WritesGrowAndReadsReturnTheBytes) {
  TMemoryStream stream;
  EXPECT_EQ(stream.Size(), 0);
  const auto hello = Bytes("hello, ");
  const auto world = Bytes("world");
  stream.WriteBuffer(hello.data(), static_cast<std::int64_t>(hello.size()));
  stream.WriteBuffer(world.data(), static_cast<std::int64_t>(world.size()));
  EXPECT_EQ(stream.Size(), 12);
  EXPECT_EQ(stream.Position(), 12);
  EXPECT_EQ(std::string(static_cast<const char*>(stream.Memory()), 12), "hello, world");

  // Position 7 is just past "hello, ", so the 5 bytes read are those of the second write.
  stream.SetPosition(7);
  std::vector<BYTE> read(5);
  stream.ReadBuffer(read.data(), 5);
  EXPECT_EQ(read, world);
  // Unlike rows borrowed from a resource, these bytes can't be kept by pointer once the stream is
  // gone.
  EXPECT_FALSE(stream.MemoryOutlivesStream());
}

TEST(MemoryStream, OverwritesInTheMiddleAndFillsGapsWithZeros) {
  TMemoryStream stream;
  const auto abc = Bytes("abcdef");
  stream.WriteBuffer(abc.data(), 6);
  stream.SetPosition(2);
  stream.WriteBuffer("XY", 2);
  EXPECT_EQ(stream.Size(), 6);
  // Moving past the end doesn't grow the stream by itself. The write at 8 does: bytes 6 and 7
  // become zeros and the size is 8 + 1 = 9.
  stream.SetPosition(8);
  stream.WriteBuffer("Z", 1);
  EXPECT_EQ(stream.Size(), 9);
  const auto* memory = static_cast<const char*>(stream.Memory());
  // Both strings need the explicit length 9, because the gap's zeros would otherwise end them
  // after "abXYef".
  EXPECT_EQ(std::string(memory, 9), std::string("abXYef\0\0Z", 9));
}

TEST(MemoryStream, SeekCountsFromEachOrigin) {
  TMemoryStream stream;
  stream.SetSize(100);
  struct SeekCase {
    std::int64_t from;
    std::int64_t offset;
    Vcl::TSeekOrigin origin;
    std::int64_t expected;
  };
  // Offsets from the end are added, not subtracted: 100 - 10 is 90, and 100 + 30 is 130, a
  // position past the end that is allowed. The last case lands exactly on 0, the lowest position
  // accepted.
  const SeekCase cases[] = {
      {50, 10, Vcl::soBeginning, 10}, {50, 10, Vcl::soCurrent, 60}, {50, -10, Vcl::soEnd, 90},
      {50, 0, Vcl::soEnd, 100},       {50, 30, Vcl::soEnd, 130},    {50, -50, Vcl::soCurrent, 0},
  };
  for (const SeekCase& c : cases) {
    stream.SetPosition(c.from);
    EXPECT_EQ(stream.Seek(c.offset, c.origin), c.expected) << c.offset << " from origin " << c.origin;
    EXPECT_EQ(stream.Position(), c.expected);
  }
}

TEST(MemoryStream, PositionsBeforeTheStartAreRefused) {
  TMemoryStream stream;
  stream.SetSize(10);
  stream.SetPosition(4);
  // The first two land on -1, from 4 - 5 and 10 - 11. The third would overflow 64 bits when added
  // to the size of 10 and has to be refused rather than wrap round. The position is checked last
  // to show that no refused seek moved it.
  EXPECT_THROW(stream.Seek(-5, Vcl::soCurrent), Vcl::EStreamError);
  EXPECT_THROW(stream.Seek(-11, Vcl::soEnd), Vcl::EStreamError);
  EXPECT_THROW(stream.Seek(INT64_MAX, Vcl::soEnd), Vcl::EStreamError);
  EXPECT_EQ(stream.Position(), 4);
}

TEST(MemoryStream, ReadsStopAtTheEnd) {
  TMemoryStream stream;
  stream.WriteBuffer("abc", 3);
  BYTE buffer[8] = {};
  stream.SetPosition(1);
  // Read reports a short count instead of raising an error: from position 1 of 3 bytes only 2 are
  // left. At the end, past it, or for a negative count it returns 0.
  EXPECT_EQ(stream.Read(buffer, 8), 2);
  EXPECT_EQ(stream.Read(buffer, 8), 0);
  stream.SetPosition(50);
  EXPECT_EQ(stream.Read(buffer, 8), 0);
  EXPECT_EQ(stream.Read(buffer, -1), 0);
}

TEST(MemoryStream, ShortReadBufferRaisesReadError) {
  TMemoryStream stream;
  stream.WriteBuffer("abc", 3);
  stream.SetPosition(1);
  BYTE buffer[8] = {};
  try {
    // ReadBuffer is all or nothing, so the same shortage that Read reports as a count is an
    // exception here.
    stream.ReadBuffer(buffer, 3);
    ADD_FAILURE() << "read 3 bytes from 2";
  } catch (const Vcl::EReadError& e) {
    EXPECT_EQ(e.Message, "Stream read error");
  }
}

TEST(MemoryStream, SetSizeAndClear) {
  TMemoryStream stream;
  stream.WriteBuffer("abcdef", 6);
  stream.SetSize(3);
  EXPECT_EQ(stream.Size(), 3);
  EXPECT_EQ(std::string(static_cast<const char*>(stream.Memory()), 3), "abc");
  // Growing again must show zeros, not the "de" that stood there before the stream was cut to 3.
  stream.SetSize(5);
  EXPECT_EQ(std::string(static_cast<const char*>(stream.Memory()), 5), std::string("abc\0\0", 5));
  EXPECT_THROW(stream.SetSize(-1), Vcl::EStreamError);
  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Position(), 0);
}

// A stream that is not over memory, to check what TStream itself provides.
class CountingStream : public Vcl::TStream {
 public:
  int Read(void* buffer, int count) override {
    const int n = std::min(count, 3);  // hands out at most 3 bytes a call
    // Each byte's value is its own position, so a skipped or repeated chunk shows up in the data
    // read.
    for (int i = 0; i < n; ++i) static_cast<BYTE*>(buffer)[i] = static_cast<BYTE>(FPosition + i);
    FPosition += n;
    return n;
  }
  // Takes 2 bytes at a time and leaves the position alone. A write of 5 goes 2, 2, then 0 with 1
  // byte left, so a caller that loops until done without checking for 0 would never finish.
  int Write(const void*, int count) override { return count > 2 ? 2 : 0; }  // stalls once 2 or fewer are left
  std::int64_t Seek(std::int64_t offset, Vcl::TSeekOrigin origin) override {
    // The end is fixed at 1000, which is where the size expected of this stream comes from.
    FPosition = (origin == Vcl::soBeginning ? 0 : origin == Vcl::soCurrent ? FPosition : 1000) + offset;
    return FPosition;
  }

 private:
  std::int64_t FPosition = 0;
};

TEST(Stream, BufferCallsLoopOverPartialTransfers) {
  CountingStream stream;
  // Size isn't overridden here, so TStream has to work it out through Seek, which moves the
  // position and makes the check after it necessary.
  EXPECT_EQ(stream.Size(), 1000);
  EXPECT_EQ(stream.Position(), 0) << "Size must leave the position where it was";
  std::vector<BYTE> read(10);
  // Ten bytes take four reads of 3, 3, 3 and 1, each placed after the one before.
  stream.ReadBuffer(read.data(), 10);
  EXPECT_EQ(read, (std::vector<BYTE>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  const BYTE data[5] = {};
  try {
    stream.WriteBuffer(data, 5);
    ADD_FAILURE() << "a stalled write went unnoticed";
  } catch (const Vcl::EWriteError& e) {
    EXPECT_EQ(e.Message, "Stream write error");
  }
}

}  // namespace
