// Runs a script file as the Windows program does, with a few Win32 calls
// of its own registered as script functions, so that tests of the window
// library can look at windows and classes from inside the process (other
// processes are not given a class's icon or brush, nor may they replace a
// window's procedure):
//   ProbePost(w, msg, wp, lp)    PostMessageA
//   ProbeSend(w, msg, wp, lp)    SendMessageA's result
//   ProbeSetTimer(w, id, ms)     SetTimer
//   ProbeLoadIcon()              the system's application icon
//   ProbeClassName(w)            the class name of a window
//   ProbeClassInfo(name)         {icon, background, style} of a class of
//                                the program, or 0 when there is none
//   ProbeWindowText(w)           the text of a window
//   ProbeForeignSubclass(w)      puts a procedure of its own on top
//   ProbeCreateWindow(class, parent)  a visible window the script did not
//                                make (a child when parent is not 0)
// With PROBE_STACK_REPORT naming a file, the main thread's stack is marked
// before the run and the file gets "margin N" after it: the bytes at the
// bottom of the reservation the run never touched.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/program_context.h"
#include "driver/startup.h"
#include "engine/library_records.h"
#include "engine/program_run.h"
#include "engine/program_source.h"
#include "library/vek_library.h"
#include "platform/win32/main_window.h"
#include "platform/win32/win32_platform.h"
#include "winlib/window_library.h"

namespace {

HWND HandleArgument(Context* vekcontext, uint32_t k, bool* ok) {
  int32_t value = 0;
  *ok = NumericArgument(vekcontext, k, &value);
  return reinterpret_cast<HWND>(static_cast<intptr_t>(value));
}

bool Words(Context* vekcontext, uint32_t first, uint32_t count,
           int32_t* words) {
  for (uint32_t k = 0; k < count; ++k) {
    if (!NumericArgument(vekcontext, first + k, &words[k])) return false;
  }
  return true;
}

void Probe_Post(Context* vekcontext) {
  bool ok = false;
  HWND window = HandleArgument(vekcontext, 0, &ok);
  int32_t w[3];
  if (!ok || !Words(vekcontext, 1, 3, w)) return;
  VekReturnLong(vekcontext, PostMessageA(window, w[0], w[1], w[2]));
}

void Probe_Send(Context* vekcontext) {
  bool ok = false;
  HWND window = HandleArgument(vekcontext, 0, &ok);
  int32_t w[3];
  if (!ok || !Words(vekcontext, 1, 3, w)) return;
  VekReturnLong(vekcontext,
                static_cast<int32_t>(SendMessageA(window, w[0], w[1], w[2])));
}

void Probe_SetTimer(Context* vekcontext) {
  bool ok = false;
  HWND window = HandleArgument(vekcontext, 0, &ok);
  int32_t w[2];
  if (!ok || !Words(vekcontext, 1, 2, w)) return;
  VekReturnLong(vekcontext,
                static_cast<int32_t>(SetTimer(window, w[0], w[1], nullptr)));
}

void Probe_LoadIcon(Context* vekcontext) {
  VekReturnLong(vekcontext, static_cast<int32_t>(reinterpret_cast<intptr_t>(
                                LoadIconA(nullptr, IDI_APPLICATION))));
}

void Probe_ClassName(Context* vekcontext) {
  bool ok = false;
  HWND window = HandleArgument(vekcontext, 0, &ok);
  if (!ok) return;
  char name[256] = "";
  GetClassNameA(window, name, sizeof name);
  ReturnNewString(vekcontext, name);
}

void Probe_ClassInfo(Context* vekcontext) {
  Var* name = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!name) return;
  const std::string text(TextOf(name));
  WNDCLASSA info = {};
  if (!GetClassInfoA(GetModuleHandleA(nullptr), text.c_str(), &info)) {
    VekReturnLong(vekcontext, 0);
    return;
  }
  Var* result = VekCreateVar(VekTypeStruct, 0);
  MemberList* members = VekStructMembers(result);
  auto put = [&](const char* member, intptr_t value) {
    VekPutLong(VekStructMember(members, member, true, VekTypeInt, 0),
               static_cast<int32_t>(value));
  };
  put("icon", reinterpret_cast<intptr_t>(info.hIcon));
  put("background", reinterpret_cast<intptr_t>(info.hbrBackground));
  put("style", static_cast<intptr_t>(info.style));
  VekReturnVar(vekcontext, result, VekReturnOwned);
}

void Probe_WindowText(Context* vekcontext) {
  bool ok = false;
  HWND window = HandleArgument(vekcontext, 0, &ok);
  if (!ok) return;
  char text[1024] = "";
  GetWindowTextA(window, text, sizeof text);
  ReturnNewString(vekcontext, text);
}

