/*
 * Turns rows of 24-bit or 32-bit pixels into one OpenGL texture and answers the questions needed
 * to draw it. Create checks the rows, makes the device's context current, uploads from the row at
 * the lowest address and checks GL's error state before it builds the object. Bottom-up pictures
 * are not flipped in memory: the texture keeps their order, and TextureCoordinates mirrors t
 * instead. The bitmap holds its device weakly, so it can outlive the device that owns the texture.
 */
#include "GLBitmap.h"

#include <QOpenGLFunctions>

#include <cstdlib>

#ifndef GL_UNPACK_ROW_LENGTH
// Some OpenGL ES 2 headers lack this name; it is used only when the device reports support for it.
#define GL_UNPACK_ROW_LENGTH 0x0CF2
#endif

namespace {

constexpr FLOAT kDefaultDpi = 96.0f;

void SetFilter(QOpenGLFunctions* gl, D2D1_BITMAP_INTERPOLATION_MODE mode) {
  const GLint filter = mode == D2D1_BITMAP_INTERPOLATION_MODE_LINEAR ? GL_LINEAR : GL_NEAREST;
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// Uploads rows lying `step` bytes apart from `lowest` (the row at the lowest address)
// into the bound texture. Rows whose spacing GL can describe go up in one call, read
// in place; others go up one row at a time.
void UploadRows(QOpenGLFunctions* gl, bool rowLength, const BYTE* lowest, std::ptrdiff_t step,
                int width, int height, int bytesPerPixel) {
  // The bytes lie blue first but are labelled red first, so a shader sampling the texture finds
  // blue in its red channel.
  const GLenum format = bytesPerPixel == 3 ? GL_RGB : GL_RGBA;
  const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(width) * bytesPerPixel;
  // A single row has no next row, so its spacing is irrelevant. Otherwise the largest alignment
  // that pads a row to exactly `step` wins: 6 pixels of 3 bytes make 18, which 8 pads to 24 and 4
  // to 20, so a step of 20 gives 4.
  int alignment = height == 1 ? 1 : 0;
  for (int a : {8, 4, 2, 1}) {
    if (alignment == 0 && (rowBytes + a - 1) / a * a == step) alignment = a;
  }

  // Null rows also come here: glTexImage2D then allocates the texture with undefined content.
  if (!lowest || alignment != 0) {
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, alignment != 0 ? alignment : 4);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format,
                     GL_UNSIGNED_BYTE, lowest);
  } else if (rowLength && step % bytesPerPixel == 0) {
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row length counts pixels, hence the divisibility test: 5 pixels of 3 bytes with a step of 24
    // give a length of 8.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(step / bytesPerPixel));
    gl->glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format,
                     GL_UNSIGNED_BYTE, lowest);
    // Row length is context state; left set, it would skew later uploads.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  } else {
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format,
                     GL_UNSIGNED_BYTE, nullptr);
    for (int row = 0; row < height; ++row) {
      gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, width, 1, format, GL_UNSIGNED_BYTE,
                          lowest + row * step);
    }
  }
  gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // GL's default, which other uploads expect
}

// Empties GL's error queue so the next check sees only what follows.
void DrainErrors(QOpenGLFunctions* gl) {
  // The limit ends the loop even if glGetError keeps reporting an error.
  for (int i = 0; i < 32 && gl->glGetError() != GL_NO_ERROR; ++i) {
  }
}

}  // namespace

