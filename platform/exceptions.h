// The exception classes of the program.
//
// Every error the program raises derives from Exception, whose message is a
// UTF-8 std::string (also returned by what()). An exception is built from a
// plain message or from a format and its arguments (see platform/format.h):
//
//   throw EConvertError("'%s' is not a valid integer", {text});
//
// Each area derives its own classes from these.
#pragma once

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/format.h"

namespace scandroft {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  explicit Exception(const char* message) : FMessage(message ? message : "") {}
  Exception(std::string_view fmt, std::initializer_list<FormatArg> args)
      : FMessage(Format(fmt, args)) {}

  const std::string& Message() const { return FMessage; }
  void SetMessage(std::string message) { FMessage = std::move(message); }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

#define SCANDROFT_EXCEPTION(Name, Base) \
  class Name : public Base {            \
   public:                              \
    using Base::Base;                   \
  }

// Raised by Abort(): a silent exception that cancels the current operation;
// handlers that report errors ignore it.
SCANDROFT_EXCEPTION(EAbort, Exception);
SCANDROFT_EXCEPTION(EConvertError, Exception);       // text that is not a number, a bad format
SCANDROFT_EXCEPTION(EArgumentError, Exception);      // an argument out of its domain
SCANDROFT_EXCEPTION(ERangeError, Exception);         // an index out of bounds
SCANDROFT_EXCEPTION(EInvalidOperation, Exception);   // a call the object's state does not allow
SCANDROFT_EXCEPTION(EListError, Exception);          // list index or duplicate errors
SCANDROFT_EXCEPTION(EThread, Exception);             // misuse of a thread object
SCANDROFT_EXCEPTION(EStreamError, Exception);        // every stream failure
SCANDROFT_EXCEPTION(EFileStreamError, EStreamError); // a file that cannot be opened or created
SCANDROFT_EXCEPTION(EFOpenError, EFileStreamError);
SCANDROFT_EXCEPTION(EFCreateError, EFileStreamError);
SCANDROFT_EXCEPTION(EReadError, EStreamError);       // a failed or short read
SCANDROFT_EXCEPTION(EWriteError, EStreamError);      // a failed or short write
SCANDROFT_EXCEPTION(ESettingsError, Exception);      // the settings store cannot be read or written

#undef SCANDROFT_EXCEPTION

// An operating-system call failed; ErrorCode() is the errno value.
class EOSError : public Exception {
 public:
  EOSError(int errorCode, std::string message)
      : Exception(std::move(message)), FErrorCode(errorCode) {}
  int ErrorCode() const { return FErrorCode; }

 private:
  int FErrorCode;
};

// The system's text for an errno value, in English when the locale is unset.
std::string SysErrorMessage(int errorCode);

// Raises EOSError for errorCode (errno by default), the message being
// "<context>: <system text>" or just the system text.
[[noreturn]] void RaiseLastOSError(int errorCode, std::string_view context = {});
[[noreturn]] void RaiseLastOSError();

// Raises EAbort.
[[noreturn]] void Abort();

}  // namespace scandroft
