// The scale of each Wayland output as the compositor announces it (OutputScales.h).
#include "OutputScales.h"

#include <wayland-client.h>

#include <qpa/qplatformnativeinterface.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace {

// The outputs' own objects, on the connection's default queue: Qt's dispatching of that
// queue reads what the compositor says to them, on the main thread, with no polling.
struct TOutputScales {
  std::function<void()> changed;
  wl_registry* registry = nullptr;
  struct Scale {
    int announced = 0;  // since the last done
    int applied = 0;    // at the last done; 0 before the first
  };
  std::map<wl_output*, Scale> outputs;

  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    if (std::strcmp(interface, wl_output_interface.name) != 0 || version < 2) return;
    auto* self = static_cast<TOutputScales*>(data);
    auto* output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
    self->outputs[output] = {};
    wl_output_add_listener(output, &kOutput, self);
  }
  static void GlobalRemoved(void*, wl_registry*, uint32_t) {}

  static void Geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                       int32_t) {}
  static void Mode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
  static void ScaleOf(void* data, wl_output* output, int32_t factor) {
    if (data) static_cast<TOutputScales*>(data)->outputs[output].announced = factor;
  }
  static void Done(void* data, wl_output* output) {
    auto* self = static_cast<TOutputScales*>(data);
    if (!self) return;
    Scale& scale = self->outputs[output];
    const int before = std::exchange(scale.applied, std::max(scale.announced, 1));
    if (before == 0 || before == scale.applied) return;
    // After the rest of what the compositor said, Qt's own objects' events with it.
    QMetaObject::invokeMethod(
        qApp, [self] { self->changed(); }, Qt::QueuedConnection);
  }

  static constexpr wl_registry_listener kRegistry{Global, GlobalRemoved};
  static constexpr wl_output_listener kOutput{Geometry, Mode,    Done,
                                              ScaleOf,  nullptr, nullptr};  // no name, description: version 2
};

}  // namespace

namespace Native {

void WatchOutputScales(std::function<void()> changed) {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
  if (!display) return;
  auto* scales = new TOutputScales;
  scales->changed = std::move(changed);
  scales->registry = wl_display_get_registry(display);
  wl_registry_add_listener(scales->registry, &TOutputScales::kRegistry, scales);
  wl_display_flush(display);
  // Heard no more once the program ends. The outputs' objects themselves are kept as
  // long as the connection: the compositor names each of them whenever any surface
  // enters an output, Qt's own (its cursor's, say) included, until it has been told to
  // forget them, and one the program had already let go of would reach Qt as no output
  // at all, which Qt 6.8 does not survive.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [scales] {
    for (const auto& [output, scale] : scales->outputs) wl_output_set_user_data(output, nullptr);
    wl_registry_destroy(scales->registry);
    delete scales;
  });
}

}  // namespace Native
