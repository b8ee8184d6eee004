// The controls as Windows shows them: the common controls' own state.
#include "TestControls.h"

#include <commctrl.h>
#include <oleacc.h>

#include "Win32Windows.h"

// Reads back the state that native controls hold, by window calls, control messages and the
// accessibility interface, and converts their UTF-16 text to UTF-8 for the tests. The functions
// share no state, and only EnterAtEnd changes a control. Here the two corners of the screen
// rectangle are mapped as two points into the parent's client area; without a parent they stay in
// screen coordinates.
RECT WindowBoundsInParent(HWND window) {
  RECT bounds{};
  GetWindowRect(window, &bounds);
  MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&bounds), 2);
  return bounds;
}

// The two bracketed results keep a window without an accessible object apart from one whose object
// has no name.
std::string AccessibleNameOf(HWND window) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&object)))) {
    return "(not accessible)";
  }
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  const HRESULT hr = object->get_accName(self, &name);
  object->Release();
  // get_accName may succeed with S_FALSE and no string, so the test is for S_OK and not for mere
  // success.
  if (hr != S_OK || !name || SysStringLen(name) == 0) {
    SysFreeString(name);
    return "(no name)";
  }
  const std::wstring wide(name, SysStringLen(name));
  SysFreeString(name);
  return Native::Utf8(wide);
}

// Reads each window's own style bit, so a hidden ancestor does not matter: the walk stops before
// it. A null window counts as shown.
bool IsShownWithin(HWND window, HWND ancestor) {
  for (HWND w = window; w && w != ancestor; w = GetParent(w)) {
    if (!(GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE)) return false;
  }
  return true;
}

RECT NotebookPageArea(HWND notebook) {
  RECT area{};
  GetClientRect(notebook, &area);
  // FALSE asks for the page area that belongs to a window rectangle; TRUE would compute the
  // reverse.
  TabCtrl_AdjustRect(notebook, FALSE, &area);
  return area;
}

int TabCount(HWND notebook) { return TabCtrl_GetItemCount(notebook); }

std::string TabText(HWND notebook, int index) {
  wchar_t text[256] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = 256;
  if (!SendMessageW(notebook, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item))) return {};
  // The control may point pszText at its own storage instead of filling the buffer, so the text is
  // read through the item.
  return Native::Utf8(item.pszText);
}

int SelectedTab(HWND notebook) { return TabCtrl_GetCurSel(notebook); }

ClientPoint TabCenter(HWND notebook, int index) {
  RECT tab{};
  TabCtrl_GetItemRect(notebook, index, &tab);
  return ClientPoint{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
}

// Splits at CR LF and drops one empty last line: "a\r\nb\r\n" gives "a" and "b", and an empty memo
// gives no lines.
std::vector<std::string> EditorLines(HWND memo) {
  const int length = GetWindowTextLengthW(memo);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(memo, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(L"\r\n", start);
    lines.push_back(Native::Utf8(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start)));
    if (end == std::wstring::npos) break;
    start = end + 2;
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

// An edit control breaks lines at CR LF, so "a\nb" is entered as "a\r\nb". Pass bare line feeds,
// since each one gains a carriage return.
void EnterAtEnd(HWND memo, const std::string& text) {
  std::wstring entered;
  for (wchar_t c : Native::Wide(text)) {
    if (c == L'\n') entered += L'\r';
    entered += c;
  }
  const int length = GetWindowTextLengthW(memo);
  // Equal start and end make an empty selection at the end, so the replacement below appends and
  // overwrites nothing.
  SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
  SendMessageW(memo, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(entered.c_str()));
}
