#include "TApplication.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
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
  // The main icon, as the program carries it, on every window. Decoding it makes Qt's
  // image reader load its format plugins first; the first frame does not need the icon.
  Startup::AfterFirstFrame([] {
    HRSRC icon = FindResource(HInstance, "MAINICON", RT_GROUP_ICON);
    if (!icon) return;
    QPixmap pixmap;
    pixmap.loadFromData(static_cast<const uchar*>(LockResource(LoadResource(HInstance, icon))),
                        SizeofResource(HInstance, icon));
    if (!pixmap.isNull()) QApplication::setWindowIcon(QIcon(pixmap));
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
  FMainForm = nullptr;
  DestroyComponents();
}

void TApplication::Terminate() { QApplication::quit(); }

void TApplication::ShowException(const Exception* E) {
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
