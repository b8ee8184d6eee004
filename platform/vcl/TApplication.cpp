#include "TApplication.h"

#include <cstdio>
#include <utility>

#include "NativeWindow.h"
#include "StandardControls.h"
#include "StartupPhases.h"
#include "TForm.h"

namespace Vcl {

// Lives as long as the process and is never destroyed: the forms go when Run ends,
// and nothing of the window system may be torn down during static destruction.
TApplication* Application = new TApplication(nullptr);

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner), Title("Pryn") {}

void TApplication::Initialize() {
  InitializeSystem();
  RegisterStandardControls();
  Native::SetExceptionHandler([this](std::exception_ptr error) { HandleException(std::move(error)); });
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
    RunMessageLoop();
  }
  FMainForm = nullptr;
  DestroyComponents();
}

void TApplication::ShowException(const Exception* E) {
  const String message = E ? E->Message : String();
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  // The box's modal loop goes on dispatching messages, and a failure in one of them
  // comes back here: it is written out above, but opens no second box over the first.
  if (FShowingError) return;
  FShowingError = true;
  // Owned by the main form while its window shows: the box stays in front of it, and
  // the form takes no input until the box is closed.
  HWND owner = nullptr;
  if (FMainForm && FMainForm->HandleAllocated() && IsWindowVisible(FMainForm->Handle())) owner = FMainForm->Handle();
  try {
    ShowErrorBox(owner, message);
  } catch (...) {
    FShowingError = false;
    throw;
  }
  FShowingError = false;
}

void TApplication::HandleException(std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    ShowException(&e);
  } catch (...) {
    const Exception empty("");
    ShowException(&empty);
  }
}

}  // namespace Vcl
