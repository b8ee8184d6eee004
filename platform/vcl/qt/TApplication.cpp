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
  // The form's first text measurement needs Qt's font database, which reads the font
  // configuration (dozens of XML files and the font caches) and lists the fonts. It is
  // filled meanwhile on another thread, once (ProcessThreads.h).
  Native::ReadFontsAhead();
  // The GL driver and the first context are made once the first frame is on screen:
  // the window shows without them, its first frames drawn on the processor
  // (GLContextLoader.h).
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

void TApplication::RunMessageLoop() {
  // The form is made and shown by now, its fonts long read: the thread is over, and is
  // not left running while Qt's globals go at the end of the process.
  Native::JoinFontSetUp();
  QApplication::exec();
}

void TApplication::Terminate() { QApplication::quit(); }

void TApplication::ShowErrorBox(HWND owner, const String& message) {
  MessageBox(owner, message.c_str(), Title.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace Vcl
