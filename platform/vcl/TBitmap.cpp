#include "TBitmap.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "BmpLayout.h"
#include "BmpOtherKinds.h"
#include "TResourceStream.h"

namespace Vcl {

namespace {

// A decoded picture before it replaces the bitmap's own; its rows own their memory
// unless they lie in the program's image.
struct TDecoded {
  TBitmapRows rows;
  TPixelFormat format = pfDevice;
};

// The stream's memory from `start` on, when it is a memory stream; null otherwise.
const BYTE* MemoryFrom(TStream& stream, std::int64_t start) {
  auto* memory = dynamic_cast<TCustomMemoryStream*>(&stream);
  return memory ? static_cast<const BYTE*>(memory->Memory()) + start : nullptr;
}

bool MemoryOutlives(TStream& stream) {
  auto* memory = dynamic_cast<TCustomMemoryStream*>(&stream);
  return memory && memory->MemoryOutlivesStream();
}

// A resource's bytes are pages of the executable, mapped read-only for the whole run.
bool InProgramImage(TStream& stream) { return dynamic_cast<TResourceStream*>(&stream) != nullptr; }

// `bytes` bytes of the file from `offset` on, copied into a new block.
std::shared_ptr<BYTE[]> CopyOut(TStream& stream, const BYTE* file, std::int64_t start, std::int64_t offset,
                                std::int64_t bytes) {
  auto block = std::make_shared_for_overwrite<BYTE[]>(static_cast<std::size_t>(bytes));
  if (file) {
    std::memcpy(block.get(), file + offset, static_cast<std::size_t>(bytes));
  } else {
    stream.Seek(start + offset, soBeginning);
    stream.ReadBuffer(block.get(), bytes);
  }
  return block;
}

// Uses 24- or 32-bit rows as they are stored: in place when the stream's memory
// outlives the stream, else from one copy.
TDecoded UseStoredRows(TStream& stream, const BYTE* file, std::int64_t start, const TBmpLayout& layout) {
  TDecoded decoded;
  const BYTE* firstStored = nullptr;
  if (file && MemoryOutlives(stream)) {
    firstStored = file + layout.pixelOffset;
    decoded.rows.inProgramImage = InProgramImage(stream);
  } else {
    auto block = CopyOut(stream, file, start, layout.pixelOffset, layout.pixelBytes);
    firstStored = block.get();
    decoded.rows.owner = std::move(block);
  }
  decoded.rows.width = layout.width;
  decoded.rows.height = layout.height;
  decoded.rows.bytesPerPixel = layout.bitsPerPixel / 8;
  decoded.rows.stride = layout.bottomUp ? -layout.rowBytes : layout.rowBytes;
  decoded.rows.topRow = layout.bottomUp ? firstStored + (layout.height - 1) * layout.rowBytes : firstStored;
  decoded.format = layout.bitsPerPixel == 24 ? pf24bit : pf32bit;
  return decoded;
}

// Decodes any other BMP kind with the backend's decoder, into 32-bit rows.
TDecoded DecodeOtherKind(TStream& stream, const BYTE* file, std::int64_t start, const TBmpLayout& layout) {
  const std::int64_t used = layout.pixelOffset + layout.pixelBytes;
  std::shared_ptr<BYTE[]> copy;
  if (!file) {
    copy = CopyOut(stream, nullptr, start, 0, used);
    file = copy.get();
  }
  if (layout.rowBytes == 0) CheckRunLengthPixels(file + layout.pixelOffset, layout);

  TDecoded decoded;
  decoded.rows = DecodeOtherBmp(file, layout);
  decoded.format = pf32bit;
  return decoded;
}

TDecoded Decode(TStream& stream) {
  const std::int64_t start = stream.Position();
  const std::int64_t available = std::max<std::int64_t>(stream.Size() - start, 0);
  const BYTE* file = available > 0 ? MemoryFrom(stream, start) : nullptr;

  std::array<BYTE, kBmpHeadBytes> headCopy{};
  const auto headBytes = static_cast<std::size_t>(std::min<std::int64_t>(available, kBmpHeadBytes));
  const BYTE* head = file;
  if (!file) {
    stream.ReadBuffer(headCopy.data(), static_cast<std::int64_t>(headBytes));
    head = headCopy.data();
  }
  const TBmpLayout layout = ReadBmpLayout(head, headBytes, available);

  TDecoded decoded =
      layout.rowsAsStored ? UseStoredRows(stream, file, start, layout) : DecodeOtherKind(stream, file, start, layout);
  stream.Seek(start + layout.fileBytes, soBeginning);
  return decoded;
}

}  // namespace

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() = default;

void TBitmap::LoadFromStream(TStream* stream) {
  TDecoded decoded;
  try {
    decoded = Decode(*stream);
  } catch (const EReadError&) {
    // The stream held fewer bytes than its size said: a broken file all the same.
    RaiseInvalidBitmap();
  }
  FRows = std::move(decoded.rows);
  FPixelFormat = decoded.format;
}

const void* TBitmap::ScanLine(int row) const {
  if (Empty() || row < 0 || row >= FRows.height) throw EInvalidGraphicOperation("Scan line index out of range");
  return FRows.topRow + row * FRows.stride;
}

}  // namespace Vcl
