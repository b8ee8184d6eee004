// The application object on Qt: the QApplication, its event loop, and the error box.
#include "TApplication.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "AfterFirstFrame.h"
#include "GLContextLoader.h"
#include "ProcessThreads.h"
#include "QtWindows.h"
#include "Resources.h"
#include "Windows.h"

namespace Vcl {

void TApplication::InitializeSystem() {
  Native::EnsureApplication();
  QApplication::setQuitOnLastWindowClosed(false);  // the main form decides when the loop ends
  QApplication::setApplicationName(QString::fromStdString(Title));
  // The form's first text measurement makes Qt read the font configuration (dozens of
  // XML files and the font caches), and the form waits for it; it is read meanwhile on
  // another thread, and Qt then finds it ready (ProcessThreads.h).
  Native::ReadFontConfigurationAhead();
  // So are the GL driver and the first context: the window shows without them, its
  // first frames drawn on the processor (GLContextLoader.h).
  GLContextLoader::Start();
  // The main icon, as the program carries it, on every window. Decoding it makes Qt's
  // image reader load its format plugins first; the first frame does not need the icon.
  Native::AfterFirstFrame([] {
    HRSRC icon = FindResource(HInstance, "MAINICON", RT_GROUP_ICON);
    if (!icon) return;
    QPixmap pixmap;
    pixmap.loadFromData(static_cast<const uchar*>(LockResource(LoadResource(HInstance, icon))),
                        SizeofResource(HInstance, icon));
    if (!pixmap.isNull()) QApplication::setWindowIcon(QIcon(pixmap));
  });
}

void TApplication::RunMessageLoop() { QApplication::exec(); }

void TApplication::Terminate() { QApplication::quit(); }

void TApplication::ShowErrorBox(HWND owner, const String& message) {
  MessageBox(owner, message.c_str(), Title.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace Vcl
