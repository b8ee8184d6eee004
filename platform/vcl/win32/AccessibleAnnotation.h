// Inside the forms library only, on Windows: a common control's name for screen readers
// through the system's Dynamic Annotation (IAccPropServices), which Microsoft Active
// Accessibility and UI Automation both read from the system's own proxy, so that the
// proxy and every interface it has stay the system's.
//
// Implements: the name of the window's client object (OBJID_CLIENT, CHILDID_SELF,
// PROPID_ACC_NAME) set, and cleared when the window goes; the service made once per
// thread from CLSID_AccPropServices, or a stand-in a test puts in its place.
// Leaves out: other properties, and annotations of the proxy's children (a tab control's
// tabs keep their captions). Where the system has no such service, or it refuses the
// name (Wine 8 does: E_NOTIMPL), the caller names the window another way
// (AccessibleName.h).
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <string>

namespace Native {

// Names the window's client object `name` through the annotation service; whether the
// service took it.
bool AnnotateClientName(HWND window, const std::wstring& name);

// Takes the name AnnotateClientName gave the window away again; when the window goes,
// before its handle can be another window's.
void ClearClientName(HWND window);

// The service names go to on this thread from now on, in place of the system's (null:
// the system's again); the caller keeps it alive while windows named through it live.
void SetAnnotationService(IAccPropServices* service);

}  // namespace Native
