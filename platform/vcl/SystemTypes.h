// Plain value types of the class library's system units.
//
// Implements: TPoint, TRect, TColor with the colour constants the program and
// its form resource use, and ColorToRGB for the system colours among them.
// Leaves out: every other system colour; naming one is an error in the form reader.
#pragma once

#include <cstdint>

// A point in client pixels.
struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;

  TPoint() = default;
  TPoint(std::int32_t x, std::int32_t y) : X(x), Y(y) {}
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A rectangle in client pixels; Right and Bottom are exclusive.
struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;

  std::int32_t Width() const { return Right - Left; }
  std::int32_t Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// A colour: $00BBGGRR for a plain colour, or a system colour with the high byte set.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);
constexpr TColor clBtnText = static_cast<TColor>(0xFF000012u);
constexpr TColor clWindow = static_cast<TColor>(0xFF000005u);

// Resolves a system colour to its $00BBGGRR value as the desktop gives it now; plain
// colours pass through.
TColor ColorToRGB(TColor color);

// The desktop's $00BBGGRR value of system colour `index` (the low byte of a system
// colour: 15 for clBtnFace). Each system gives its own: Windows its current colours
// (a High Contrast theme's, say), the stand-in fixed ones.
TColor SystemColorRGB(int index);
