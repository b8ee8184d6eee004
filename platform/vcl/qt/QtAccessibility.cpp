#include "QtAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QTabBar>
#include <QWidget>
#include <QWindow>
#include <vector>

namespace Vcl {

namespace {

// Qt's objects mark a widget focused when the keyboard focus is on it or on its focus
// proxy, so a text editor and its viewport are focused together; only the widget with
// the focus is, here.
bool HasKeyboardFocus(const QWidget* widget) { return widget && QApplication::focusWidget() == widget; }

// A plain window of the library: a frame when it is a top-level window, else a filler.
class TPlainWindowObject final : public QAccessibleWidget {
 public:
  explicit TPlainWindowObject(QWidget* widget)
      : QAccessibleWidget(widget, widget->isWindow() ? QAccessible::Window : QAccessible::Client) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.focused = HasKeyboardFocus(widget());
    return state;
  }
};

// One tab of a notebook's row: its caption, selected when its page shows.
class TPageTabObject final : public QAccessibleInterface {
 public:
  TPageTabObject(QTabBar* bar, int index) : bar_(bar), index_(index) {}

  bool isValid() const override { return bar_ && index_ < bar_->count(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (!isValid() || t != QAccessible::Name) return {};
    QString caption = bar_->tabText(index_);
    caption.remove(u'&');
    return caption;
  }
  void setText(QAccessible::Text, const QString&) override {}
  QAccessible::Role role() const override { return QAccessible::PageTab; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    state.selectable = true;
    state.selected = index_ == bar_->currentIndex();
    state.invisible = !bar_->isVisible() || !bar_->isTabVisible(index_);
    state.disabled = !bar_->isTabEnabled(index_);
    return state;
  }
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect tab = bar_->tabRect(index_);
    return QRect(bar_->mapToGlobal(tab.topLeft()), tab.size());
  }

 private:
  QPointer<QTabBar> bar_;
  int index_;
};

// A notebook's row of tabs: a page tab list named by the selected tab, focused while it
// has the keyboard focus; its tabs are its children.
class TTabRowObject final : public QAccessibleWidget {
 public:
  explicit TTabRowObject(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
  TTabRowObject(const TTabRowObject&) = delete;
  TTabRowObject& operator=(const TTabRowObject&) = delete;
  ~TTabRowObject() override {
    for (QAccessible::Id id : tabs_) QAccessible::deleteAccessibleInterface(id);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.focused = HasKeyboardFocus(widget());
    return state;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      if (QAccessibleInterface* tab = child(Bar()->currentIndex())) return tab->text(t);
    }
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return Bar()->count(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= Bar()->count()) return nullptr;
    if (tabs_.size() <= static_cast<std::size_t>(index)) tabs_.resize(static_cast<std::size_t>(index) + 1, 0);
    QAccessible::Id& id = tabs_[static_cast<std::size_t>(index)];
    if (id == 0) id = QAccessible::registerAccessibleInterface(new TPageTabObject(Bar(), index));
    return QAccessible::accessibleInterface(id);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
      if (tabs_[i] != 0 && QAccessible::accessibleInterface(tabs_[i]) == child) return static_cast<int>(i);
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const int index = Bar()->tabAt(Bar()->mapFromGlobal(QPoint(x, y)));
    return child(index);
  }

 private:
  QTabBar* Bar() const { return static_cast<QTabBar*>(widget()); }

  mutable std::vector<QAccessible::Id> tabs_;  // each tab's object, made when first asked
};

QAccessibleInterface* LibraryObject(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  // Asked for each class from the object's own up: a class Qt knows better (a text
  // editor, a status bar) is matched by Qt's own before QWidget is reached.
  if (className == QLatin1String("QTabBar")) return new TTabRowObject(static_cast<QTabBar*>(widget));
  if (className == QLatin1String("QWidget")) return new TPlainWindowObject(widget);
  return nullptr;
}

}  // namespace

void InstallAccessibleFactory() {
  // Factories installed later are asked first: this one before Qt's.
  static const bool installed = [] {
    QAccessible::installFactory(LibraryObject);
    return true;
  }();
  (void)installed;
}

}  // namespace Vcl
