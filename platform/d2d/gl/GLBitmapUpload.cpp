// A device bitmap's upload: its tiles go up a band of rows at a time, the ones a frame
// needs before it draws and the rest between events, nearest to the last frame first;
// once all are up the rows, and the pages they were read from, go back.
#include <QGuiApplication>
#include <QOpenGLFunctions>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "GLBitmap.h"
#include "ProgramPages.h"
#include "ResourcePages.h"

#ifndef GL_UNPACK_ROW_LENGTH
#define GL_UNPACK_ROW_LENGTH 0x0CF2
#endif

namespace {

// Rows of one tile uploaded per idle turn of the event loop: 64 rows of 1024 texels
// take about a millisecond on a software rasteriser, so a mouse move that arrives
// meanwhile waits no longer than that.
constexpr int kRowsPerTurn = 64;

// Making a tile's texture costs far more than a band of rows: the driver clears the
// whole texture's memory first, about 4 MiB for a 1024 x 1024 tile. While frames are
// being drawn (a drag), a new tile waits until this long after the last frame.
constexpr auto kQuietBeforeNewTile = std::chrono::milliseconds(100);
// A mouse button pressed begins a drag more often than not, whose first move comes a
// little later without a frame before it: until a button has been down this long, a
// new tile waits too (held longer, it counts as still).
constexpr auto kQuietAfterPress = std::chrono::milliseconds(300);
// How long an idle turn that found frames too recent waits before it looks again.
constexpr int kQuietCheckMs = 20;
// How long an idle turn that could not make the device's context current waits before
// it tries again.
constexpr int kRetryMs = 50;

// Uploads `rows` rows of `width` pixels into the bound texture from texture row
// `firstRow` on; they lie `step` bytes apart from `lowest` (the first of them in memory).
// Rows whose spacing GL can describe go up in one call, read in place; others go up one
// row at a time.
void UploadBand(QOpenGLFunctions* gl, bool rowLength, const BYTE* lowest, std::ptrdiff_t step, int width, int firstRow,
                int rows, int bytesPerPixel) {
  const GLenum format = bytesPerPixel == 3 ? GL_RGB : GL_RGBA;
  const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(width) * bytesPerPixel;
  int alignment = rows == 1 ? 1 : 0;
  for (int a : {8, 4, 2, 1}) {
    if (alignment == 0 && (rowBytes + a - 1) / a * a == step &&
        reinterpret_cast<std::uintptr_t>(lowest) % static_cast<unsigned>(a) == 0)
      alignment = a;
  }

  if (alignment != 0) {
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, width, rows, format, GL_UNSIGNED_BYTE, lowest);
  } else if (rowLength && step % bytesPerPixel == 0) {
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(step / bytesPerPixel));
    gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, width, rows, format, GL_UNSIGNED_BYTE, lowest);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  } else {
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int row = 0; row < rows; ++row) {
      gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow + row, width, 1, format, GL_UNSIGNED_BYTE, lowest + row * step);
    }
  }
  gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // GL's default, which other uploads expect
}

// Empties GL's error queue so the next check sees only what follows.
void DrainErrors(QOpenGLFunctions* gl) {
  for (int i = 0; i < 32 && gl->glGetError() != GL_NO_ERROR; ++i) {
  }
}

}  // namespace

