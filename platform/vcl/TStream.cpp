/*
 * Builds exact-length transfers and position queries on the virtual Read, Write and Seek, then
 * implements those over memory. TCustomMemoryStream reads through a pointer, length and position.
 * TMemoryStream keeps its bytes in a vector and passes the new pointer and length to SetPointer
 * after changing it.
 */
#include "TStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Vcl {

std::int64_t TStream::Position() { return Seek(0, soCurrent); }

void TStream::SetPosition(std::int64_t position) { Seek(position, soBeginning); }

std::int64_t TStream::Size() {
  // Measuring means seeking to the end, so the position is saved first and put back afterwards.
  const std::int64_t position = Seek(0, soCurrent);
  const std::int64_t size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  auto* at = static_cast<BYTE*>(buffer);
  while (count > 0) {
    // Read takes an int, so a request for 3,000,000,000 bytes asks for 2,147,483,647 first. A
    // short read only continues the loop; a result of zero or less raises, with the bytes already
    // read left in the buffer.
    const int chunk = static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
    const int got = Read(at, chunk);
    if (got <= 0) throw EReadError("Stream read error");
    at += got;
    count -= got;
  }
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  const auto* at = static_cast<const BYTE*>(buffer);
  while (count > 0) {
    const int chunk = static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
    const int put = Write(at, chunk);
    if (put <= 0) throw EWriteError("Stream write error");
    at += put;
    count -= put;
  }
}

int TCustomMemoryStream::Read(void* buffer, int count) {
  if (count <= 0 || FPosition < 0 || FPosition >= FSize) return 0;
  // Ten bytes with the position at 7 and a count of 5 give 3.
  const int n = static_cast<int>(std::min<std::int64_t>(count, FSize - FPosition));
  std::memcpy(buffer, static_cast<const BYTE*>(FMemory) + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FSize;
  std::int64_t position = 0;
  // Past the end is allowed (reads there find nothing); before the start is not.
  if (__builtin_add_overflow(base, offset, &position) || position < 0) {
    throw EStreamError("Invalid stream position");
  }
  FPosition = position;
  return FPosition;
}

std::int64_t TCustomMemoryStream::Size() { return FSize; }

void TCustomMemoryStream::SetPointer(void* memory, std::int64_t size) {
  FMemory = memory;
  FSize = size;
}

int TMemoryStream::Write(const void* buffer, int count) {
  if (count <= 0) return 0;
  const std::int64_t position = Position();
  std::int64_t end = 0;
  if (__builtin_add_overflow(position, count, &end)) throw EWriteError("Stream write error");
  // A position past the end leaves a gap that resize fills with zeros: size 4, position 6 and 3
  // bytes give size 9, with bytes 4 and 5 zero.
  if (end > static_cast<std::int64_t>(FData.size())) FData.resize(static_cast<std::size_t>(end));
  std::memcpy(FData.data() + position, buffer, static_cast<std::size_t>(count));
  // Resizing may have moved the vector's storage, so the base must get the new address before the
  // next read.
  SetPointer(FData.data(), static_cast<std::int64_t>(FData.size()));
  Seek(end, soBeginning);
  return count;
}

void TMemoryStream::SetSize(std::int64_t size) {
  if (size < 0) throw EStreamError("Invalid stream size");
  FData.resize(static_cast<std::size_t>(size));
  SetPointer(FData.data(), size);
}

void TMemoryStream::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  SetPointer(nullptr, 0);
  Seek(0, soBeginning);
}

}  // namespace Vcl
