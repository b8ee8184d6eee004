// The window thread as a COM apartment: screen readers get objects of the program's
// own (the common controls' names) only while the thread is a single-threaded
// apartment, which calls them on that thread alone. A thread that something in the
// process made multi-threaded first cannot become one; its windows then answer with
// the system's own objects. In a process of its own: a thread's apartment is for its
// life.
#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>
#include <oleacc.h>

#include "MainFormShown.h"

namespace {

TEST(Apartment, AMultiThreadedWindowThreadHandsScreenReadersTheSystemsObjects) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  TForm3* form = ShowMainForm();
  // The memo, a common control named by the library, answers with the system's
  // proxy (0), not an object of ours.
  EXPECT_EQ(SendMessageW(form->Memo1->Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)), 0);
  // The proxy still serves screen readers.
  IAccessible* object = nullptr;
  EXPECT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(form->Memo1->Handle(), static_cast<DWORD>(OBJID_CLIENT),
                                                   __uuidof(IAccessible), reinterpret_cast<void**>(&object))));
  if (object) object->Release();
  delete form;
  CoUninitialize();
}

}  // namespace
