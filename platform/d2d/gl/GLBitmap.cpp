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

#include "StartupPhases.h"

namespace {

constexpr FLOAT kDefaultDpi = 96.0f;

// What the device sets aside for one texel: drivers keep 24-bit pictures as 32-bit.
constexpr unsigned long long kBytesPerTexel = 4;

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
  static unsigned long long bitmapsMade = 0;  // bitmaps are made on the GUI thread only
  result->serial_ = ++bitmapsMade;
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

GLBitmap::TDrawGeometry GLBitmap::GeometryOf(const GLDevice& device, const D2D1_RECT_F& destination,
                                             const D2D1_RECT_F& source, const D2D1_MATRIX_3X2_F& transform,
                                             D2D1_SIZE_U target) const {
  TDrawGeometry g{destination, source, transform, target};
  // Bitmap units to pixels, and source units to world units.
  g.pxX = static_cast<FLOAT>(pixelSize_.width) / size_.width;
  g.pxY = static_cast<FLOAT>(pixelSize_.height) / size_.height;
  g.toWorldX = (destination.right - destination.left) / (source.right - source.left);
  g.toWorldY = (destination.bottom - destination.top) / (source.bottom - source.top);
  // One texel per device pixel, without rotation or mirroring.
  g.oneToOne = device.Shortcuts() && transform._12 == 0 && transform._21 == 0 &&
               transform._11 * g.toWorldX / g.pxX == 1.0f && transform._22 * g.toWorldY / g.pxY == 1.0f;
  // The lowest world y the target shows: only an upright transform (no rotation, no
  // mirroring) lets rows below it go unseen.
  g.visibleBottom = transform._12 == 0 && transform._21 == 0 && transform._22 > 0
                        ? (static_cast<FLOAT>(target.height) - transform._32) / transform._22
                        : std::numeric_limits<FLOAT>::infinity();
  return g;
}

bool GLBitmap::QuadOf(const TDrawGeometry& g, int index, D2D1_RECT_F* part, D2D1_RECT_F* to) const {
  const TPixelRect owned = grid_.Owned(index);
  *part = Intersect(g.source, {owned.left / g.pxX, owned.top / g.pxY, owned.right / g.pxX, owned.bottom / g.pxY});
  if (part->right <= part->left || part->bottom <= part->top) return false;
  // Shared edges of neighbouring tiles come out of the same arithmetic, so their
  // quads meet without a gap or an overlap at any transform.
  *to = D2D1_RECT_F{g.destination.left + (part->left - g.source.left) * g.toWorldX,
                    g.destination.top + (part->top - g.source.top) * g.toWorldY,
                    g.destination.left + (part->right - g.source.left) * g.toWorldX,
                    g.destination.top + (part->bottom - g.source.top) * g.toWorldY};
  return QuadCoversTarget(*to, g.transform, g.target);
}

bool GLBitmap::UploadShown(GLDevice& device, const TDrawGeometry& g, int index, const D2D1_RECT_F& part) {
  // The rows this quad samples, from the tile's top: down to the lowest it shows and
  // one more, which linear filtering reads there. The others go up between events.
  const FLOAT shownBottom = std::min(part.bottom, (g.visibleBottom - g.destination.top) / g.toWorldY + g.source.top);
  const int rowsNeeded = std::min(grid_.Texels(index).Height(),
                                  static_cast<int>(std::ceil(shownBottom * g.pxY)) - grid_.Texels(index).top + 1);
  const Tile& wanted = tiles_[static_cast<std::size_t>(index)];
  return Upload(device, index, std::max(0, rowsNeeded - wanted.rowsUp)) && wanted.texture != 0;
}

void GLBitmap::DrawQuad(GLDevice& device, const TDrawGeometry& g, int index, const D2D1_RECT_F& part,
                        const D2D1_RECT_F& to, D2D1_BITMAP_INTERPOLATION_MODE mode, FLOAT opacity) {
  const D2D1_MATRIX_3X2_F& transform = g.transform;
  // Where texels land one to one on device pixels, edges on edges, every pixel centre
  // is a texel centre: linear filtering returns that texel exactly, and sampling the
  // nearest texel gives the same pixels for less work.
  const bool aligned = g.oneToOne && IsWhole(part.left * g.pxX) && IsWhole(part.top * g.pxY) &&
                       IsWhole(to.left * transform._11 + transform._31) &&
                       IsWhole(to.top * transform._22 + transform._32);
  const D2D1_BITMAP_INTERPOLATION_MODE filter = aligned ? D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR : mode;
  Tile& tile = tiles_[static_cast<std::size_t>(index)];
  if (tile.filter != filter) {  // the quad program binds the texture for drawing
    QOpenGLFunctions* gl = device.Functions();
    gl->glBindTexture(GL_TEXTURE_2D, tile.texture);
    SetFilter(gl, filter);
    tile.filter = filter;
  }
  const TPixelRect texels = grid_.Texels(index);
  const FLOAT w = static_cast<FLOAT>(texels.Width());
  const FLOAT h = static_cast<FLOAT>(texels.Height());
  const FLOAT s0 = (part.left * g.pxX - texels.left) / w;
  const FLOAT s1 = (part.right * g.pxX - texels.left) / w;
  FLOAT t0 = (part.top * g.pxY - texels.top) / h;
  FLOAT t1 = (part.bottom * g.pxY - texels.top) / h;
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

void GLBitmap::Draw(GLDevice& device, const D2D1_RECT_F& destination, const D2D1_RECT_F& source,
                    const D2D1_MATRIX_3X2_F& transform, D2D1_SIZE_U target, D2D1_BITMAP_INTERPOLATION_MODE mode,
                    FLOAT opacity) {
  const TDrawGeometry g = GeometryOf(device, destination, source, transform, target);
  lastFrame_ = std::chrono::steady_clock::now();
  bool nearSet = false;
  for (int i = 0; i < grid_.Count(); ++i) {
    D2D1_RECT_F part{};
    D2D1_RECT_F to{};
    if (!QuadOf(g, i, &part, &to)) continue;
    if (!nearSet) {
      nearColumn_ = i % grid_.Columns();
      nearRow_ = i / grid_.Columns();
      nearSet = true;
    }
    if (!UploadShown(device, g, i, part)) continue;
    DrawQuad(device, g, i, part, to, mode, opacity);
  }
  Startup::Reached(Startup::TPhase::Tiles);
  if (pending_ > 0 || releaseAfterFrame_) ScheduleRest();
}
