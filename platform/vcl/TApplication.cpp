#include "TApplication.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QThreadPool>
#include <cstdio>

#include "NativeWindow.h"
#include "Resources.h"
#include "StandardControls.h"
#include "StartupPhases.h"
#include "TForm.h"
#include "Windows.h"

namespace Vcl {

// Lives as long as the process and is never destroyed: the forms go when Run ends,
// and nothing of the window system may be torn down during static destruction.
TApplication* Application = new TApplication(nullptr);

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner), Title("Pryn") {}

void TApplication::Initialize() {
  Native::EnsureApplication();
  QApplication::setQuitOnLastWindowClosed(false);  // the main form decides when the loop ends
  QApplication::setApplicationName(QString::fromStdString(Title));
  RegisterStandardControls();
  // Work that start-up needs but the first frame does not goes to a pool thread, where
  // it overlaps the making of the panel's OpenGL context:
  // - Qt reads the system's font configuration on the first use of a font, several
  //   milliseconds that the first control made would wait for. The font database is
  //   thread-safe, and whoever uses it first fills it for all.
  // - The main icon, as the program carries it, is decoded (Qt's image reader loads its
  //   format plugins for that) and then put on every window back on this thread.
  QThreadPool::globalInstance()->start([] {
    QFontDatabase::families();
    HRSRC icon = FindResource(HInstance, "MAINICON", RT_GROUP_ICON);
    if (!icon) return;
    const QImage image = QImage::fromData(static_cast<const uchar*>(LockResource(LoadResource(HInstance, icon))),
                                          static_cast<int>(SizeofResource(HInstance, icon)));
    if (image.isNull()) return;
    QMetaObject::invokeMethod(
        qApp, [image] { QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image))); }, Qt::QueuedConnection);
  });
  Native::SetExceptionHandler([this](std::exception_ptr error) { HandleException(error); });
  Startup::Reached(Startup::TPhase::Application);
}

void TApplication::AddForm(TForm* form) {
  if (!FMainForm) FMainForm = form;
  form->AfterConstruction();
  form->HandleNeeded();
  if (form == FMainForm) Startup::Reached(Startup::TPhase::Form);
}

void TApplication::Run() {
  if (FMainForm) {
    FMainForm->Show();
    Startup::Reached(Startup::TPhase::Shown);
    QApplication::exec();
  }
  // Nothing of the start-up work may still run while the process ends.
  QThreadPool::globalInstance()->waitForDone();
  FMainForm = nullptr;
  DestroyComponents();
}

void TApplication::Terminate() { QApplication::quit(); }

void TApplication::ShowException(const Exception* E) {
  QThreadPool::globalInstance()->waitForDone();  // the process may end once the box is closed
  const String message = E ? E->Message : String();
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  MessageBox(nullptr, message.c_str(), Title.c_str(), MB_OK | MB_ICONERROR);
}

void TApplication::HandleException(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    ShowException(&e);
  } catch (...) {
    const Exception empty("");
    ShowException(&empty);
  }
}

}  // namespace Vcl
