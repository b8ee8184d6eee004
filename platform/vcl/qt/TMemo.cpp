// The memo on Qt: a QPlainTextEdit.
#include "TMemo.h"

#include <QKeyEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "QtLook.h"
#include "QtWindows.h"

namespace Vcl {

namespace {

// Tab moves the focus on to the next control, as in the platform's memo, which takes
// tabs as text only when asked to (WantTabs, which the program leaves off). Qt types
// the tab when its focus chain has no other widget to go to: here such a Tab, or
// Shift+Tab, does nothing. Ctrl+Tab still enters a tab, as in the platform's memo.
class TMemoEditor final : public QPlainTextEdit {
 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
      event->accept();
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }
};

QPlainTextEdit* EditorOf(HWND window) { return static_cast<QPlainTextEdit*>(Native::WidgetOf(window)); }

// The editor's text for `lines`: each line ends with a line break, so the caret can
// go below the last line, as in the platform's memo after its lines are set.
QString TextOf(const std::vector<String>& lines) {
  QString text;
  for (const String& line : lines) {
    text += QString::fromStdString(line);
    text += u'\n';
  }
  return text;
}

}  // namespace

// The editor's text split into lines. Raw text keeps no-break spaces, which the
// plain-text form would turn into spaces; a final line break ends the last line.
std::vector<String> TMemo::WindowLines() const {
  const QPlainTextEdit* editor = EditorOf(FHandle);
  if (!editor) return {};
  QString text = editor->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  text.replace(QChar::LineSeparator, u'\n');
  QStringList parts = text.split(u'\n');
  if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
  std::vector<String> lines;
  lines.reserve(parts.size());
  for (const QString& part : parts) lines.push_back(part.toStdString());
  return lines;
}

void TMemo::SetWindowLines(const std::vector<String>& lines) {
  if (QPlainTextEdit* editor = EditorOf(FHandle)) editor->setPlainText(TextOf(lines));
}

HWND TMemo::CreateWindowHandle(HWND parentWindow) {
  auto* editor = new TMemoEditor;
  editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor->setTabChangesFocus(true);
  editor->setPlainText(TextOf(FKeptLines));
  FKeptLines.clear();
  return Native::AdoptWidget(editor, parentWindow, [this](TMessage& m) { WndProc(m); });
}

void TMemo::UpdateWindowLook() {
  TWinControl::UpdateWindowLook();
  QWidget* widget = Native::WidgetOf(FHandle);
  if (!widget) return;
  // The editor paints its text area with the Base and Text roles, not Window.
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, QColorOf(FColor));
  palette.setColor(QPalette::Text, QColorOf(FFont.Color));
  widget->setPalette(palette);
}

}  // namespace Vcl
