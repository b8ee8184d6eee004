// The window system's message box, as a Qt message box.
#include <QMessageBox>

#include "QtWindows.h"
#include "Windows.h"

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  Native::EnsureApplication();
  QMessageBox box(Native::WidgetOf(owner));
  box.setWindowTitle(QString::fromUtf8(caption));
  box.setText(QString::fromUtf8(text));
  box.setIcon((type & MB_ICONERROR) ? QMessageBox::Critical : QMessageBox::NoIcon);
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return IDOK;
}
