# The Windows backend of platform/: the real window system (winapi/win32/include/ holds
# only thin headers over the system's), our forms library on real windows and common
# controls (vcl/win32/, whose NativeWindow routes the windows' messages into the
# controls), and the system's Direct2D (d2d/win32/include/, thin headers again), with
# the shared files at the top of each folder; listed lowest layer first, as each layer
# sees only itself and those below. Included by platform/CMakeLists.txt when
# the target system is Windows.
pryn_platform_library(winapi/win32 d2d/win32 vcl/win32)
# NOMINMAX: windows.h must not define min and max over the standard library's.
target_compile_definitions(pryn_platform_api INTERFACE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)
# d2d1.dll is loaded when the first drawing surface is made, so it is not linked here.
target_link_libraries(pryn_platform PUBLIC comctl32 windowscodecs ole32 oleacc gdi32 user32 uuid)

# The process entry is the system's: the C runtime calls the program's WinMain.
add_library(pryn_entry INTERFACE)
target_link_libraries(pryn_entry INTERFACE pryn_platform)
target_link_options(pryn_entry INTERFACE -mwindows)
