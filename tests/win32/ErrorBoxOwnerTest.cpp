// The error box on Windows is owned by the main form while the form shows: it stays in
// front of the form, and the form takes no input until the box is closed. With the
// form hidden the box has no owner.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "SysUtils.h"
#include "TApplication.h"
#include "TForm.h"
#include "TestDesktop.h"

namespace {

// A main form without a form resource.
class TBoxOwnerForm : public Vcl::TForm {
 public:
  VCL_CLASS_NAME(TBoxOwnerForm)
  using Vcl::TForm::TForm;
  void AfterConstruction() override {
    SetCaption("Box owner");
    SetBounds(0, 0, 300, 200);
  }
};

// What each error box showed of its owner, noted from inside the box's modal loop.
struct SeenBox {
  HWND owner = nullptr;
  bool ownerEnabled = true;
};
std::vector<SeenBox> gSeen;
HWND gForm = nullptr;

BOOL CALLBACK NoteAndAnswer(HWND window, LPARAM) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (lstrcmpW(className, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  gSeen.push_back({GetWindow(window, GW_OWNER), IsWindowEnabled(gForm) != FALSE});
  PostMessageW(window, WM_COMMAND, IDOK, 0);
  return FALSE;
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD) {
  if (gSeen.empty()) EnumThreadWindows(GetCurrentThreadId(), NoteAndAnswer, 0);
}

TEST(ErrorBoxOwner, OwnedByTheMainFormWhileItShowsAndByNoneWhenHidden) {
  EnsureTestDesktop();
  Vcl::Application->Initialize();
  TBoxOwnerForm* form = nullptr;
  Vcl::Application->CreateForm(form);
  ASSERT_EQ(Vcl::Application->MainForm(), form);
  form->Show();
  gForm = form->Handle();
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(gForm) != FALSE; }));

  const Vcl::Exception error("Stream read error");
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, Watch);
  testing::internal::CaptureStderr();
  Vcl::Application->ShowException(&error);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].owner, gForm);
  EXPECT_FALSE(gSeen[0].ownerEnabled) << "the form takes no input while the box is open";
  EXPECT_TRUE(IsWindowEnabled(gForm)) << "and takes it again afterwards";

  ShowWindow(gForm, SW_HIDE);
  gSeen.clear();
  Vcl::Application->ShowException(&error);
  testing::internal::GetCapturedStderr();
  KillTimer(nullptr, timer);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].owner, nullptr) << "a hidden form owns no box";
}

}  // namespace
