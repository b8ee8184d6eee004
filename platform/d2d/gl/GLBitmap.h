// Inside the stand-in only: a device bitmap held in OpenGL textures, one per tile.
//
// Implements: ID2D1Bitmap over a grid of textures no larger than the device's largest
// (TileGrid.h), read straight from rows of 24-bit or 32-bit blue-green-red pixels in
// either row order (no copy on the processor); IGLBitmap, which tells how many tiles
// are still waiting and how far each is up; and drawing any part of the bitmap under a 3x2 transform,
// seamlessly across tiles.
//
// Uploading: rows that outlive the call that creates the bitmap (TBitmapRows.h) go up
// a tile at a time. A frame uploads the tiles it covers before it draws them, so it is
// never missing a part; after the first frame the others go up a band of rows at a
// time whenever the event loop is idle, on the GUI thread, and a tile whose texture
// is still to be made waits for a pause in the frames. Once the last one is up the
// bitmap lets go of the rows: a heap buffer is freed, a resource's pages go back to
// the system; a resource's rows that no waiting tile reads go back before, as soon as
// the tiles holding them are up, a row of tiles at a time (the tiles waiting go up
// nearest first, the row of tiles of the last frame before the others). Rows that do
// not outlive the call are uploaded whole at once.
//
// Before its device shows frames in a window (GLDevice::CreateForWindow), frames are
// drawn on the processor from the rows (Rows, DrawnWithoutDevice) and the tiles go up
// between events, nearest to those frames first, once the device has its context.
// When the last is up the device makes its surface and draws from then on; the rows go
// after its first frame there.
// Leaves out: CopyFromBitmap/CopyFromMemory and alpha; the picture is opaque.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "BitmapRows.h"
#include "D2D1.h"
#include "GLDevice.h"
#include "GLRenderTarget.h"
#include "InterfacedObject.h"
#include "TileGrid.h"

class QOpenGLFunctions;
class QTimer;

class GLBitmap final : public TInterfacedObject<IGLBitmap> {
 public:
  // Makes a bitmap of `rows` on `device`; data may be null for a bitmap of undefined
  // content. dpiX/dpiY give the size in device-independent units (0 means the default
  // 96). Fails with E_OUTOFMEMORY, before touching any pixel, when the device has not
  // the memory for all of it.
  static HRESULT Create(const std::shared_ptr<GLDevice>& device, const TBitmapRows& rows, FLOAT dpiX, FLOAT dpiY,
                        ID2D1Bitmap** bitmap);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  D2D1_SIZE_U GetPixelSize() const override;
  D2D1_SIZE_F GetSize() const override;
  D2D1_PIXEL_FORMAT GetPixelFormat() const override;
  UINT32 GetTileCount() const override;
  UINT32 GetPendingTileCount() const override;
  UINT32 GetTileRowsUp(UINT32 index) const override;

  // Whether every tile is on the device or may still go up: none was refused.
  bool Whole() const;

  // A number no other bitmap of this process has had, so that a frame can tell the
  // bitmap it drew last from one made since at the same address.
  unsigned long long Serial() const { return serial_; }

  // The device holding the textures; null once that device is gone.
  std::shared_ptr<GLDevice> Device() const { return device_.lock(); }

  // The rows the bitmap reads its tiles from; empty (null top row) once every tile is up.
  const TBitmapRows& Rows() const { return rows_; }

  // Notes a frame that showed the bitmap's pixels `shown` without the device (drawn
  // on the processor from its rows): the tiles nearest them go up first, between
  // events, and new textures wait for a pause in such frames too.
  void DrawnWithoutDevice(const TPixelRect& shown);

  // Draws the part `source` (the bitmap's own units, y down) into `destination`
  // (world units) under `transform` into the frame `device` has begun, whose target is
  // `target` pixels; uploads the tiles this covers first. `device` is the bitmap's own.
  void Draw(GLDevice& device, const D2D1_RECT_F& destination, const D2D1_RECT_F& source,
            const D2D1_MATRIX_3X2_F& transform, D2D1_SIZE_U target, D2D1_BITMAP_INTERPOLATION_MODE mode, FLOAT opacity);

