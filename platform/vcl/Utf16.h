// Conversions between UTF-8, the library's string encoding, and UTF-16, the encoding
// of form resources' #nnnn character codes.
#pragma once

#include <string>
#include <string_view>

namespace Vcl {

// Appends UTF-8 text as UTF-16 code units, so that quoted text and #codes can be
// joined into one string; false when the bytes are not well-formed UTF-8.
bool AppendUtf8AsUtf16(std::string_view text, std::u16string& out);

// Appends UTF-16 code units as UTF-8; false when a surrogate has no partner, which
// UTF-8 cannot hold.
bool Utf16ToUtf8(const std::u16string& units, std::string& out);

}  // namespace Vcl
