// The surface of a window's frames drawn on the processor at the output's fractional
// scale on Wayland (ProcessorSurface.h).
#include "ProcessorSurface.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "WaylandGlobals.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"

namespace {

Q_LOGGING_CATEGORY(lcProcessorSurface, "pryn.surface", QtWarningMsg)

using Wayland::kScaleDenominator;

// Buffers a frame may wait for before one is made anew: the compositor gives one back
// once it has taken its pixels, which it does well before the next frame.
constexpr std::size_t kMostBuffers = 3;

// One shared-memory buffer of frame pixels, mapped into the process.
struct TBuffer {
  wl_buffer* buffer = nullptr;
  void* pixels = nullptr;
  std::size_t bytes = 0;
  int width = 0;
  int height = 0;
  bool busy = false;  // attached, and not given back by the compositor yet

  static void Released(void* data, wl_buffer*) { static_cast<TBuffer*>(data)->busy = false; }
  static constexpr wl_buffer_listener kListener{Released};

  ~TBuffer() {
    if (buffer) wl_buffer_destroy(buffer);
    if (pixels) munmap(pixels, bytes);
  }
};

}  // namespace

struct TProcessorSurface::TWayland : Wayland::TGlobals, Wayland::TOwnSurface {
  QPointer<QWidget> place;  // the widget whose place the surface takes
  QPointer<QWindow> top;    // its top-level window, whose surface is this one's parent
  // The own surface (TOwnSurface) is made under the top-level window's (Make), and
  // unmade before that goes (Unmake).
  std::vector<std::unique_ptr<TBuffer>> buffers;

  int preferred = 0;                        // the compositor's preferred scale for the surface, 120ths; 0 unknown
  int used = 0;                             // the scale frames are presented at, 120ths; 0 while there are none
  int x = 0, y = 0, width = 0, height = 0;  // last placed, logical pixels
  bool placed = false;

  std::unique_ptr<QObject> watch;  // the top-level window's event filter
  QTimer poll;                     // reads what the compositor said to our objects

  static void PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    auto* wl = static_cast<TWayland*>(data);
    wl->preferred = static_cast<int>(scale);
    qCDebug(lcProcessorSurface, "the compositor prefers scale %u/%d for the processor's frames", scale,
            kScaleDenominator);
  }

  static constexpr wp_fractional_scale_v1_listener kFractional{PreferredScale};

  // A buffer of `width` x `height` not in the compositor's hands, made if need be; null
  // when shared memory cannot be had.
  TBuffer* FreeBuffer(int frameWidth, int frameHeight) {
    wl_display_dispatch_queue_pending(display, queue);
    // Buffers of another size go once they are back.
    std::erase_if(buffers, [&](const std::unique_ptr<TBuffer>& b) {
      return !b->busy && (b->width != frameWidth || b->height != frameHeight);
    });
    for (auto& b : buffers)
      if (!b->busy) return b.get();
    if (buffers.size() >= kMostBuffers) {
      // All taken: the compositor gives one back once it has read it.
      wl_display_roundtrip_queue(display, queue);
      for (auto& b : buffers)
        if (!b->busy) return b.get();
    }
    return MakeBuffer(frameWidth, frameHeight);
  }

  TBuffer* MakeBuffer(int frameWidth, int frameHeight) {
    const int stride = frameWidth * 4;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(frameHeight);
    const int fd = memfd_create("pryn-frame", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    auto made = std::make_unique<TBuffer>();
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
      close(fd);
      return nullptr;
    }
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
      close(fd);
      return nullptr;
    }
    made->pixels = pixels;
    made->bytes = bytes;
    made->width = frameWidth;
    made->height = frameHeight;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
    made->buffer = wl_shm_pool_create_buffer(pool, 0, frameWidth, frameHeight, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(made->buffer, &TBuffer::kListener, made.get());
    buffers.push_back(std::move(made));
    return buffers.back().get();
  }
};

