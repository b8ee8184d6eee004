// The class library's exception family and its string type.
//
// Implements: String (UTF-8 text), Exception with Message, and the subclasses the
// program can meet: EAbort (silent), EResNotFound, EInvalidGraphic, EOSError,
// EReadError, EParserError, EOutOfResources.
// Leaves out: help contexts, inner exceptions and resource-string constructors.
#pragma once

#include <exception>
#include <string>

using String = std::string;

namespace Vcl {

// The root of the platform's exceptions; Message is what the error box shows.
class Exception : public std::exception {
 public:
  explicit Exception(String message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }

  String Message;
};

// Aborts the current operation without an error box.
class EAbort : public Exception {
  using Exception::Exception;
};

// A resource asked for by type and name is not in the module.
class EResNotFound : public Exception {
  using Exception::Exception;
};

// Bytes that should hold a picture do not; the message is always "Bitmap image is not valid".
class EInvalidGraphic : public Exception {
  using Exception::Exception;
};

// A call into the window or drawing system failed.
class EOSError : public Exception {
  using Exception::Exception;
};

// Reading a stream or a form resource failed.
class EReadError : public Exception {
  using Exception::Exception;
};

// A form resource's text is malformed.
class EParserError : public Exception {
  using Exception::Exception;
};

// The graphics device cannot hold what was asked of it.
class EOutOfResources : public Exception {
  using Exception::Exception;
};

}  // namespace Vcl
