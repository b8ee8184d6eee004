#include "TTabbedNotebook.h"

#include <QObject>
#include <QPainter>
#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>
#include <cmath>

#include "NativeWindow.h"
#include "QtLook.h"
#include "TReader.h"
#include "TTabPage.h"

namespace Vcl {

namespace {

// The notebook's geometry in 96-DPI pixels: the page area's insets from the client
// edges, and the row of tabs above it.
constexpr int kPageInsetSide = 4;  // left, right and bottom
constexpr int kPageInsetTop = 24;
constexpr int kTabRowLeft = 2;
constexpr int kTabRowHeight = 22;
// Where the frame around the page area starts, just under the tabs.
constexpr int kFrameTop = 20;

int Scaled(int pixels96, double ratio) { return static_cast<int>(std::lround(pixels96 * ratio)); }

QTabBar* TabBarOf(QWidget* widget) {
  return widget ? widget->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

TTabbedNotebook::TTabbedNotebook(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 300;
  FHeight = 250;
  FTabFont.Color = clBtnText;
}

int TTabbedNotebook::PageCount() const {
  return static_cast<int>(std::count_if(FControls.begin(), FControls.end(),
                                        [](TControl* c) { return dynamic_cast<TTabPage*>(c) != nullptr; }));
}

TTabPage* TTabbedNotebook::Pages(int index) const {
  int seen = 0;
  for (TControl* child : FControls) {
    if (auto* page = dynamic_cast<TTabPage*>(child)) {
      if (seen++ == index) return page;
    }
  }
  return nullptr;
}

void TTabbedNotebook::SetPageIndex(int index) {
  if (index < 0 || index >= PageCount()) return;
  FPageIndex = index;
  UpdateTabs();
}

HWND TTabbedNotebook::CreateWindowHandle(HWND parentWindow) {
  const HWND window = TWinControl::CreateWindowHandle(parentWindow);
  auto* bar = new QTabBar(Native::WidgetOf(window));
  bar->setDrawBase(false);  // the notebook's frame is the base the tabs stand on
  bar->setExpanding(false);
  bar->setFocusPolicy(Qt::NoFocus);
  // The bar is the receiver too, so the connection goes when the window does.
  QObject::connect(bar, &QTabBar::currentChanged, bar, [this](int index) { SetPageIndex(index); });
  bar->show();
  return window;
}

TRect TTabbedNotebook::AlignRect() {
  const double ratio = Native::PixelRatio(FHandle);
  const int side = Scaled(kPageInsetSide, ratio);
  return TRect{side, Scaled(kPageInsetTop, ratio), ClientWidth() - side, ClientHeight() - side};
}

void TTabbedNotebook::AlignControls(TRect rect) {
  if (QTabBar* bar = TabBarOf(Widget())) {
    // Qt places child widgets in logical pixels, which are 96-DPI pixels.
    const double ratio = Native::PixelRatio(FHandle);
    const int logicalWidth = static_cast<int>(std::lround(ClientWidth() / ratio));
    bar->setGeometry(kTabRowLeft, 0, std::max(0, logicalWidth - 2 * kTabRowLeft), kTabRowHeight);
  }
  for (TControl* child : FControls) {
    if (dynamic_cast<TTabPage*>(child)) {
      child->SetBounds(rect.Left, rect.Top, std::max(0, rect.Width()), std::max(0, rect.Height()));
    }
  }
  UpdateTabs();
}

void TTabbedNotebook::UpdateTabs() {
  if (FUpdatingTabs) return;
  FUpdatingTabs = true;
  const int count = PageCount();
  for (int i = 0; i < count; ++i) {
    TTabPage* page = Pages(i);
    const bool shown = i == FPageIndex;
    if (page->Visible() != shown) page->SetVisible(shown);
    if (page->HandleAllocated()) Native::SetVisible(page->Handle(), shown);
  }
  if (QTabBar* bar = TabBarOf(Widget())) {
    // Changes made here are not clicks; the bar must not report them back.
    const QSignalBlocker blocker(bar);
    while (bar->count() > count) bar->removeTab(bar->count() - 1);
    while (bar->count() < count) bar->addTab(QString());
    for (int i = 0; i < count; ++i) {
      bar->setTabText(i, QString::fromStdString(Pages(i)->Caption()));
      bar->setTabTextColor(i, QColorOf(FTabFont.Color));
    }
    if (FPageIndex >= 0 && FPageIndex < count) bar->setCurrentIndex(FPageIndex);
  }
  FUpdatingTabs = false;
}

void TTabbedNotebook::UpdateWindowLook() {
  TWinControl::UpdateWindowLook();
  if (QTabBar* bar = TabBarOf(Widget())) bar->setFont(QFontOf(FTabFont, Native::PixelRatio(FHandle)));
  UpdateTabs();
}

void TTabbedNotebook::WndProc(TMessage& Message) {
  TWinControl::WndProc(Message);
  switch (Message.Msg) {
    case WM_SIZE:
      // The frame runs along every edge, so a resize repaints all of it.
      Invalidate();
      break;
    default:
      break;
  }
}

void TTabbedNotebook::PaintWindow(const RECT&) {
  QPainter* painter = Native::PainterOf(FHandle);
  if (!painter) return;
  // Device pixels: a raised frame around the page area, one 96-DPI pixel per line.
  const double ratio = Native::PixelRatio(FHandle);
  const int line = std::max(1, Scaled(1, ratio));
  const int top = Scaled(kFrameTop, ratio);
  const int w = ClientWidth();
  const int h = ClientHeight();
  const QColor light(255, 255, 255);
  const QColor shadow(160, 160, 160);
  const QColor darkShadow(105, 105, 105);
  painter->fillRect(0, top, w, line, light);
  painter->fillRect(0, top, line, h - top, light);
  painter->fillRect(0, h - line, w, line, darkShadow);
  painter->fillRect(w - line, top, line, h - top, darkShadow);
  painter->fillRect(line, h - 2 * line, w - 2 * line, line, shadow);
  painter->fillRect(w - 2 * line, top + line, line, h - top - 2 * line, shadow);
}

void TTabbedNotebook::ChangeScale(int M, int D) {
  TWinControl::ChangeScale(M, D);
  FTabFont.Height = static_cast<int>((static_cast<long long>(FTabFont.Height) * M) / D);
}

void TTabbedNotebook::ReadProperty(const String& name, const TDfmValue& value, TReader& reader) {
  if (name == "PageIndex") {
    FPageIndex = reader.AsInteger(value);
  } else if (name.rfind("TabFont.", 0) == 0) {
    FTabFont.ReadProperty(name.substr(8), value, reader);
  } else {
    TWinControl::ReadProperty(name, value, reader);
  }
}

}  // namespace Vcl