std::unique_ptr<TProcessorSurface> TProcessorSurface::Create(QWidget* place, std::function<void()> changed) {
  if (!place || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return nullptr;
  auto* display = static_cast<wl_display*>(Wayland::QtResource("wl_display", nullptr));
  if (!display) return nullptr;
  std::unique_ptr<TProcessorSurface> made(new TProcessorSurface);
  made->changed_ = std::move(changed);
  made->wl_ = std::make_unique<TWayland>();
  TWayland& wl = *made->wl_;
  wl.place = place;
  wl.Bind(display);
  // Damage in buffer pixels (wl_surface.damage_buffer) came with the compositor's
  // version 4.
  if (wl.compositor && wl_proxy_get_version(reinterpret_cast<wl_proxy*>(wl.compositor)) < 4) {
    wl_compositor_destroy(wl.compositor);
    wl.compositor = nullptr;
  }
  if (!wl.compositor || !wl.subcompositor || !wl.shm || !wl.viewporter || !wl.scales) {
    qCDebug(lcProcessorSurface, "the compositor offers no fractional scales: the processor's frames go through Qt");
    return nullptr;
  }
  TProcessorSurface* raw = made.get();
  wl.watch = std::make_unique<Wayland::TTopLevelWatch>([raw] { raw->Unmake(); }, [raw] { raw->Make(); });
  QObject::connect(&wl.poll, &QTimer::timeout, [raw] { raw->Dispatch(); });
  wl.poll.start(100);
  made->Make();
  return made;
}

TProcessorSurface::~TProcessorSurface() {
  if (!wl_) return;
  TWayland& wl = *wl_;
  wl.poll.stop();
  if (wl.top) wl.top->removeEventFilter(wl.watch.get());
  Unmake();
  qCDebug(lcProcessorSurface, "the surface of the processor's frames is gone");
}

double TProcessorSurface::Scale() const { return wl_ ? wl_->used / static_cast<double>(kScaleDenominator) : 0; }

int TProcessorSurface::ToDevice(int logical) const {
  // Half away from zero, as the compositor rounds a surface's size.
  const int scale = wl_ ? wl_->used : 0;
  const int scaled = logical * scale;
  return (scaled >= 0 ? scaled + kScaleDenominator / 2 : scaled - kScaleDenominator / 2) / kScaleDenominator;
}

void TProcessorSurface::Make() {
  TWayland& wl = *wl_;
  if (!wl.top && wl.place && wl.place->window()->windowHandle()) {
    // The top-level window's native window is made when it first shows.
    wl.top = wl.place->window()->windowHandle();
    wl.top->installEventFilter(wl.watch.get());
  }
  if (wl.surface || !wl.top || !wl.top->isVisible() || !wl.top->handle()) return;
  auto* parent = static_cast<wl_surface*>(Wayland::QtResource("surface", wl.top));
  if (!parent) return;
  wl.MakeUnder(wl, parent, &TWayland::kFractional, &wl);
  wl.placed = false;
  Place();
  // Nothing shows until a frame is presented; the subsurface joins the window's
  // surface with that surface's next commit, which Qt makes after each paint.
  wl_surface_commit(wl.surface);
  wl_display_roundtrip_queue(wl.display, wl.queue);
  UpdateScale();
}

bool TProcessorSurface::MakeNow() {
  const int before = wl_->used;
  quiet_ = true;
  Make();
  quiet_ = false;
  return wl_->used != before;
}

void TProcessorSurface::Unmake() {
  TWayland& wl = *wl_;
  const bool wasMade = wl.TOwnSurface::Unmake();
  wl.buffers.clear();
  wl.preferred = 0;
  if (wasMade) wl_display_flush(wl.display);
  UpdateScale();
}

void TProcessorSurface::Dispatch() {
  TWayland& wl = *wl_;
  if (!wl.surface) Make();  // once the window shows; Make reads the scale itself
  if (wl.surface) wl_display_dispatch_queue_pending(wl.display, wl.queue);
  UpdateScale();
}

void TProcessorSurface::UpdateScale() {
  TWayland& wl = *wl_;
  // At a whole scale Qt paints the frames one to one itself.
  const int used = wl.surface && wl.preferred % kScaleDenominator != 0 ? wl.preferred : 0;
  if (used == wl.used) return;
  wl.used = used;
  if (used == 0 && wl.surface) {
    // Qt's painting shows again: this surface goes off the screen until it is used again.
    wl_surface_attach(wl.surface, nullptr, 0, 0);
    wl_surface_commit(wl.surface);
    wl_display_flush(wl.display);
  }
  qCDebug(lcProcessorSurface, "the processor's frames go to %s", used ? "a surface of our own" : "Qt's painting");
  if (changed_ && !quiet_) QMetaObject::invokeMethod(qApp, changed_, Qt::QueuedConnection);
}

void TProcessorSurface::Place() {
  TWayland& wl = *wl_;
  if (!wl.surface || !wl.place || !wl.top) return;
  // The widget's place on the top-level window's surface: its position in the window,
  // and the window's own decorations where Qt draws them.
  const QWidget* window = wl.place->window();
  const QPoint at =
      wl.place->mapTo(window, QPoint(0, 0)) + QPoint(wl.top->frameMargins().left(), wl.top->frameMargins().top());
  const int width = std::max(1, wl.place->width()), height = std::max(1, wl.place->height());
  if (!wl.placed || at.x() != wl.x || at.y() != wl.y) {
    // The parent's state: it takes effect with Qt's next commit of the window.
    wl_subsurface_set_position(wl.subsurface, at.x(), at.y());
  }
  if (!wl.placed || width != wl.width || height != wl.height) wp_viewport_set_destination(wl.viewport, width, height);
  wl.x = at.x();
  wl.y = at.y();
  wl.width = width;
  wl.height = height;
  wl.placed = true;
}

bool TProcessorSurface::Present(const QImage& frame) {
  if (!wl_) return false;
  TWayland& wl = *wl_;
  if (!wl.surface || wl.used == 0 || !wl.place) return false;
  Place();
  if (frame.width() != ToDevice(wl.width) || frame.height() != ToDevice(wl.height) ||
      frame.format() != QImage::Format_RGB32) {
    qCDebug(lcProcessorSurface, "a frame of %d x %d device pixels is not the place's %d x %d", frame.width(),
            frame.height(), ToDevice(wl.width), ToDevice(wl.height));
    return false;
  }
  TBuffer* buffer = wl.FreeBuffer(frame.width(), frame.height());
  if (!buffer) return false;
  // QImage's 32-bit x-red-green-blue is the compositor's XRGB8888, word for word.
  const auto rowBytes = static_cast<std::size_t>(frame.width()) * 4;
  auto* to = static_cast<uchar*>(buffer->pixels);
  for (int y = 0; y < frame.height(); ++y)
    std::memcpy(to + static_cast<std::size_t>(y) * rowBytes, frame.constScanLine(y), rowBytes);
  wl_surface_attach(wl.surface, buffer->buffer, 0, 0);
  wl_surface_damage_buffer(wl.surface, 0, 0, frame.width(), frame.height());
  wl_surface_commit(wl.surface);
  buffer->busy = true;
  wl_display_flush(wl.display);
  return true;
}
