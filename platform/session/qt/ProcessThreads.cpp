// The threads the session starts itself (ProcessThreads.h).
#include "ProcessThreads.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace Native {

void ReadFontConfigurationAhead() {
  // Joined when the process exits, as function-local statics are destroyed.
  static std::jthread fontConfiguration([] { FcInit(); });
}

}  // namespace Native
