// The Windows program's entry: registers the console window class, makes
// the console and runs the command line.
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <new>
#include <string>

#include "base/errors.h"
#include "base/messages.h"
#include "driver/startup.h"
#include "platform/win32/main_window.h"
#include "platform/win32/win32_platform.h"
#include "winlib/window_library.h"

namespace {

// Installed as the new-handler, so operator new calls it when an allocation fails, and tries again
// if it returns.
void OutOfMemory() { ShowFatalError(kMsgOutOfMemory); }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  win32::OpenTranscript();
  std::set_new_handler(OutOfMemory);
  InitStartupState();

  std::string className = ConsoleClassName(instance);
  RegisterConsoleClass(instance, className.c_str());
  ConsoleWindow* console = CreateConsoleWindow(instance, className.c_str());
  // Stays the exit code when no window could be made, since the command line is then not run.
  int exitCode = 255;
  HWND window = ConsoleHandle(console);
  if (window) {
    ShowWindow(window, SW_SHOWMINIMIZED);
    DragAcceptFiles(window, TRUE);
    win32::SetConsole(console);
    exitCode = RunCommandLine(commandLine ? commandLine : "", console);
    win32::SetConsole(nullptr);
    // Running the command line may already have destroyed the window, so the handle is tested
    // again before each later use.
    if (IsWindow(window)) DragAcceptFiles(window, FALSE);
    ConsoleReleaseMouse(console);
    if (IsWindow(window)) DestroyWindow(window);
  }
  DestroyConsoleWindow(console);
  // Windows refuses to unregister a class that still has a window, so this follows the destruction
  // above.
  UnregisterClassA(className.c_str(), instance);
  UnregisterScriptClass();
  return exitCode;
}
