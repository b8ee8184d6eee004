// Inside the stand-in only: the class library's colours and fonts as Qt's.
//
// Implements: QColorOf (system colours resolved to their RGB values) and QFontOf
// (a TFont, whose Height is in device pixels, for a window of a given pixel ratio).
// Leaves out: charsets (text is Unicode throughout) and pitch.
//
// The program's code never includes this header.
#pragma once

#include "SystemTypes.h"

class QColor;
class QFont;

namespace Vcl {

class TFont;

// The colour as Qt's, opaque.
QColor QColorOf(TColor color);

// The font as Qt's, sized in the logical pixels of a window whose device pixels per
// logical pixel are `pixelRatio`.
QFont QFontOf(const TFont& font, double pixelRatio);

}  // namespace Vcl
