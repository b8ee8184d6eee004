// What the system's own controls show, the same for both systems: where a window lies,
// the tabs of a notebook, the text of a memo's editor, the name screen readers read. Tests compare these with the
// forms library's properties; each system reads its own controls (qt/: the Qt widgets;
// win32/: the common controls).
#pragma once

#include <string>
#include <vector>

#include "Windows.h"

// A position in a window's client area, device pixels.
struct ClientPoint {
  int x;
  int y;
};

// Where the window lies in its parent's client area, device pixels.
RECT WindowBoundsInParent(HWND window);

// The name a screen reader reads for the window, UTF-8, asked as screen readers ask
// (qt/: the widget's accessible interface; win32/: the window's client object);
// "(no name)" when it has none, "(not accessible)" when the window offers nothing to ask.
std::string AccessibleNameOf(HWND window);

// Whether the window shows whenever `ancestor` does: it and each parent below
// `ancestor` are visible.
bool IsShownWithin(HWND window, HWND ancestor);

// The part of the notebook's client area its pages fill, client pixels.
RECT NotebookPageArea(HWND notebook);

// The notebook's tabs: their number, a tab's text, the selected one (-1 for none),
// and the centre of a tab in the notebook's client pixels.
int TabCount(HWND notebook);
std::string TabText(HWND notebook, int index);
int SelectedTab(HWND notebook);
ClientPoint TabCenter(HWND notebook, int index);

// The lines the memo's editor shows, without the empty one after a final line break.
std::vector<std::string> EditorLines(HWND memo);

// Enters UTF-8 text at the end of the editor's text as the user would; '\n' breaks lines.
void EnterAtEnd(HWND memo, const std::string& text);