HRESULT GLBitmap::Create(const std::shared_ptr<GLDevice>& device, const TBitmapRows& rows,
                         FLOAT dpiX, FLOAT dpiY, ID2D1Bitmap** bitmap) {
  if (!bitmap) return E_POINTER;
  *bitmap = nullptr;
  if (rows.width <= 0 || rows.height <= 0 || (rows.bytesPerPixel != 3 && rows.bytesPerPixel != 4) ||
      dpiX < 0 || dpiY < 0)
    return E_INVALIDARG;
  const std::ptrdiff_t step = std::abs(rows.stride);
  // The spacing matters only when there are pixels to read and a second row to reach.
  if (rows.topRow && rows.height > 1 &&
      step < static_cast<std::ptrdiff_t>(rows.width) * rows.bytesPerPixel)
    return E_INVALIDARG;
  if (rows.width > device->MaxTextureSize() || rows.height > device->MaxTextureSize())
    return D2DERR_MAX_TEXTURE_SIZE_EXCEEDED;
  if (!device->MakeCurrent()) return D2DERR_RECREATE_TARGET;

  const bool bottomUp = rows.stride < 0;
  const BYTE* lowest = rows.topRow;
  // The stride is negative here, so this steps back to the bottom row: 4 rows at -16 start 48
  // bytes before topRow.
  if (lowest && bottomUp) lowest += static_cast<std::ptrdiff_t>(rows.height - 1) * rows.stride;

  QOpenGLFunctions* gl = device->Functions();
  DrainErrors(gl);
  const unsigned texture = device->CreateTexture();
  gl->glBindTexture(GL_TEXTURE_2D, texture);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Must match the initial value of filter_, or Bind would skip a change that is needed.
  SetFilter(gl, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
  UploadRows(gl, device->SupportsRowLength(), lowest, step, rows.width, rows.height,
             rows.bytesPerPixel);
  const GLenum error = gl->glGetError();
  if (error != GL_NO_ERROR) {
    device->DeleteTexture(texture);
    return error == GL_OUT_OF_MEMORY ? E_OUTOFMEMORY : E_FAIL;
  }

  auto* result = new GLBitmap;
  result->device_ = device;
  result->texture_ = texture;
  result->pixelSize_ = {static_cast<UINT32>(rows.width), static_cast<UINT32>(rows.height)};
  // Pixels become units of 1/96 inch: 192 pixels at 192 dpi measure 96.
  result->size_ = {rows.width * kDefaultDpi / (dpiX > 0 ? dpiX : kDefaultDpi),
                   rows.height * kDefaultDpi / (dpiY > 0 ? dpiY : kDefaultDpi)};
  result->bottomUp_ = bottomUp;
  *bitmap = result;
  return S_OK;
}

GLBitmap::~GLBitmap() {
  // If the device is gone, its textures went with it and nothing is left to free.
  if (auto device = device_.lock()) device->DeleteTexture(texture_);
}

HRESULT GLBitmap::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_ID2D1Bitmap) return Answer(object, static_cast<ID2D1Bitmap*>(this));
  *object = nullptr;
  return E_NOINTERFACE;
}

D2D1_SIZE_U GLBitmap::GetPixelSize() const { return pixelSize_; }

D2D1_SIZE_F GLBitmap::GetSize() const { return size_; }

D2D1_PIXEL_FORMAT GLBitmap::GetPixelFormat() const {
  return {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE};
}

void GLBitmap::Bind(GLDevice& device, D2D1_BITMAP_INTERPOLATION_MODE mode) {
  QOpenGLFunctions* gl = device.Functions();
  gl->glBindTexture(GL_TEXTURE_2D, texture_);
  // The filter is stored in the texture itself, so it is set again only when the mode changes.
  if (mode != filter_) {
    SetFilter(gl, mode);
    filter_ = mode;
  }
}

D2D1_RECT_F GLBitmap::TextureCoordinates(const D2D1_RECT_F& source) const {
  const FLOAT s0 = source.left / size_.width;
  const FLOAT s1 = source.right / size_.width;
  const FLOAT t0 = source.top / size_.height;
  const FLOAT t1 = source.bottom / size_.height;
  // Row 0 of the texture is the picture's bottom, so t is mirrored: the top half, 0 to 0.5,
  // becomes 1 to 0.5.
  if (bottomUp_) return {s0, 1.0f - t0, s1, 1.0f - t1};
  return {s0, t0, s1, t1};
}
