// Window messages as the program's window procedures receive them.
//
// Implements: the message numbers the program and the stand-in use (TMessage is the
// forms library's, MessageRecord.h),
// the mouse-key flags of WParam, and the packing of client coordinates into
// LParam exactly as the window system does it.
// Leaves out: every other message; the stand-in never sends one it does not list.
#pragma once

#include "MessageRecord.h"
#include "WinTypes.h"

constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_CAPTURECHANGED = 0x0215;  // LParam: the window that now holds the capture
// WParam: the new density in dots per inch in each word; LParam: the window rectangle
// suggested for it (a RECT in screen pixels), or 0 when the window keeps its own.
constexpr UINT WM_DPICHANGED = 0x02E0;

// WParam of WM_SIZE: how the window was sized (restored, minimised...).
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;

// Key and button state carried in WParam of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// Packs two values into an LParam: lo in bits 0-15, hi in bits 16-31, each
// truncated to 16 bits. A client x of -5 therefore travels as 0xFFFB.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(lo)) |
                             (static_cast<DWORD>(static_cast<WORD>(hi)) << 16));
}

constexpr WORD LOWORD(LPARAM v) { return static_cast<WORD>(static_cast<DWORD>(v) & 0xFFFF); }
constexpr WORD HIWORD(LPARAM v) { return static_cast<WORD>((static_cast<DWORD>(v) >> 16) & 0xFFFF); }

// Client x and y of a mouse message, sign-extended from their 16-bit words.
constexpr int GET_X_LPARAM(LPARAM v) { return static_cast<std::int16_t>(LOWORD(v)); }
constexpr int GET_Y_LPARAM(LPARAM v) { return static_cast<std::int16_t>(HIWORD(v)); }
