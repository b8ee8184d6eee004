// Fuzz target: any bytes as the main form's resource, read into a new TForm3 (the
// program's form class, with its panel, status bar, notebook, page and memo), on Qt's
// offscreen platform. The only allowed outcomes are a form, or an EParserError or
// EReadError whose message names the resource and a line of it; anything else aborts.
// The form is read, not shown: showing it would set up the picture's device surface.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "TApplication.h"
#include "TReader.h"
#include "Unit1.h"

namespace {

constexpr const char* kResourceName = "TFORM3";

[[noreturn]] void Fail(const char* what, const std::string& message = {}) {
  std::fprintf(stderr, "Form fuzz target: %s %s\n", what, message.c_str());
  std::abort();
}

// "Error in form resource TFORM3, line <n>: <detail>" with n from 1 to the last line.
bool NamesResourceAndLine(const std::string& message, std::string_view text) {
  const std::string prefix = std::string("Error in form resource ") + kResourceName + ", line ";
  if (message.compare(0, prefix.size(), prefix) != 0) return false;
  std::size_t at = prefix.size();
  long line = 0;
  const std::size_t digitsAt = at;
  while (at < message.size() && message[at] >= '0' && message[at] <= '9' && at - digitsAt < 9) {
    line = line * 10 + (message[at++] - '0');
  }
  if (at == digitsAt || message.compare(at, 2, ": ") != 0 || message.size() == at + 2) return false;
  // Lines end at LF, CRLF or a lone CR, as the parser counts them.
  long lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  }
  return line >= 1 && line <= lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Vcl::Application->Initialize();  // the window system and the registered control classes
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto* form = new TForm3(nullptr);
  try {
    Vcl::ReadComponentResource(form, kResourceName, text);
  } catch (const Vcl::EParserError& e) {
    if (!NamesResourceAndLine(e.Message, text)) Fail("parser error without the resource and line:", e.Message);
  } catch (const Vcl::EReadError& e) {
    if (!NamesResourceAndLine(e.Message, text)) Fail("read error without the resource and line:", e.Message);
  } catch (const Vcl::Exception& e) {
    Fail("another error:", e.Message);
  }
  // Any other exception escapes and aborts the run as an uncaught one.
  delete form;
  return 0;
}
