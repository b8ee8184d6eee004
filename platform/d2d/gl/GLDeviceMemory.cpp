// A device's memory budget: the largest texture it takes and the memory its bitmaps
// may have, as the driver tells and as a test may limit them (GLDeviceFaults.h).
#include <algorithm>

#include "GLDevice.h"

int GLDevice::MaxTextureSize() const {
  return std::min(connected_ ? maxTextureSize_ : kPresumedMaxTextureSize, maxTextureLimit_);
}

bool GLDevice::Reserve(unsigned long long bytes) {
  if (bytes > memoryLimit_ - reserved_) return false;
  reserved_ += bytes;
  return true;
}

void GLDevice::Release(unsigned long long bytes) { reserved_ -= std::min(bytes, reserved_); }
