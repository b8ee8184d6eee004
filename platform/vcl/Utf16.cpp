/*
 * Converts strictly in both directions, one code point at a time, and stops at the first malformed
 * sequence or unpaired surrogate. Both functions append, so after a false result the output still
 * holds whatever was converted before the fault.
 */
#include "Utf16.h"

#include <cstdint>

namespace Vcl {

bool AppendUtf8AsUtf16(std::string_view text, std::u16string& out) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::uint32_t code;
    std::size_t trail;
    if (lead < 0x80) {
      code = lead, trail = 0;
    } else if ((lead >> 5) == 0x6) {
      code = lead & 0x1Fu, trail = 1;
    } else if ((lead >> 4) == 0xE) {
      code = lead & 0x0Fu, trail = 2;
    } else if ((lead >> 3) == 0x1E) {
      code = lead & 0x07u, trail = 3;
    } else {
      return false;
    }
    // Compared with the bytes left, lead included, so a sequence cut off by the end fails before
    // the loop reads past it.
    if (trail >= text.size() - i) return false;
    for (std::size_t k = 1; k <= trail; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    // A code must use its shortest form: C0 80 would decode to 0, which fits in one byte, and is
    // refused. Surrogate values are no characters of their own.
    const bool overlong = (trail == 1 && code < 0x80) || (trail == 2 && code < 0x800) || (trail == 3 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    // The 20 bits left after the subtraction split into two halves: 0x1F600 gives 0xF600, hence
    // D83D and DE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += trail + 1;
  }
  return true;
}

namespace {

// Expects a code of at most 0x10FFFF that is no surrogate; the caller has seen to both.
void AppendUtf8(std::uint32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

bool Utf16ToUtf8(const std::u16string& units, std::string& out) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t unit = units[i];
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // The end is tested first, so a high surrogate in last place fails without a read beyond the
      // string.
      if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
      AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00u), out);
      // The low surrogate is already used; met on its own, it would be refused.
      ++i;
    } else {
      AppendUtf8(unit, out);
    }
  }
  return true;
}

}  // namespace Vcl
