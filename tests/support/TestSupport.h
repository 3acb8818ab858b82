#pragma once
// Shared support of the test programs: captured message boxes, the guard that dismisses
// stray modal dialogs, and the recordings folder.
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "foundation/String.h"

namespace TestSupport {

struct MessageBoxRecord {
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT flags;
};

// Message boxes shown through MVN::ShowMessageBox in the current test since the last call,
// in order; the answer given to each is IDOK (IDYES for yes/no boxes). Clears the record. The
// record starts empty in every test, and a test that ends with boxes it has not taken fails:
// every box a test raises must be one it expects.
std::vector<MessageBoxRecord> TakeMessageBoxes();

// Dialogs that were not expected (a MessageBoxW or modal dialog shown past the seam) and were
// dismissed by the guard, as "caption: text". A test program fails at exit when any were left
// untaken. Clears the record.
std::vector<std::wstring> TakeStrayDialogs();

// While one of these lives, the guard leaves dialogs alone (for tests that drive a modal
// dialog themselves).
class AllowDialogs {
 public:
  AllowDialogs();
  ~AllowDialogs();
  AllowDialogs(const AllowDialogs&) = delete;
  AllowDialogs& operator=(const AllowDialogs&) = delete;
};

// The folder of recordings as a Windows path, or empty when it is absent.
std::wstring RecordingsFolder();
// A file in it ("abp\\xform.hea"); empty when the folder is absent.
std::wstring RecordingPath(const std::wstring& relative);

// The folder of this test program (where the binaries of the build lie).
std::wstring ProgramFolder();

}  // namespace TestSupport

namespace MVN {
// Failure messages show a String as its text.
void PrintTo(const String& text, std::ostream* out);
}  // namespace MVN

// Skips the current test with a clear message when the recordings folder is absent.
#define SKIP_WITHOUT_RECORDINGS()                                                        \
  do {                                                                                    \
    if (::TestSupport::RecordingsFolder().empty())                                       \
      GTEST_SKIP() << "recordings folder ../shared/data is absent; test skipped";        \
  } while (0)
