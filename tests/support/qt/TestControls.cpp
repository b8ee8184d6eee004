// The controls as Qt shows them: the stand-in's widgets.
#include "TestControls.h"

#include <QAccessible>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <cmath>

#include "NativeWindow.h"
#include "QtWindows.h"

namespace {

// Only direct children are searched, so the tab bar of a notebook nested in a page is not picked
// up.
QTabBar* TabBarOf(HWND notebook) {
  return Native::WidgetOf(notebook)->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
}

// The cast is unchecked: `memo` must be a window whose widget is a QPlainTextEdit.
QPlainTextEdit* EditorOf(HWND memo) { return static_cast<QPlainTextEdit*>(Native::WidgetOf(memo)); }

int Device(HWND window, int logical) { return static_cast<int>(std::lround(logical * Native::PixelRatio(window))); }

}  // namespace

RECT WindowBoundsInParent(HWND window) {
  // The tests run at a pixel ratio of 1, where Qt's logical pixels are device pixels.
  const QRect g = Native::WidgetOf(window)->geometry();
  // Right and bottom are exclusive, hence left plus width: left 10 and width 100 give 110, where
  // QRect::right() would give 109.
  return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

std::string AccessibleNameOf(HWND window) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Native::WidgetOf(window));
  if (!accessible) return "(not accessible)";
  const QString name = accessible->text(QAccessible::Name);
  return name.isEmpty() ? "(no name)" : name.toStdString();
}

bool IsShownWithin(HWND window, HWND ancestor) {
  // isVisibleTo ignores whether the ancestor itself is shown, so this also works before the top
  // window is visible.
  return Native::WidgetOf(window)->isVisibleTo(Native::WidgetOf(ancestor));
}

RECT NotebookPageArea(HWND notebook) {
  // Inside the notebook's frame: 4 pixels in from the left, right and bottom and 24 from the top.
  int width = 0;
  int height = 0;
  Native::GetClientSize(notebook, &width, &height);
  // Only the margins are scaled: a 600 x 400 client area at ratio 2 gives {8, 48, 592, 392}.
  return RECT{Device(notebook, 4), Device(notebook, 24), width - Device(notebook, 4), height - Device(notebook, 4)};
}

int TabCount(HWND notebook) { return TabBarOf(notebook)->count(); }

std::string TabText(HWND notebook, int index) { return TabBarOf(notebook)->tabText(index).toStdString(); }

int SelectedTab(HWND notebook) { return TabBarOf(notebook)->currentIndex(); }

ClientPoint TabCenter(HWND notebook, int index) {
  QTabBar* bar = TabBarOf(notebook);
  // tabRect is relative to the bar, so the centre is mapped to the notebook before scaling.
  const QPoint center = bar->mapTo(Native::WidgetOf(notebook), bar->tabRect(index).center());
  return ClientPoint{Device(notebook, center.x()), Device(notebook, center.y())};
}

std::vector<std::string> EditorLines(HWND memo) {
  std::vector<std::string> lines;
  for (QTextBlock b = EditorOf(memo)->document()->begin(); b.isValid(); b = b.next())
    lines.push_back(b.text().toStdString());
  // Text ending in a newline has a last empty block, which is no line of its own: "a\n" gives one
  // line, "a\n\n" gives "a" and "", and an empty document gives none.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

void EnterAtEnd(HWND memo, const std::string& text) {
  // A separate cursor edits the document directly, without key events or keyboard focus.
  QTextCursor cursor(EditorOf(memo)->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QString::fromStdString(text));
}
