#include "GLDeviceFaults.h"

#include <QObject>
#include <QOpenGLContext>
#include <QWindow>
#include <algorithm>

#include "GLDevice.h"

namespace {

// The limits LimitNewDevices sets for devices made later; 0 for none. GUI thread only.
struct TNewDeviceLimits {
  UINT32 maxBitmapSize = 0;
  UINT64 memoryBytes = 0;
};

TNewDeviceLimits& NewDeviceLimits() {
  static TNewDeviceLimits limits;
  return limits;
}

}  // namespace

void GLDeviceFaults::Lose(GLDevice& device) {
  device.Connect();
  // The old context frees its objects as it goes (FreeAll); the one in its place is
  // never created, so it is not valid and the device stays lost.
  device.frameOnWindow_ = false;  // a frame under way draws nothing more
  device.fractional_ = nullptr;
  device.clearPending_ = false;
  delete device.context_;
  device.context_ = new QOpenGLContext;
  if (device.window_)
    QObject::connect(device.window_, &QObject::destroyed, device.context_, [&device] { device.window_ = nullptr; });
}

void GLDeviceFaults::Limit(GLDevice& device, int maxTextureSize, unsigned long long memoryBytes) {
  if (maxTextureSize > 0) device.maxTextureLimit_ = std::min(device.maxTextureLimit_, maxTextureSize);
  if (memoryBytes > 0) device.memoryLimit_ = std::min(device.memoryLimit_, memoryBytes);
}

void GLDeviceFaults::RefuseMakeCurrent(GLDevice& device, int times) { device.refusals_ = times; }

void GLDeviceFaults::LimitNewDevices(UINT32 maxBitmapSize, UINT64 memoryBytes) {
  NewDeviceLimits() = TNewDeviceLimits{maxBitmapSize, memoryBytes};
}

void GLDeviceFaults::ApplyNewDeviceLimits(GLDevice& device) {
  const TNewDeviceLimits& limits = NewDeviceLimits();
  Limit(device, TextureSizeLimit(limits.maxBitmapSize), limits.memoryBytes);
}

int GLDeviceFaults::TextureSizeLimit(UINT32 maxBitmapSize) {
  return static_cast<int>(std::min<UINT32>(maxBitmapSize, 1u << 30));
}
