// The look form in a process of its own, for the tests that change the desktop's
// settings before a program starts: it shows the form (with no page when started with
// "nopage") until the window is closed. Started with "icons" it shows nothing and
// reports the widths of its window's big and small icons as its exit code,
// big * 1000 + small.
#include <windows.h>

#include <string>

#include "LookForm.h"
#include "TApplication.h"

int main(int argc, char** argv) {
  Vcl::Application->Initialize();
  if (argc > 1 && std::string(argv[1]) == "icons") {
    Vcl::TForm* form = looktest::MakeLookForm(false);
    form->HandleNeeded();
    const auto width = [form](WPARAM which) {
      ICONINFO info{};
      const auto icon = reinterpret_cast<HICON>(SendMessageW(form->Handle(), WM_GETICON, which, 0));
      if (!icon || !GetIconInfo(icon, &info)) return 0;
      BITMAP bitmap{};
      GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
      if (info.hbmColor) DeleteObject(info.hbmColor);
      if (info.hbmMask) DeleteObject(info.hbmMask);
      return static_cast<int>(bitmap.bmWidth);
    };
    const int code = width(ICON_BIG) * 1000 + width(ICON_SMALL);
    delete form;
    return code;
  }
  const bool withPage = !(argc > 1 && std::string(argv[1]) == "nopage");
  Vcl::TForm* form = looktest::MakeLookForm(withPage);
  form->Show();
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (!IsWindowVisible(form->Handle())) break;  // closed: the form hides itself
  }
  delete form;
  return 0;
}
