// The Windows program's entry: registers the console window class, makes
// the console and runs the command line.
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <cstdio>
#include <new>

#include "driver/errors.h"
#include "driver/messages.h"
#include "driver/startup.h"
#include "platform/win32/main_window.h"
#include "platform/win32/win32_platform.h"

namespace {

void OutOfMemory() { ShowFatalError(kMsg0003); }

bool RegisterConsoleClass(HINSTANCE instance, const char* className) {
  WNDCLASSA windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWindowProcedure;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = sizeof(LONG);  // the console record
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, "TavroIcon");
  windowClass.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = className;
  return RegisterClassA(&windowClass) != 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  win32::OpenTranscript();
  std::set_new_handler(OutOfMemory);
  InitStartupState();

  // One class per instance, so two running programs never share one.
  char className[32];
  snprintf(className, sizeof className, "Tavro%08lX",
           static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(instance)));
  RegisterConsoleClass(instance, className);

  ConsoleWindow* console = CreateConsoleWindow(instance, className);
  int exitCode = 255;
  HWND window = ConsoleHandle(console);
  if (window) {
    ShowWindow(window, SW_SHOWMINIMIZED);
    DragAcceptFiles(window, TRUE);
    win32::SetConsole(console);
    exitCode = RunCommandLine(commandLine ? commandLine : "", console);
    if (IsWindow(window)) DragAcceptFiles(window, FALSE);
    ConsoleReleaseMouse(console);
    if (IsWindow(window)) DestroyWindow(window);
    win32::SetConsole(nullptr);
  }
  DestroyConsoleWindow(console);
  UnregisterClassA(className, instance);
  return exitCode;
}
