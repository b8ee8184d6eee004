// Inside the stand-in only: what the program's own Wayland surfaces share (the GPU
// surface's at a fractional scale, FractionalSurface.h, and that of the frames drawn on
// the processor before the device takes over, ProcessorSurface.h): the compositor's
// globals bound on Qt's connection with an event queue of their own, Qt's own Wayland
// objects, and the watch on the top-level window whose surface is theirs' parent.
#pragma once

#include <functional>

#include <QObject>

struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_shm;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_fractional_scale_v1_listener;
struct wp_viewport;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;
class QEvent;
class QWindow;

namespace Wayland {

// The compositor's unit of fractional scales: a scale of 1.5 comes as 180.
constexpr int kScaleDenominator = 120;

// Qt's own Wayland object for `resource`: "wl_display" with no window, or "surface" of
// `window`.
void* QtResource(const char* resource, QWindow* window);

// The globals a surface of the program's own needs, bound on Qt's connection with an
// event queue of their own, so that reading what the compositor says to them never
// dispatches Qt's events. A global the compositor does not offer stays null.
struct TGlobals {
  TGlobals() = default;
  ~TGlobals();  // every global let go of, the queue too
  TGlobals(const TGlobals&) = delete;
  TGlobals& operator=(const TGlobals&) = delete;

  // Binds the globals on `qtDisplay` and waits for the compositor's answer.
  void Bind(wl_display* qtDisplay);

  wl_display* display = nullptr;
  wl_event_queue* queue = nullptr;
  wl_display* displayOnQueue = nullptr;  // a wrapper of the display whose objects use `queue`
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;  // version 4 at most
  wl_subcompositor* subcompositor = nullptr;
  wl_shm* shm = nullptr;
  wp_viewporter* viewporter = nullptr;
  wp_fractional_scale_manager_v1* scales = nullptr;
};

// The objects of a surface of the program's own: a subsurface of a surface of Qt's
// (the top-level window's), desynchronised, so that its frames show as they are
// presented, not when Qt next commits the window, with no input, so that the pointer
// goes through to Qt's surfaces below, a viewport, and where the compositor offers
// it the fractional-scale object, whose preferred scale goes to `listener`.
struct TOwnSurface {
  // Makes them under `qtSurface`; nothing shows until a buffer is attached and committed.
  void MakeUnder(const TGlobals& globals, wl_surface* qtSurface, const wp_fractional_scale_v1_listener* listener,
                 void* data);
  // Lets them go; returns whether they were made.
  bool Unmake();

  wl_surface* parent = nullptr;  // Qt's surface it is made under
  wl_surface* surface = nullptr;
  wl_subsurface* subsurface = nullptr;
  wp_viewport* viewport = nullptr;
  wp_fractional_scale_v1* fractional = nullptr;  // null where the compositor offers none
};

// Unmakes a surface of the program's own when the top-level window's surface, its
// parent, is about to go (hidden or destroyed), and makes it again, from the event
// loop, once the window shows again.
class TTopLevelWatch final : public QObject {
 public:
  TTopLevelWatch(std::function<void()> unmake, std::function<void()> make)
      : unmake_(std::move(unmake)), make_(std::move(make)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  std::function<void()> unmake_;
  std::function<void()> make_;
};

}  // namespace Wayland
