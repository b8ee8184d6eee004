// The memo on Windows: the system's multi-line edit control.
#include "TMemo.h"

#include "Win32Windows.h"

namespace Vcl {

namespace {

// The control's text for `lines`: each line ends with a line break, so the caret can
// go below the last line, as in the platform's memo after its lines are set.
std::wstring TextOf(const std::vector<String>& lines) {
  std::wstring text;
  for (const String& line : lines) text += Native::Wide(line) + L"\r\n";
  return text;
}

}  // namespace

// The edit control's text split into lines at its CR LF line breaks; a final line
// break ends the last line.
std::vector<String> TMemo::WindowLines() const {
  const int length = GetWindowTextLengthW(FHandle);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(FHandle, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  std::vector<String> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    lines.push_back(Native::Utf8(text.substr(start, end - start)));
    start = end + 2;
  }
  return lines;
}

void TMemo::SetWindowLines(const std::vector<String>& lines) { SetWindowTextW(FHandle, TextOf(lines).c_str()); }

HWND TMemo::CreateWindowHandle(HWND parentWindow) {
  // Multi-line, wrapped at the memo's width (no horizontal scrolling), no scroll bars,
  // with the sunken border of the platform's memo.
  HWND editor = Native::CreateControlWindow(L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_TABSTOP,
                                            WS_EX_CLIENTEDGE, parentWindow, [this](TMessage& m) { WndProc(m); });
  SetWindowTextW(editor, TextOf(FKeptLines).c_str());
  FKeptLines.clear();
  return editor;
}

void TMemo::UpdateWindowLook() { TWinControl::UpdateWindowLook(); }

}  // namespace Vcl
