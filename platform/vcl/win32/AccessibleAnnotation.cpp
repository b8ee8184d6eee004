#include "AccessibleAnnotation.h"

namespace Native {

namespace {

// The thread's service: the system's, made when first needed (null when it cannot be
// made, COM not being ready on the thread, say), or a test's. The system's is kept for
// the thread's life and never released: at the process's end COM may be gone already.
struct TAnnotationService {
  IAccPropServices* service = nullptr;
  bool system = false;  // service is the system's
  bool tried = false;   // the system's was asked for

  void Drop() {
    if (system && service) service->Release();
    service = nullptr;
    system = false;
  }

  IAccPropServices* Get() {
    if (!service && !tried) {
      tried = true;
      if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                     reinterpret_cast<void**>(&service)))) {
        system = true;
      } else {
        service = nullptr;
      }
    }
    return service;
  }
};

TAnnotationService& ThreadService() {
  static thread_local TAnnotationService service;
  return service;
}

}  // namespace

bool AnnotateClientName(HWND window, const std::wstring& name) {
  IAccPropServices* service = ThreadService().Get();
  return service && SUCCEEDED(service->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                                      PROPID_ACC_NAME, name.c_str()));
}

void ClearClientName(HWND window) {
  IAccPropServices* service = ThreadService().Get();
  MSAAPROPID name = PROPID_ACC_NAME;
  if (service) service->ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &name, 1);
}

void SetAnnotationService(IAccPropServices* service) {
  TAnnotationService& current = ThreadService();
  current.Drop();
  current.service = service;
  current.tried = service != nullptr;
}

}  // namespace Native
