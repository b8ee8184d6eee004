// Inside the forms library only, on Windows: the name a screen reader reads for a
// common control whose window text is not a name (a memo's text, a status bar's first
// part).
//
// Where the system names it through its own annotation (AccessibleAnnotation.h), that
// is used instead; this is for systems whose annotation does nothing (Wine 8).
//
// Implements: the control's client object as the system's own proxy makes it (role,
// state, value, children, location, navigation: all the system's), with the name
// replaced by the one given, and each of the proxy's other interfaces the proxy has
// (IEnumVARIANT, IOleWindow, IServiceProvider, IAccIdentity), handed on to it.
// Leaves out: names of the proxy's children (a tab control's tabs keep their captions),
// and interfaces of the proxy beyond those four.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace Native {

// The answer to WM_GETOBJECT for the window's client (OBJID_CLIENT), naming it by
// `name`, asked each time a client reads the name; 0 (the system's answer) when the
// system's accessibility library is missing or cannot make the object, or objects of
// ours are not allowed.
LRESULT NamedClientObject(HWND window, WPARAM wParam, std::function<std::wstring()> name);

// Whether NamedClientObject may hand objects of ours to screen readers: only while the
// window thread is a single-threaded COM apartment, which calls them on that thread
// alone. Until told, it may.
void SetNamedObjectsAllowed(bool allowed);

}  // namespace Native
