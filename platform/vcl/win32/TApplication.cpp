#include "TApplication.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdio>

#include "NativeWindow.h"
#include "StandardControls.h"
#include "TForm.h"
#include "Windows.h"

namespace Vcl {

// Lives as long as the process and is never destroyed: the forms go when Run ends,
// and nothing of the window system may be torn down during static destruction.
TApplication* Application = new TApplication(nullptr);

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner), Title("Pryn") {}

void TApplication::Initialize() {
  // The status bar, the tab control and the memo are the system's common controls.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  RegisterStandardControls();
  Native::SetExceptionHandler([this](std::exception_ptr error) { HandleException(error); });
}

void TApplication::AddForm(TForm* form) {
  if (!FMainForm) FMainForm = form;
  form->AfterConstruction();
  form->HandleNeeded();
}

void TApplication::Run() {
  if (FMainForm) {
    FMainForm->Show();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  FMainForm = nullptr;
  DestroyComponents();
}

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::ShowException(const Exception* E) {
  const String message = E ? E->Message : String();
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  MessageBoxW(nullptr, Native::Wide(message).c_str(), Native::Wide(Title).c_str(), MB_OK | MB_ICONERROR);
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