 private:
  struct Tile {
    unsigned texture = 0;  // made with the tile's first rows
    int rowsUp = 0;        // rows uploaded so far, counted from the tile's top row down
    bool done = false;     // every row is up, or the device refused the tile
    bool failed = false;   // the device refused it; it draws nothing
    D2D1_BITMAP_INTERPOLATION_MODE filter = D2D1_BITMAP_INTERPOLATION_MODE_LINEAR;
  };

  // How one Draw maps the bitmap onto the target, worked out once for all its tiles.
  struct TDrawGeometry {
    D2D1_RECT_F destination;  // world units
    D2D1_RECT_F source;       // the bitmap's own units, y down
    D2D1_MATRIX_3X2_F transform;
    D2D1_SIZE_U target;                // pixels
    FLOAT pxX = 1, pxY = 1;            // pixels per bitmap unit
    FLOAT toWorldX = 1, toWorldY = 1;  // world units per source unit
    bool oneToOne = false;             // one texel per device pixel, upright
    FLOAT visibleBottom = 0;           // the lowest world y the target shows
  };

  GLBitmap() = default;
  ~GLBitmap() override;

  // The parts of Draw: the mapping of this call, the quad of tile `index` (false when
  // it shows nothing of the target), the upload of the rows it shows (false when the
  // tile cannot be drawn), and the quad's drawing.
  TDrawGeometry GeometryOf(const GLDevice& device, const D2D1_RECT_F& destination, const D2D1_RECT_F& source,
                           const D2D1_MATRIX_3X2_F& transform, D2D1_SIZE_U target) const;
  bool QuadOf(const TDrawGeometry& g, int index, D2D1_RECT_F* part, D2D1_RECT_F* to) const;
  bool UploadShown(GLDevice& device, const TDrawGeometry& g, int index, const D2D1_RECT_F& part);
  void DrawQuad(GLDevice& device, const TDrawGeometry& g, int index, const D2D1_RECT_F& part, const D2D1_RECT_F& to,
                D2D1_BITMAP_INTERPOLATION_MODE mode, FLOAT opacity);

  // Sets the bound texture's filter for `mode`.
  static void SetFilter(QOpenGLFunctions* gl, D2D1_BITMAP_INTERPOLATION_MODE mode);
  // Puts up to `maxRows` more rows of tile `index` on the device (the context must be
  // current); false if the device refused it.
  bool Upload(GLDevice& device, int index, int maxRows = 1 << 30);
  // Uploads the next rows of the waiting tile nearest to the last frame.
  void UploadBatch();
  // Starts uploading the waiting tiles between events.
  void ScheduleRest();
  // Gives the pages of the program's image back that held rows of tile `index`, up now,
  // and that no tile still to go up reads; processor frames that read them later have
  // them read again from the file.
  void ReturnTileRows(int index);
  // Lets go of the rows once every tile is up.
  void ReleaseRows();

  std::weak_ptr<GLDevice> device_;
  TTileGrid grid_;
  std::vector<Tile> tiles_;
  int pending_ = 0;                 // tiles not yet wholly uploaded (nor refused)
  TBitmapRows rows_;                // empty once every tile is up
  bool releaseAfterFrame_ = false;  // every tile is up; the rows go after the device's next frame
  std::unique_ptr<QTimer> uploader_;
  std::chrono::steady_clock::time_point lastFrame_;    // when Draw last ran
  bool buttonHeld_ = false;                            // a mouse button was down at the last batch
  std::chrono::steady_clock::time_point buttonSince_;  // when the batches first saw it down
  int nearColumn_ = 0;                                 // a tile of the last frame, where the next uploads start
  int nearRow_ = 0;
  bool bottomUp_ = false;  // texture row 0 is a tile's bottom row
  D2D1_SIZE_U pixelSize_{};
  D2D1_SIZE_F size_{};
  unsigned long long reservedBytes_ = 0;  // device memory set aside for all tiles
  unsigned long long serial_ = 0;
};