void GLBitmap::SetFilter(QOpenGLFunctions* gl, D2D1_BITMAP_INTERPOLATION_MODE mode) {
  const GLint filter = mode == D2D1_BITMAP_INTERPOLATION_MODE_LINEAR ? GL_LINEAR : GL_NEAREST;
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

bool GLBitmap::Upload(GLDevice& device, int index, int maxRows) {
  Tile& tile = tiles_[static_cast<std::size_t>(index)];
  if (tile.done) return !tile.failed;
  const TPixelRect texels = grid_.Texels(index);
  const int bpp = rows_.bytesPerPixel;
  QOpenGLFunctions* gl = device.Functions();
  DrainErrors(gl);
  if (!tile.texture) {
    tile.texture = device.CreateTexture();
    gl->glBindTexture(GL_TEXTURE_2D, tile.texture);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SetFilter(gl, tile.filter);
    const GLenum format = bpp == 3 ? GL_RGB : GL_RGBA;
    gl->glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), texels.Width(), texels.Height(), 0, format,
                     GL_UNSIGNED_BYTE, nullptr);
    if (!rows_.topRow) tile.rowsUp = texels.Height();  // undefined content: nothing to read
  } else {
    gl->glBindTexture(GL_TEXTURE_2D, tile.texture);
  }

  // The texture's row 0 is the tile's row at the lowest address: its bottom row when the
  // rows are stored bottom-up. Draw flips the texture coordinates to match. Rows go up
  // from the tile's top row down either way, so that a frame of the picture's top needs
  // only the rows it shows.
  const int rows = std::min(maxRows, texels.Height() - tile.rowsUp);
  if (rows > 0 && gl->glGetError() == GL_NO_ERROR) {
    const bool bottomUp = rows_.stride < 0;
    // The band's row at the lowest address, in bitmap rows, and where it goes in the texture.
    const int lowestRow = bottomUp ? texels.top + tile.rowsUp + rows - 1 : texels.top + tile.rowsUp;
    const int firstTextureRow = bottomUp ? texels.Height() - tile.rowsUp - rows : tile.rowsUp;
    const BYTE* lowest = rows_.topRow + static_cast<std::ptrdiff_t>(lowestRow) * rows_.stride +
                         static_cast<std::ptrdiff_t>(texels.left) * bpp;
    UploadBand(gl, device.SupportsRowLength(), lowest, std::abs(rows_.stride), texels.Width(), firstTextureRow, rows,
               bpp);
    tile.rowsUp += rows;
  }
  if (gl->glGetError() != GL_NO_ERROR) {
    device.DeleteTexture(tile.texture);
    tile.texture = 0;
    tile.failed = true;
  }
  if (tile.failed || tile.rowsUp == texels.Height()) {
    tile.done = true;
    --pending_;
    ReturnTileRows(index);
    if (pending_ == 0) {
      if (device.OnSurface()) {
        ReleaseRows();
      } else {
        // Frames drawn without the device read the rows: from now on the device draws
        // them. The rows, and the shader compiler's code, go once it has drawn a frame
        // in its surface, whose first frames compile shaders of their own.
        device.MoveToSurface();
        releaseAfterFrame_ = true;
      }
    }
  }
  return !tile.failed;
}

void GLBitmap::DrawnWithoutDevice(const TPixelRect& shown) {
  lastFrame_ = std::chrono::steady_clock::now();
  for (int i = 0; i < grid_.Count(); ++i) {
    const TPixelRect owned = grid_.Owned(i);
    if (owned.left <= shown.left && shown.left < owned.right && owned.top <= shown.top && shown.top < owned.bottom) {
      nearColumn_ = i % grid_.Columns();
      nearRow_ = i / grid_.Columns();
      break;
    }
  }
  if (pending_ > 0) ScheduleRest();
}

void GLBitmap::ScheduleRest() {
  if (uploader_) {
    if (!uploader_->isActive()) uploader_->start();
    return;
  }
  uploader_ = std::make_unique<QTimer>();
  // A zero interval runs the batch whenever the event loop has nothing else to do.
  uploader_->setInterval(0);
  QObject::connect(uploader_.get(), &QTimer::timeout, [this] { UploadBatch(); });
  uploader_->start();
}

