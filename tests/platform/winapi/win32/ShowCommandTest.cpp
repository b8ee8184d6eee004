// Pryn.exe started as a shortcut set to start maximised starts it (the show command
// in its start-up information): the main window shows maximised.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// The program's path as Windows programs under Wine see the host's files (drive Z:).
std::wstring ProgramPath() {
  std::wstring path = L"Z:";
  for (const char c : std::string(PRYN_WINDOWS_EXE)) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
  return path;
}

HWND WaitForMainWindow(DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < timeoutMs) {
    HWND window = FindWindowW(nullptr, L"Pryn Direct2D (zandr)");
    if (window && IsWindowVisible(window)) return window;
    Sleep(50);
  }
  return nullptr;
}

TEST(ShowCommand, StartedMaximisedTheMainWindowIsMaximised) {
  std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWMAXIMIZED;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(
      CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
      << GetLastError();
  HWND window = WaitForMainWindow(60000);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsZoomed(window));
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace
