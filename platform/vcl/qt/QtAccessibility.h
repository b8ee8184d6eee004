// Inside the stand-in only: what a screen reader meets in the forms library's windows
// on Qt, over AT-SPI, made to match a stock Qt window's.
//
// Implements: the accessible objects of the library's plain windows (a top-level one
// is a frame, as a stock main window is; a child one a filler, as a plain widget is)
// and of a notebook's row of tabs (a page tab list with one page tab per page, the
// selected one marked so), each focused only while it is the widget with the keyboard
// focus, so that one object is focused at a time. A plain widget that hands its focus
// on to another (a text editor's viewport) is not focused itself.
// Leaves out: the accessible objects of Qt's own control widgets (memo, status bar),
// which stay Qt's, and actions on the tabs (a tab is chosen with the arrow keys).
//
// The program's code never includes this header.
#pragma once

namespace Vcl {

// Puts the library's accessible objects before Qt's own, once per process; the
// windows made from then on get them.
void InstallAccessibleFactory();

}  // namespace Vcl
