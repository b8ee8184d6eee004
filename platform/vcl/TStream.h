// Streams of bytes: the abstract stream, streams over memory, and a growable one.
//
// Implements: TStream (Read, Write, Seek, Position, Size, ReadBuffer / WriteBuffer
// raising on a short transfer), TCustomMemoryStream (a stream over a block of memory,
// which can say that its memory outlives the stream so readers may keep pointers into
// it), TMemoryStream (owns and grows its memory), and the stream errors EStreamError
// and EWriteError (EReadError is in SysUtils.h).
// Leaves out: file and handle streams, 32-bit Seek, LoadFromFile / SaveToFile,
// CopyFrom, component streaming.
#pragma once

#include <cstdint>
#include <vector>

#include "SysUtils.h"
#include "TObject.h"
#include "WinTypes.h"

namespace Vcl {

// A stream operation that cannot be done (writing a read-only stream, a bad position).
class EStreamError : public Exception {
  using Exception::Exception;
};

// Writing a stream stopped short; the message is "Stream write error".
class EWriteError : public EStreamError {
  using EStreamError::EStreamError;
};

// Where a Seek offset counts from.
enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// A sequence of bytes with a current position.
class TStream : public TObject {
 public:
  VCL_CLASS_NAME(TStream)

  // Copies up to `count` bytes from the position into `buffer`; returns how many it copied.
  virtual int Read(void* buffer, int count) = 0;

  // Copies `count` bytes from `buffer` to the position; returns how many it wrote.
  virtual int Write(const void* buffer, int count) = 0;

  // Moves the position to `offset` bytes from `origin`; returns the new position.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

  // The position, in bytes from the start.
  std::int64_t Position();

  // Moves the position to `position` bytes from the start.
  void SetPosition(std::int64_t position);

  // The stream's length in bytes.
  virtual std::int64_t Size();

  // Reads exactly `count` bytes or raises EReadError "Stream read error".
  void ReadBuffer(void* buffer, std::int64_t count);

  // Writes exactly `count` bytes or raises EWriteError "Stream write error".
  void WriteBuffer(const void* buffer, std::int64_t count);
};

// A stream over one block of memory that a subclass provides.
class TCustomMemoryStream : public TStream {
 public:
  VCL_CLASS_NAME(TCustomMemoryStream)

  int Read(void* buffer, int count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override;

  // The first byte of the stream's memory (read-only for a resource stream).
  void* Memory() const { return FMemory; }

  // Whether Memory() stays valid and unchanged after the stream is destroyed, so a
  // reader may keep pointers into it instead of copying (true for resources).
  virtual bool MemoryOutlivesStream() const { return false; }

 protected:
  // Sets the block the stream reads: `size` bytes at `memory`.
  void SetPointer(void* memory, std::int64_t size);

 private:
  void* FMemory = nullptr;
  std::int64_t FSize = 0;
  std::int64_t FPosition = 0;
};

// A memory stream that owns its memory and grows as it is written.
class TMemoryStream : public TCustomMemoryStream {
 public:
  VCL_CLASS_NAME(TMemoryStream)

  int Write(const void* buffer, int count) override;

  // Sets the length; new bytes are zero, and the position stays where it was.
  void SetSize(std::int64_t size);

  // Empties the stream.
  void Clear();

 private:
  std::vector<BYTE> FData;
};

}  // namespace Vcl
