// A d2d1.dll of the tests' own, planted beside Pryn.exe to show that the program never
// loads Direct2D from its own folder: if it is ever loaded, it leaves a file named
// "d2d1-was-loaded" beside itself.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  while (length > 0 && path[length - 1] != L'\\') --length;
  const wchar_t mark[] = L"d2d1-was-loaded";
  if (length + sizeof mark / sizeof mark[0] > MAX_PATH) return TRUE;
  lstrcpyW(path + length, mark);
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return TRUE;
}
