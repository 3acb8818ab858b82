#pragma once
// XMVN: the one exception type of the library. It carries a result code and a message text;
// the text of a code comes from the system's message table, or for the library's own codes
// (0xA0048200 + n) from the host program's string table.
#include <windows.h>

#include <exception>

#include "foundation/String.h"

namespace MVN {
// The library's own result codes used across the module.
constexpr HRESULT kMalformedStreamString = static_cast<HRESULT>(0xA0048203);  // count and check disagree
constexpr HRESULT kVersionTooNew = static_cast<HRESULT>(0xA0048205);  // written by a newer version
constexpr HRESULT kSilentResult = static_cast<HRESULT>(0xA004820F);   // carries no text
constexpr HRESULT kVisualStylesFailed = static_cast<HRESULT>(0xA0048210);
constexpr HRESULT kSilentResult2 = static_cast<HRESULT>(0xA0048211);  // carries no text
}  // namespace MVN

class XMVN : public std::exception {
 public:
  // The message is the text of the code.
  explicit XMVN(HRESULT code);
  // The message is the given text, then (unless the code is 0, 0xA0048210 or 0xA0048211) a
  // line feed and the text of the code.
  XMVN(const MVN::String& message, HRESULT code);

  // The message in the thread's ANSI code page; valid while the exception lives.
  const char* what() const noexcept override;
  virtual MVN::String Message() const { return message_; }
  HRESULT Code() const { return code_; }

  // The text of any result code: the system's text for system codes, the host program's for
  // the library's own; empty when there is none.
  static MVN::String CodeText(HRESULT code);
  static MVN::String MakerCodeText(HRESULT code);

 private:
  HRESULT code_;
  MVN::String message_;
};
