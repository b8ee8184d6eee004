// What the program's own Wayland surfaces share (WaylandGlobals.h).
#include "WaylandGlobals.h"

#include <wayland-client.h>

#include <qpa/qplatformnativeinterface.h>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPlatformSurfaceEvent>

#include <algorithm>
#include <cstring>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"

namespace {

// Runs once for each global the compositor announces, inside the roundtrip in Bind. The first of a
// kind is kept and a second one ignored. The version bound is the lower of the two sides': a
// wl_compositor offered at 6 is bound at 4, one offered at 3 stays at 3, which
// TProcessorSurface::Create then turns down.
void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto* globals = static_cast<Wayland::TGlobals*>(data);
  const auto bind = [&](const wl_interface* type, uint32_t highest) {
    return wl_registry_bind(registry, name, type, std::min(version, highest));
  };
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !globals->compositor)
    globals->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0 && !globals->subcompositor)
    globals->subcompositor = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
  else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !globals->shm)
    globals->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 && !globals->viewporter)
    globals->viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
  else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0 && !globals->scales)
    globals->scales = static_cast<wp_fractional_scale_manager_v1*>(bind(&wp_fractional_scale_manager_v1_interface, 1));
}

// Objects already bound are kept. The listener still needs a function here, since libwayland
// aborts on an event whose handler is null.
void GlobalRemoved(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistry{Global, GlobalRemoved};

}  // namespace

namespace Wayland {

void* QtResource(const char* resource, QWindow* window) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (!native) return nullptr;
  return window ? native->nativeResourceForWindow(resource, window) : native->nativeResourceForIntegration(resource);
}

void TGlobals::Bind(wl_display* qtDisplay) {
  display = qtDisplay;
  queue = wl_display_create_queue(display);
  // A new proxy inherits its queue from the one it is made from. The wrapper carries our queue to
  // the registry and on to what that binds, while Qt's display proxy keeps its own.
  displayOnQueue = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(displayOnQueue), queue);
  registry = wl_display_get_registry(displayOnQueue);
  wl_registry_add_listener(registry, &kRegistry, this);
  // The globals are announced before the roundtrip's answer, so after this a null member means the
  // compositor did not offer it.
  wl_display_roundtrip_queue(display, queue);
}

// Proxies go before the queue they are attached to. The connection belongs to Qt, so it is only
// flushed, which sends the destroy requests.
TGlobals::~TGlobals() {
  if (scales) wp_fractional_scale_manager_v1_destroy(scales);
  if (viewporter) wp_viewporter_destroy(viewporter);
  if (shm) wl_shm_destroy(shm);
  if (subcompositor) wl_subcompositor_destroy(subcompositor);
  if (compositor) wl_compositor_destroy(compositor);
  if (registry) wl_registry_destroy(registry);
  if (displayOnQueue) wl_proxy_wrapper_destroy(displayOnQueue);
  if (queue) wl_event_queue_destroy(queue);
  if (display) wl_display_flush(display);
}

void TOwnSurface::MakeUnder(const TGlobals& globals, wl_surface* qtSurface,
                            const wp_fractional_scale_v1_listener* listener, void* data) {
  parent = qtSurface;
  surface = wl_compositor_create_surface(globals.compositor);
  subsurface = wl_subcompositor_get_subsurface(globals.subcompositor, surface, parent);
  // Commits on this surface then apply at once, without waiting for a commit of Qt's parent
  // surface.
  wl_subsurface_set_desync(subsurface);
  wl_region* nothing = wl_compositor_create_region(globals.compositor);
  wl_surface_set_input_region(surface, nothing);
  wl_region_destroy(nothing);
  viewport = wp_viewporter_get_viewport(globals.viewporter, surface);
  if (globals.scales) {
    fractional = wp_fractional_scale_manager_v1_get_fractional_scale(globals.scales, surface);
    wp_fractional_scale_v1_add_listener(fractional, listener, data);
  }
}

// The objects that extend the surface go before it; the parent is Qt's and is only forgotten. The
// null pointers let a second call do nothing and return false.
bool TOwnSurface::Unmake() {
  const bool made = surface != nullptr;
  if (fractional) wp_fractional_scale_v1_destroy(fractional);
  if (viewport) wp_viewport_destroy(viewport);
  if (subsurface) wl_subsurface_destroy(subsurface);
  if (surface) wl_surface_destroy(surface);
  fractional = nullptr;
  viewport = nullptr;
  subsurface = nullptr;
  surface = nullptr;
  parent = nullptr;
  return made;
}

// Unmaking runs directly, while the parent surface still exists. Making waits for the event loop,
// and with the watch as its context a queued call is dropped if the watch is destroyed first.
bool TTopLevelWatch::eventFilter(QObject* /*watched*/, QEvent* e) {
  if (e->type() == QEvent::Hide) unmake_();
  if (e->type() == QEvent::PlatformSurface &&
      static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
    unmake_();
  if (e->type() == QEvent::Show || e->type() == QEvent::Expose)
    QMetaObject::invokeMethod(
        this, [make = make_] { make(); }, Qt::QueuedConnection);
  return false;
}

}  // namespace Wayland
