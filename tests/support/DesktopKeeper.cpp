// Keeps the test display's default desktop in use for a whole test run. Wine closes a desktop
// a second after the last program on it ends, and the next program that draws starts the
// desktop's window process again, which takes that program's standard error with it: a test's
// pipe, which ctest then waits on until the desktop closes again, while other tests keep it in
// use, long after the test has ended. Started once before the tests with harmless streams,
// this program makes the desktop, says so on its standard output and keeps it until killed.
#include <windows.h>

#include <cstdio>

int main() {
  if (!GetDesktopWindow()) return 1;
  std::puts("desktop kept");
  std::fflush(stdout);
  Sleep(INFINITE);
}
