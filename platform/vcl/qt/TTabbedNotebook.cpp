// The notebook on Qt: a plain window that paints a raised frame, with a QTabBar (a
// child widget that is not a control) for the row of tabs.
#include "TTabbedNotebook.h"

#include <QObject>
#include <QPainter>
#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>
#include <cmath>

#include "QtLook.h"
#include "QtWindows.h"
#include "TTabPage.h"

namespace Vcl {

bool TTabPage::PaintStyledBackground(HDC) { return false; }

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

QTabBar* TabBarOf(HWND window) {
  QWidget* widget = Native::WidgetOf(window);
  return widget ? widget->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

HWND TTabbedNotebook::CreateWindowHandle(HWND parentWindow) {
  const HWND window = TWinControl::CreateWindowHandle(parentWindow);
  auto* bar = new QTabBar(Native::WidgetOf(window));
  bar->setDrawBase(false);  // the notebook's frame is the base the tabs stand on
  bar->setExpanding(false);
  // The row of tabs takes the focus from Tab and Shift+Tab, as the system's tab control
  // does, and its arrow keys choose the page.
  bar->setFocusPolicy(Qt::TabFocus);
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

void TTabbedNotebook::PlaceTabRow() {
  if (QTabBar* bar = TabBarOf(FHandle)) {
    // Qt places child widgets in logical pixels, which are 96-DPI pixels.
    const double ratio = Native::PixelRatio(FHandle);
    const int logicalWidth = static_cast<int>(std::lround(ClientWidth() / ratio));
    bar->setGeometry(kTabRowLeft, 0, std::max(0, logicalWidth - 2 * kTabRowLeft), kTabRowHeight);
  }
}

void TTabbedNotebook::UpdateNativeTabs(int count) {
  QTabBar* bar = TabBarOf(FHandle);
  if (!bar) return;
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

void TTabbedNotebook::UpdateWindowLook() {
  TWinControl::UpdateWindowLook();
  if (QTabBar* bar = TabBarOf(FHandle)) bar->setFont(QFontOf(FTabFont, Native::PixelRatio(FHandle)));
  UpdateTabs();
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

}  // namespace Vcl
