// A screen reader's first questions, from a process of its own: the client object of
// the window whose handle is the argument, its name and which of the interfaces besides
// IAccessible it answers, one line on standard output:
//   name=Memo1 IEnumVARIANT=1 IOleWindow=1 IServiceProvider=1 IAccIdentity=0
// or "no object 0x..." with the failure's code. Exit code 0 when it read an object.
#include <windows.h>

#include <oleacc.h>
#include <servprov.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const auto window = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::strtoll(argv[1], nullptr, 10)));
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IAccessible* object = nullptr;
  const HRESULT result = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                    reinterpret_cast<void**>(&object));
  if (FAILED(result) || !object) {
    std::printf("no object 0x%08lx\n", static_cast<unsigned long>(result));
    return 1;
  }
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::string text = "(no name)";
  if (SUCCEEDED(object->get_accName(self, &name)) && name) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(SysStringLen(name)), nullptr, 0, nullptr, nullptr);
    text.assign(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(SysStringLen(name)), text.data(), size, nullptr, nullptr);
    SysFreeString(name);
  }
  std::printf("name=%s", text.c_str());
  const struct {
    const char* label;
    IID iid;
  } others[] = {{"IEnumVARIANT", __uuidof(IEnumVARIANT)},
                {"IOleWindow", __uuidof(IOleWindow)},
                {"IServiceProvider", __uuidof(IServiceProvider)},
                {"IAccIdentity", IID_IAccIdentity}};
  for (const auto& other : others) {
    void* found = nullptr;
    const bool answers = SUCCEEDED(object->QueryInterface(other.iid, &found)) && found;
    if (found) static_cast<IUnknown*>(found)->Release();
    std::printf(" %s=%d", other.label, answers ? 1 : 0);
  }
  std::printf("\n");
  object->Release();
  return 0;
}
