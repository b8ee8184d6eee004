// The program's windows carry its icon at the sizes their density asks for: the big
// icon at the system's icon size, the small one (title bar) at the small icon size,
// each the icon file's own image of that size, not another one scaled.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LookForm.h"
#include "TestDesktop.h"

namespace {

// Gives 0 when the handle cannot be read as an icon. GetIconInfo hands out fresh copies of the
// icon's bitmaps, so both are deleted here or each call would leak them.
int IconWidth(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  // A monochrome icon has no colour bitmap; its mask holds both halves stacked, which doubles the
  // height but leaves the width right.
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

// The icon drawn at its own size on black, as 0xRRGGBB rows.
std::vector<std::uint32_t> Pixels(HICON icon, int size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size;
  // A negative height makes the rows run from the top down.
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, dib);
  DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  // GDI may batch drawing, so it is flushed before the bits are read directly from memory.
  GdiFlush();
  // The bits belong to the bitmap and go with it, so they are copied out before DeleteObject.
  std::vector<std::uint32_t> pixels(static_cast<const std::uint32_t*>(bits),
                                    static_cast<const std::uint32_t*>(bits) + static_cast<size_t>(size) * size);
  // The top byte is no part of the colour and could differ between equal pictures.
  for (auto& p : pixels) p &= 0xFFFFFF;
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  return pixels;
}

// The icon file's own image of `size` pixels, straight from the program's resources.
HICON OwnImage(int size) {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC group = FindResourceW(self, L"MAINICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  if (!group) return nullptr;
  auto* directory = static_cast<BYTE*>(LockResource(LoadResource(self, group)));
  // The group resource is only a directory: this picks the id of the entry that fits `size` best,
  // and the image itself is a second resource under that id.
  const int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
  HRSRC image = FindResourceW(self, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));  // RT_ICON
  if (!image) return nullptr;
  auto* bytes = static_cast<BYTE*>(LockResource(LoadResource(self, image)));
  // The caller owns the icon made here and must destroy it.
  return CreateIconFromResourceEx(bytes, SizeofResource(self, image), TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR);
}

struct IconCase {
  const char* name;
  // Which icon WM_GETICON is asked for, paired with the GetSystemMetrics index of the width
  // expected of it.
  WPARAM which;
  int metric;
};

class ProgramIconTest : public ::testing::TestWithParam<IconCase> {};

TEST_P(ProgramIconTest, TheWindowCarriesTheIconsOwnImageOfItsSize) {
  EnsureTestDesktop();
  const IconCase& c = GetParam();
  const int size = GetSystemMetrics(c.metric);
  Vcl::TForm* form = looktest::MakeLookForm(false);
  // The message below needs a window, which this makes without showing the form.
  form->HandleNeeded();

  // This handle stays the window's own, so unlike `own` it is not destroyed here.
  const auto icon = reinterpret_cast<HICON>(SendMessageW(form->Handle(), WM_GETICON, c.which, 0));
  ASSERT_NE(icon, nullptr) << "the window has an icon of its own";
  EXPECT_EQ(IconWidth(icon), size);
  HICON own = OwnImage(size);
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(IconWidth(own), size) << "the icon file has an image of " << size << " pixels";
  EXPECT_TRUE(Pixels(icon, size) == Pixels(own, size)) << "the icon is the file's own image of its size";
  DestroyIcon(own);
  delete form;
}

INSTANTIATE_TEST_SUITE_P(Icons, ProgramIconTest,
                         ::testing::Values(IconCase{"Big", ICON_BIG, SM_CXICON},
                                           IconCase{"Small", ICON_SMALL, SM_CXSMICON}),
                         [](const ::testing::TestParamInfo<IconCase>& info) { return info.param.name; });

// A program started at 144 pixels per inch (150 %) carries the icon's images of the
// sizes for that density: 48 and 24 pixels.
TEST(ProgramIconDensity, AWindowAt150PercentCarriesTheLargerImages) {
  EnsureTestDesktop();
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  DWORD previous = 0, type = 0, size = sizeof previous;
  // Whether the value was there decides how it is put back: rewritten with its old type, or
  // deleted.
  const bool had =
      RegQueryValueExW(key, L"LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&previous), &size) == ERROR_SUCCESS;
  const DWORD dpi = 144;
  // Set before the probe starts, since the density is to be the one it finds at start-up.
  RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);

  // Turns a path such as /a/b.exe into "Z:\a\b.exe" icons, quoted so that spaces do not split it.
  std::wstring commandLine = L"\"Z:";
  for (const char* c = PRYN_THEMED_PROBE; *c; ++c) commandLine += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  commandLine += L"\" icons";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const bool started =
      CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  DWORD widths = 0;
  if (started) {
    // A probe that hangs is ended after 60 seconds, so that the test still gets to restore the
    // setting.
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    GetExitCodeProcess(process.hProcess, &widths);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  if (had) {
    RegSetValueExW(key, L"LogPixels", 0, type, reinterpret_cast<const BYTE*>(&previous), sizeof previous);
  } else {
    RegDeleteValueW(key, L"LogPixels");
  }
  RegCloseKey(key);

  // Checked only after the registry is restored, because a failed ASSERT leaves the test at once.
  ASSERT_TRUE(started);
  // The exit code packs both widths: 48024 gives 48 by division and 24 as the remainder.
  EXPECT_EQ(widths / 1000, 48u) << "big icon";
  EXPECT_EQ(widths % 1000, 24u) << "small icon";
}

}  // namespace
