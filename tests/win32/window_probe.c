/* Looks at the top-level windows of running programs from the outside.
 *
 *   window_probe.exe list [PID]   one JSON object per window (of PID)
 *   window_probe.exe press HWND   presses OK on a message box
 *   window_probe.exe close HWND   asks a window to close (WM_CLOSE)
 *   window_probe.exe control HWND ID  the screen rectangle of a dialog's
 *                                 control: left top right bottom
 *   window_probe.exe icon EXE NAME  1 when EXE has the icon resource NAME
 *
 * A window's record holds its handle, process, class and title, styles,
 * owner, whether it is minimized and visible, extra word 0 (of the
 * program's console windows), the class style and extra bytes (Wine does
 * not give other processes a class's icon, cursor or brush) and, for
 * dialogs, the text of the message static (control 0xFFFF). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static void PrintJsonString(const char* text) {
  putchar('"');
  for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
    if (*p == '"' || *p == '\\')
      printf("\\%c", *p);
    else if (*p < 0x20 || *p >= 0x7F)
      printf("\\u%04x", *p);
    else
      putchar(*p);
  }
  putchar('"');
}

static DWORD g_filterPid = 0;

static BOOL CALLBACK ListWindow(HWND window, LPARAM unused) {
  (void)unused;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (g_filterPid && pid != g_filterPid) return TRUE;
  char className[256] = "", title[1024] = "", text[4096] = "";
  GetClassNameA(window, className, sizeof className);
  GetWindowTextA(window, title, sizeof title);
  int dialog = strcmp(className, "#32770") == 0;
  if (dialog) GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
  printf("{\"hwnd\": %lu, \"pid\": %lu, \"class\": ", (unsigned long)window,
         (unsigned long)pid);
  PrintJsonString(className);
  printf(", \"title\": ");
  PrintJsonString(title);
  printf(", \"text\": ");
  PrintJsonString(text);
  printf(
      ", \"style\": %lu, \"exstyle\": %lu, \"owner\": %lu, \"iconic\": %d, "
      "\"visible\": %d, \"extra0\": %lu, \"class_style\": %lu, "
      "\"window_extra\": %lu, \"class_extra\": %lu, \"instance\": %lu}\n",
      (unsigned long)GetWindowLongA(window, GWL_STYLE),
      (unsigned long)GetWindowLongA(window, GWL_EXSTYLE),
      (unsigned long)GetWindow(window, GW_OWNER), IsIconic(window) ? 1 : 0,
      IsWindowVisible(window) ? 1 : 0,
      strncmp(className, "Tavro", 5) == 0
          ? (unsigned long)GetWindowLongA(window, 0)
          : 0ul,
      (unsigned long)GetClassLongA(window, GCL_STYLE),
      (unsigned long)GetClassLongA(window, GCL_CBWNDEXTRA),
      (unsigned long)GetClassLongA(window, GCL_CBCLSEXTRA),
      (unsigned long)GetWindowLongA(window, GWL_HINSTANCE));
  return TRUE;
}

int main(int argc, char** argv) {
  if (argc >= 2 && strcmp(argv[1], "list") == 0) {
    if (argc >= 3) g_filterPid = strtoul(argv[2], NULL, 0);
    EnumWindows(ListWindow, 0);
    return 0;
  }
  if (argc >= 3 && strcmp(argv[1], "press") == 0) {
    HWND box = (HWND)(UINT_PTR)strtoul(argv[2], NULL, 0);
    return PostMessageA(box, WM_COMMAND, IDOK, 0) ? 0 : 1;
  }
  if (argc >= 3 && strcmp(argv[1], "close") == 0) {
    HWND window = (HWND)(UINT_PTR)strtoul(argv[2], NULL, 0);
    return PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  if (argc >= 4 && strcmp(argv[1], "control") == 0) {
    HWND dialog = (HWND)(UINT_PTR)strtoul(argv[2], NULL, 0);
    HWND control = GetDlgItem(dialog, (int)strtol(argv[3], NULL, 0));
    RECT r;
    if (!control || !GetWindowRect(control, &r)) return 1;
    printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    return 0;
  }
  if (argc >= 4 && strcmp(argv[1], "icon") == 0) {
    HMODULE module = LoadLibraryExA(argv[2], NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return 1;
    printf("%d\n", FindResourceA(module, argv[3], RT_GROUP_ICON) != NULL);
    FreeLibrary(module);
    return 0;
  }
  fprintf(stderr,
          "usage: window_probe list [PID] | press HWND | close HWND | "
          "control HWND ID | icon EXE NAME\n");
  return 2;
}