// One foreign procedure at a time is enough for the tests.
WNDPROC g_replaced = nullptr;

LRESULT CALLBACK ForeignProcedure(HWND window, UINT message, WPARAM wParam,
                                  LPARAM lParam) {
  return CallWindowProcA(g_replaced, window, message, wParam, lParam);
}

void Probe_ForeignSubclass(Context* vekcontext) {
  bool ok = false;
  HWND window = HandleArgument(vekcontext, 0, &ok);
  if (!ok) return;
  g_replaced = reinterpret_cast<WNDPROC>(SetWindowLongA(
      window, GWL_WNDPROC, reinterpret_cast<LONG>(ForeignProcedure)));
  VekReturnLong(vekcontext, g_replaced != nullptr);
}

void Probe_CreateWindow(Context* vekcontext) {
  Var* name = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  bool ok = false;
  HWND parent = name ? HandleArgument(vekcontext, 1, &ok) : nullptr;
  if (!ok) return;
  const std::string text(TextOf(name));
  const DWORD style =
      WS_VISIBLE | WS_BORDER | (parent ? WS_CHILD : WS_OVERLAPPEDWINDOW);
  HWND window =
      CreateWindowExA(0, text.c_str(), "", style, 10, 10, 150, 30, parent,
                      nullptr, GetModuleHandleA(nullptr), nullptr);
  VekReturnLong(vekcontext,
                static_cast<int32_t>(reinterpret_cast<intptr_t>(window)));
}

constexpr uint32_t kStackMark = 0x5AC4E7D1;

char* MainStackBase() {
  MEMORY_BASIC_INFORMATION info;
  char here = 0;
  VirtualQuery(&here, &info, sizeof info);
  return static_cast<char*>(info.AllocationBase);
}

// Marks the free stack from a page below this frame down to the
// reservation's bottom, a page at a time downwards as the stack grows, so
// that Windows' guard page is met in order.
__attribute__((noinline)) void MarkFreeStack() {
  char here = 0;
  uint32_t* top = reinterpret_cast<uint32_t*>(
      (reinterpret_cast<uintptr_t>(&here) - 8192) & ~uintptr_t{3});
  uint32_t* bottom = reinterpret_cast<uint32_t*>(MainStackBase() + 3 * 4096);
  for (volatile uint32_t* p = top; p >= bottom; --p) *p = kStackMark;
}

// Bytes from the reservation's bottom to the lowest word the run changed.
size_t UntouchedStack() {
  const uint32_t* p = reinterpret_cast<uint32_t*>(MainStackBase() + 3 * 4096);
  while (*p == kStackMark) ++p;
  return reinterpret_cast<const char*>(p) - MainStackBase();
}

void ReportStackMargin(const char* file) {
  FILE* out = fopen(file, "w");
  if (!out) return;
  fprintf(out, "margin %lu\n", static_cast<unsigned long>(UntouchedStack()));
  fclose(out);
}

const LibraryFunction kProbeFunctions[] = {
    {"ProbeCreateWindow", Probe_CreateWindow, 2, 2},
    {"ProbePost", Probe_Post, 4, 4},
    {"ProbeSend", Probe_Send, 4, 4},
    {"ProbeSetTimer", Probe_SetTimer, 3, 3},
    {"ProbeLoadIcon", Probe_LoadIcon, 0, 0},
    {"ProbeClassName", Probe_ClassName, 1, 1},
    {"ProbeClassInfo", Probe_ClassInfo, 1, 1},
    {"ProbeWindowText", Probe_WindowText, 1, 1},
    {"ProbeForeignSubclass", Probe_ForeignSubclass, 1, 1},
    {nullptr, nullptr, 0, 0},
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  win32::OpenTranscript();
  InitStartupState();
  const std::string className = ConsoleClassName(instance);
  RegisterConsoleClass(instance, className.c_str());
  ConsoleWindow* console = CreateConsoleWindow(instance, className.c_str());
  HWND window = ConsoleHandle(console);
  if (!window) return 1;
  ShowWindow(window, SW_SHOWMINIMIZED);
  win32::SetConsole(console);
  Context* top = NewProgramContext(console);
  VekAddLibrary(top, kProbeFunctions, nullptr, nullptr);
  int result = 255;
  const char* stackReport = getenv("PROBE_STACK_REPORT");
  if (stackReport) MarkFreeStack();
  RunCode(top, commandLine, true, kRunDecide, nullptr, &result);
  if (stackReport) ReportStackMargin(stackReport);
  DestroyProgramContext(top);
  win32::SetConsole(nullptr);
  if (IsWindow(window)) DestroyWindow(window);
  DestroyConsoleWindow(console);
  UnregisterClassA(className.c_str(), instance);
  UnregisterScriptClass();
  return result;
}