void GLBitmap::UploadBatch() {
  if (pending_ == 0) {
    uploader_->stop();
    if (std::exchange(releaseAfterFrame_, false)) ReleaseRows();
    return;
  }
  std::shared_ptr<GLDevice> device = device_.lock();
  if (!device) {
    uploader_->stop();
    return;
  }
  if (!device->CanConnectNow()) {
    // The context is still being made on the other thread: not waited for here.
    uploader_->setInterval(kQuietCheckMs);
    return;
  }
  if (!device->MakeCurrent()) {
    // Tried again a little later, and at the next frame; the device may be back by then.
    uploader_->setInterval(kRetryMs);
    return;
  }
  if (pending_ > 0) {
    int nearest = -1;
    int nearestDistance = 0;
    for (int i = 0; i < grid_.Count(); ++i) {
      const Tile& tile = tiles_[static_cast<std::size_t>(i)];
      if (tile.done) continue;
      // A row of tiles is finished before the next begins: the picture's rows go back
      // to the system a row of tiles at a time (ReturnTileRows), so the fewer rows of
      // tiles are begun at once, the fewer of its pages are resident beside the tiles.
      const int distance =
          std::abs(i % grid_.Columns() - nearColumn_) + grid_.Columns() * std::abs(i / grid_.Columns() - nearRow_);
      if (nearest < 0 || distance < nearestDistance) {
        nearest = i;
        nearestDistance = distance;
      }
    }
    // A tile not begun yet needs its texture made; not in the middle of a drag, nor just
    // after a press.
    const auto now = std::chrono::steady_clock::now();
    const bool held = QGuiApplication::mouseButtons() != Qt::NoButton;
    if (held && !buttonHeld_) buttonSince_ = now;
    buttonHeld_ = held;
    const bool quiet = now - lastFrame_ >= kQuietBeforeNewTile && !(held && now - buttonSince_ < kQuietAfterPress);
    if (tiles_[static_cast<std::size_t>(nearest)].texture == 0 && !quiet) {
      uploader_->setInterval(kQuietCheckMs);
      return;
    }
    uploader_->setInterval(0);
    Upload(*device, nearest, kRowsPerTurn);
  }
  if (pending_ == 0) uploader_->stop();
}

void GLBitmap::ReturnTileRows(int index) {
  if (!rows_.inProgramImage || !rows_.topRow) return;
  std::vector<bool> waiting(tiles_.size());
  for (std::size_t i = 0; i < tiles_.size(); ++i) waiting[i] = !tiles_[i].done;
  const std::ptrdiff_t step = std::abs(rows_.stride);
  for (const TRowRun& run : RunsNoWaitingTileReads(grid_, waiting, index)) {
    // Only whole rows, once every tile beside this one is up too: they lie in one block,
    // which goes in one call. A page holds parts of two tiles' rows anyway, and a call
    // per row would cost the event loop a millisecond or more per tile (each one makes
    // the processors that run the driver's threads flush their address translations).
    if (run.left != 0 || run.right != rows_.width) continue;
    const int lowestRow = rows_.stride < 0 ? run.endRow - 1 : run.firstRow;  // first in memory
    const BYTE* lowest = rows_.topRow + static_cast<std::ptrdiff_t>(lowestRow) * rows_.stride;
    ReturnResourceRowParts(lowest, static_cast<std::size_t>(step), static_cast<std::size_t>(run.endRow - run.firstRow),
                           0, static_cast<std::size_t>(step));
  }
}

void GLBitmap::ReleaseRows() {
  if (rows_.inProgramImage && rows_.topRow) {
    const std::ptrdiff_t step = std::abs(rows_.stride);
    const BYTE* lowest = rows_.stride < 0 ? rows_.topRow + (rows_.height - 1) * rows_.stride : rows_.topRow;
    ReturnResourcePages(lowest, static_cast<std::size_t>(step * rows_.height));
  }
  rows_ = {};
  // Start-up is over once the whole picture is up. Software rasterisers (Mesa's
  // llvmpipe) and some GPU drivers compile shaders with LLVM, whose code, tens of MiB,
  // the first frames faulted in; the frames from here on reuse those shaders.
  ReturnLibraryCode("libLLVM");
}
