#include "GLBitmap.h"

#include <QOpenGLFunctions>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "ProgramPages.h"
#include "StartupPhases.h"

#ifndef GL_UNPACK_ROW_LENGTH
#define GL_UNPACK_ROW_LENGTH 0x0CF2
#endif

namespace {

constexpr FLOAT kDefaultDpi = 96.0f;

// Rows of one tile uploaded per idle turn of the event loop: 64 rows of 1024 texels
// take about a millisecond on a software rasteriser, so a mouse move that arrives
// meanwhile waits no longer than that.
constexpr int kRowsPerTurn = 64;

// Making a tile's texture costs far more than a band of rows: the driver clears the
// whole texture's memory first, about 4 MiB for a 1024 x 1024 tile. While frames are
// being drawn (a drag), a new tile waits until this long after the last frame.
constexpr auto kQuietBeforeNewTile = std::chrono::milliseconds(100);
// How long an idle turn that found frames too recent waits before it looks again.
constexpr int kQuietCheckMs = 20;
// How long an idle turn that could not make the device's context current waits before
// it tries again.
constexpr int kRetryMs = 50;

// What the device sets aside for one texel: drivers keep 24-bit pictures as 32-bit.
constexpr unsigned long long kBytesPerTexel = 4;

void SetFilter(QOpenGLFunctions* gl, D2D1_BITMAP_INTERPOLATION_MODE mode) {
  const GLint filter = mode == D2D1_BITMAP_INTERPOLATION_MODE_LINEAR ? GL_LINEAR : GL_NEAREST;
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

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

bool IsWhole(FLOAT v) { return v == std::floor(v); }

D2D1_RECT_F Intersect(const D2D1_RECT_F& a, const D2D1_RECT_F& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

HRESULT GLBitmap::Create(const std::shared_ptr<GLDevice>& device, const TBitmapRows& rows, FLOAT dpiX, FLOAT dpiY,
                         ID2D1Bitmap** bitmap) {
  if (!bitmap) return E_POINTER;
  *bitmap = nullptr;
  if (rows.width <= 0 || rows.height <= 0 || (rows.bytesPerPixel != 3 && rows.bytesPerPixel != 4) || dpiX < 0 ||
      dpiY < 0)
    return E_INVALIDARG;
  if (rows.topRow && rows.height > 1 &&
      std::abs(rows.stride) < static_cast<std::ptrdiff_t>(rows.width) * rows.bytesPerPixel)
    return E_INVALIDARG;
  // A lost device makes nothing more, whenever the rows would go up. One still waiting
  // for its context is not waited for here.
  if (device->Connected() && !device->MakeCurrent()) return D2DERR_RECREATE_TARGET;

  const TTileGrid grid(rows.width, rows.height, TTileGrid::TileSizeFor(device->MaxTextureSize()));
  unsigned long long bytes = 0;
  for (int i = 0; i < grid.Count(); ++i) {
    const TPixelRect texels = grid.Texels(i);
    bytes += static_cast<unsigned long long>(texels.Width()) * texels.Height() * kBytesPerTexel;
  }
  if (!device->Reserve(bytes)) return E_OUTOFMEMORY;

  auto* result = new GLBitmap;
  result->device_ = device;
  result->grid_ = grid;
  result->tiles_.resize(static_cast<std::size_t>(grid.Count()));
  result->pending_ = grid.Count();
  result->rows_ = rows;
  result->reservedBytes_ = bytes;
  result->pixelSize_ = {static_cast<UINT32>(rows.width), static_cast<UINT32>(rows.height)};
  result->size_ = {rows.width * kDefaultDpi / (dpiX > 0 ? dpiX : kDefaultDpi),
                   rows.height * kDefaultDpi / (dpiY > 0 ? dpiY : kDefaultDpi)};
  result->bottomUp_ = rows.stride < 0;
  const auto made = _di_ID2D1Bitmap::Attach(result);  // releases it on the failures below

  // Rows the caller keeps only for this call, and undefined content, go up now.
  if (!rows.topRow || !rows.Outlive()) {
    if (!device->MakeCurrent()) return D2DERR_RECREATE_TARGET;
    for (int i = 0; i < grid.Count(); ++i) {
      if (!result->Upload(*device, i)) return E_OUTOFMEMORY;
    }
  }
  result->AddRef();
  *bitmap = result;
  return S_OK;
}

GLBitmap::~GLBitmap() {
  uploader_.reset();
  if (auto device = device_.lock()) {
    for (const Tile& tile : tiles_) {
      if (tile.texture) device->DeleteTexture(tile.texture);
    }
    device->Release(reservedBytes_);
  }
}

HRESULT GLBitmap::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_ID2D1Bitmap || riid == IID_IGLBitmap)
    return Answer(object, static_cast<IGLBitmap*>(this));
  *object = nullptr;
  return E_NOINTERFACE;
}

D2D1_SIZE_U GLBitmap::GetPixelSize() const { return pixelSize_; }

D2D1_SIZE_F GLBitmap::GetSize() const { return size_; }

D2D1_PIXEL_FORMAT GLBitmap::GetPixelFormat() const { return {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE}; }

UINT32 GLBitmap::GetTileCount() const { return static_cast<UINT32>(tiles_.size()); }

UINT32 GLBitmap::GetPendingTileCount() const { return static_cast<UINT32>(pending_); }

UINT32 GLBitmap::GetTileRowsUp(UINT32 index) const {
  return index < tiles_.size() ? static_cast<UINT32>(tiles_[index].rowsUp) : 0;
}

bool GLBitmap::Whole() const {
  return std::none_of(tiles_.begin(), tiles_.end(), [](const Tile& tile) { return tile.failed; });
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

void GLBitmap::Draw(GLDevice& device, const D2D1_RECT_F& destination, const D2D1_RECT_F& source,
                    const D2D1_MATRIX_3X2_F& transform, D2D1_SIZE_U target, D2D1_BITMAP_INTERPOLATION_MODE mode,
                    FLOAT opacity) {
  QOpenGLFunctions* gl = device.Functions();
  // Bitmap units to pixels, and source units to world units.
  const FLOAT pxX = static_cast<FLOAT>(pixelSize_.width) / size_.width;
  const FLOAT pxY = static_cast<FLOAT>(pixelSize_.height) / size_.height;
  const FLOAT toWorldX = (destination.right - destination.left) / (source.right - source.left);
  const FLOAT toWorldY = (destination.bottom - destination.top) / (source.bottom - source.top);
  // One texel per device pixel, without rotation or mirroring.
  const bool oneToOne = device.Shortcuts() && transform._12 == 0 && transform._21 == 0 &&
                        transform._11 * toWorldX / pxX == 1.0f && transform._22 * toWorldY / pxY == 1.0f;
  bool nearSet = false;
  // The lowest world y the target shows: only an upright transform (no rotation, no
  // mirroring) lets rows below it go unseen.
  const FLOAT visibleBottom = transform._12 == 0 && transform._21 == 0 && transform._22 > 0
                                  ? (static_cast<FLOAT>(target.height) - transform._32) / transform._22
                                  : std::numeric_limits<FLOAT>::infinity();
  lastFrame_ = std::chrono::steady_clock::now();

  for (int i = 0; i < grid_.Count(); ++i) {
    const TPixelRect owned = grid_.Owned(i);
    const D2D1_RECT_F part =
        Intersect(source, {owned.left / pxX, owned.top / pxY, owned.right / pxX, owned.bottom / pxY});
    if (part.right <= part.left || part.bottom <= part.top) continue;
    // Shared edges of neighbouring tiles come out of the same arithmetic, so their
    // quads meet without a gap or an overlap at any transform.
    const D2D1_RECT_F to{destination.left + (part.left - source.left) * toWorldX,
                         destination.top + (part.top - source.top) * toWorldY,
                         destination.left + (part.right - source.left) * toWorldX,
                         destination.top + (part.bottom - source.top) * toWorldY};
    if (!QuadCoversTarget(to, transform, target)) continue;
    if (!nearSet) {
      nearColumn_ = i % grid_.Columns();
      nearRow_ = i / grid_.Columns();
      nearSet = true;
    }
    // The rows this quad samples, from the tile's top: down to the lowest it shows and
    // one more, which linear filtering reads there. The others go up between events.
    const FLOAT shownBottom = std::min(part.bottom, (visibleBottom - destination.top) / toWorldY + source.top);
    const int rowsNeeded =
        std::min(grid_.Texels(i).Height(), static_cast<int>(std::ceil(shownBottom * pxY)) - grid_.Texels(i).top + 1);
    const Tile& wanted = tiles_[static_cast<std::size_t>(i)];
    if (!Upload(device, i, std::max(0, rowsNeeded - wanted.rowsUp)) || wanted.texture == 0) continue;

    // Where texels land one to one on device pixels, edges on edges, every pixel centre
    // is a texel centre: linear filtering returns that texel exactly, and sampling the
    // nearest texel gives the same pixels for less work.
    const bool aligned = oneToOne && IsWhole(part.left * pxX) && IsWhole(part.top * pxY) &&
                         IsWhole(to.left * transform._11 + transform._31) &&
                         IsWhole(to.top * transform._22 + transform._32);
    const D2D1_BITMAP_INTERPOLATION_MODE filter = aligned ? D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR : mode;
    Tile& tile = tiles_[static_cast<std::size_t>(i)];
    if (tile.filter != filter) {  // the quad program binds the texture for drawing
      gl->glBindTexture(GL_TEXTURE_2D, tile.texture);
      SetFilter(gl, filter);
      tile.filter = filter;
    }
    const TPixelRect texels = grid_.Texels(i);
    const FLOAT w = static_cast<FLOAT>(texels.Width());
    const FLOAT h = static_cast<FLOAT>(texels.Height());
    const FLOAT s0 = (part.left * pxX - texels.left) / w;
    const FLOAT s1 = (part.right * pxX - texels.left) / w;
    FLOAT t0 = (part.top * pxY - texels.top) / h;
    FLOAT t1 = (part.bottom * pxY - texels.top) / h;
    if (bottomUp_) {
      t0 = 1.0f - t0;
      t1 = 1.0f - t1;
    }
    device.Draw({tile.texture,
                 to,
                 {s0, t0, s1, t1},
                 transform,
                 opacity,
                 filter == D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR});
  }
  Startup::Reached(Startup::TPhase::Tiles);
  if (pending_ > 0 || releaseAfterFrame_) ScheduleRest();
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
    // A tile not begun yet needs its texture made; not in the middle of a drag.
    const bool quiet = std::chrono::steady_clock::now() - lastFrame_ >= kQuietBeforeNewTile;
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
