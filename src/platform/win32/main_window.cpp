// The console window: creation, the window procedure, and the Win32 calls
// behind the buffer model's view and the portable console operations.
#include "platform/win32/main_window.h"

#include <cstring>

#include "base/run_flags.h"
#include "platform/win32/console_clipboard.h"
#include "platform/win32/console_menu.h"
#include "platform/win32/console_settings.h"
#include "platform/win32/console_wheel.h"
#include "platform/win32/win32_platform.h"

// shellapi.h and windowsx.h need windows.h first.
#include <shellapi.h>
#include <windowsx.h>

namespace {

constexpr DWORD kConsoleStyle = WS_OVERLAPPEDWINDOW | WS_VSCROLL;
constexpr size_t kDropNameBytes = 520;
// The least time between two drawn moves of the scroll bar thumb, and the delay of the timer that
// draws a held-back one.
constexpr DWORD kThumbIntervalMs = 50;

// The first two paints of the process redraw everything.
int g_paintsSeen = 0;

RECT ToRect(const ConsoleRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The fallback is a stock object, which needs no deleting; DestroyConsoleWindow therefore deletes
// only console->font.
HGDIOBJ ConsoleFont(const ConsoleWindow* console) {
  return console->font ? static_cast<HGDIOBJ>(console->font)
                       : GetStockObject(SYSTEM_FIXED_FONT);
}

}  // namespace

bool ConsoleHasFocus(const ConsoleWindow* console) {
  return console->window && GetFocus() == console->window;
}

// Measures on the desktop's device context, because this runs before the console window exists.
// The buffer needs the cell size for the window's default width and height, so the font must be
// loaded before this call.
void MeasureCells(ConsoleWindow* console) {
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  HGDIOBJ old = SelectObject(dc, ConsoleFont(console));
  TEXTMETRICA metrics;
  GetTextMetricsA(dc, &metrics);
  // The font must be out of the context before the context is released.
  SelectObject(dc, old);
  ReleaseDC(desktop, dc);
  // The height is split in two: a font 16 high with internal leading 3 gives a height of 13 and a
  // leading of 3.
  console->buffer.SetCellMetrics(metrics.tmAveCharWidth,
                                 metrics.tmHeight - metrics.tmInternalLeading,
                                 metrics.tmInternalLeading);
}

namespace {

void PlaceCaret(ConsoleWindow* console) {
  const ConsoleBuffer& b = console->buffer;
  console->MoveCaret(b.CursorLine(), b.CursorColumn());
}

// Lets the buffer draw without knowing Win32: ConsoleBuffer::Paint chooses the runs and cells, and
// this class turns them into GDI calls. It borrows the context, so it must not outlive the
// BeginPaint and EndPaint pair around it.
class WindowPainter final : public ConsolePainter {
 public:
  explicit WindowPainter(HDC dc) : dc_(dc) {}
  void DrawRun(int x, int y, const char* text, int length) override {
    TextOutA(dc_, x, y, text, length);
  }
  // Inverting is its own undo: the same rectangle inverted twice in one paint looks untouched.
  void InvertCells(const ConsoleRect& rect) override {
    RECT r = ToRect(rect);
    InvertRect(dc_, &r);
  }

 private:
  HDC dc_;
};

LRESULT OnCreate(HWND window, LPARAM lParam) {
  CREATESTRUCTA* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
  ConsoleWindow* console = static_cast<ConsoleWindow*>(create->lpCreateParams);
  console->window = window;
  SetWindowLongA(window, 0, reinterpret_cast<LONG>(console));
  AddConsoleMenu(window);
  return 0;
}

void OnSize(ConsoleWindow* console, WPARAM kind, LPARAM lParam) {
  // Minimising is ignored, so the buffer keeps its layout while the window is an icon.
  if (kind != SIZE_RESTORED && kind != SIZE_MAXIMIZED && kind != SIZE_MAXSHOW)
    return;
  RECT outer;
  GetWindowRect(console->window, &outer);
  // The size counts as initial when the outer size equals the one asked for at creation. It is a
  // comparison, not a one-time flag, so resizing back to exactly that size counts again.
  bool initial = outer.right - outer.left == console->initialWidth &&
                 outer.bottom - outer.top == console->initialHeight;
  console->buffer.OnSize(LOWORD(lParam), HIWORD(lParam), initial);
}

void OnMinMaxInfo(ConsoleWindow* console, LPARAM lParam) {
  MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
  RECT outer, client;
  GetWindowRect(console->window, &outer);
  GetClientRect(console->window, &client);
  int width, height;
  // The client rectangle starts at 0,0, so its right and bottom are its width and height. Passing
  // both sizes lets the buffer tell the frame's share from the text area.
  console->buffer.MinimumTrackSize(outer.right - outer.left,
                                   outer.bottom - outer.top, client.right,
                                   client.bottom, &width, &height);
  info->ptMinTrackSize.x = width;
  info->ptMinTrackSize.y = height;
}

void OnPaint(ConsoleWindow* console) {
  // Must come before BeginPaint, which takes the update region as it stands: invalidating here
  // widens this paint to the whole client area.
  if (g_paintsSeen < 2) {
    g_paintsSeen++;
    InvalidateRect(console->window, nullptr, TRUE);
  }
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(console->window, &paint);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = SelectObject(dc, ConsoleFont(console));
  // The saved colour is loaded together with the saved font; without that font the context's
  // default text colour stays.
  if (console->font) SetTextColor(dc, console->textColour);
  WindowPainter painter(dc);
  const RECT& r = paint.rcPaint;
  console->buffer.Paint({r.left, r.top, r.right, r.bottom}, &painter);
  SelectObject(dc, old);
  EndPaint(console->window, &paint);
  // Clears the pending flags only after the drawing is done. While they stay set, InvalidateCells
  // and ScrollLines may skip their work, so omitting this would leave later changes undrawn.
  console->Painted();
  PlaceCaret(console);
}

void HandleKeyDown(ConsoleWindow* console, WPARAM key) {
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  KeyDownAction action = OnKeyDown(&console->keys, static_cast<int>(key), ctrl,
                                   shift, console->buffer.Selection().active);
  // Ctrl+V, Ctrl+C and Ctrl+X also come as the characters 22, 3 and 24:
  // once the clipboard has done the work, the key is not typed as well.
  console->clipboardChar = 0;
  if (action != KeyDownAction::kNone && ctrl && key >= 'A' && key <= 'Z')
    console->clipboardChar = static_cast<uint32_t>(key - 'A' + 1);
  switch (action) {
    case KeyDownAction::kPaste:
      PasteClipboard(console);
      break;
    case KeyDownAction::kCopy:
      CopySelection(console);
      break;
    case KeyDownAction::kCut:
      CopySelection(console);
      console->buffer.RemoveSelection();
      break;
    case KeyDownAction::kNone:
      break;
  }
}

bool HandleChar(ConsoleWindow* console, WPARAM character, LPARAM flags) {
  console->buffer.RemoveSelection();
  if (console->clipboardChar != 0 && character == console->clipboardChar) {
    console->clipboardChar = 0;
    return true;
  }
  return OnChar(&console->keys, static_cast<uint32_t>(character), LOWORD(flags),
                (flags >> 16) & 0xFF, GetKeyState(VK_SHIFT) < 0);
}

// Dropped file names are typed, separated by blanks.
void OnDropFiles(ConsoleWindow* console, WPARAM wParam) {
  HDROP drop = reinterpret_cast<HDROP>(wParam);
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; i++) {
    char name[kDropNameBytes];
    if (DragQueryFileA(drop, i, name, sizeof name) == 0) continue;
    // The blank goes before each name but the first, so two files arrive as "a.txt b.txt" with
    // nothing after the last.
    if (i > 0) console->keys.PushKey(' ');
    for (const char* p = name; *p; p++)
      console->keys.PushKey(static_cast<unsigned char>(*p));
  }
  // Frees the memory Windows allocated for the drop, so [drop] is dead after this.
  DragFinish(drop);
}

}  // namespace

void ConsoleWindow::InvalidateCells(int line, int column, int count,
                                    bool erase) {
  if (wholeRepaintPending) return;  // the paint draws it all anyway
  RECT r = ToRect(buffer.CellRect(line, column, count));
  InvalidateRect(window, &r, erase);
}

// From here until Painted, single-cell invalidations and scrolls are skipped, which keeps heavy
// output cheap.
void ConsoleWindow::InvalidateAll() {
  InvalidateRect(window, nullptr, TRUE);
  wholeRepaintPending = true;
}

// Only the first scroll after a paint moves pixels; a second one before the next paint turns into
// a full repaint, and further ones do nothing. A positive count moves the text up: 3 lines of 16
// pixels shift it by -48.
void ConsoleWindow::ScrollLines(int lines) {
  if (wholeRepaintPending) return;  // the paint draws it all anyway
  if (scrolledSincePaint) {
    InvalidateAll();
    return;
  }
  scrolledSincePaint = true;
  ScrollWindow(window, 0, -lines * buffer.CellHeight(), nullptr, nullptr);
}

void ConsoleWindow::Painted() {
  scrolledSincePaint = false;
  wholeRepaintPending = false;
}

// Changes the range without redrawing; the bar is drawn when the thumb is next set with redraw on.
void ConsoleWindow::SetScrollBarRange(int lastTopLine) {
  SetScrollRange(window, SB_VERT, 0, lastTopLine, FALSE);
}

// Limits thumb drawing to about 20 times a second. The position is stored on every call, but when
// the last drawing is under 50 ms old, a timer is started and DrawPendingThumb shows whichever
// position is newest by then.
void ConsoleWindow::SetScrollBarThumb(int topLine, bool redraw) {
  DWORD now = GetTickCount();
  // The unsigned subtraction stays right when the tick count wraps: now 10 and a last drawing at
  // 0xFFFFFFF0 give 26 ms.
  if (redraw && !thumbPending && now - thumbDrawnAt >= kThumbIntervalMs) {
    SetScrollPos(window, SB_VERT, topLine, TRUE);
    thumbDrawnAt = now;
    return;
  }
  SetScrollPos(window, SB_VERT, topLine, FALSE);
  // A timer already running will draw the position just stored, so a second one is not needed.
  if (!redraw || thumbPending) return;
  if (SetTimer(window, kThumbTimer, kThumbIntervalMs, nullptr)) {
    thumbPending = true;
  } else {
    SetScrollPos(window, SB_VERT, topLine, TRUE);  // no timer: drawn now
    thumbDrawnAt = now;
  }
}

void ConsoleWindow::DrawPendingThumb() {
  // Windows timers repeat until killed; this one is wanted once.
  KillTimer(window, kThumbTimer);
  thumbPending = false;
  thumbDrawnAt = GetTickCount();
  // Sets the position to itself, purely to have it drawn.
  SetScrollPos(window, SB_VERT, GetScrollPos(window, SB_VERT), TRUE);
}

void ConsoleWindow::MoveCaret(int line, int column) {
  if (!ConsoleHasFocus(this)) return;
  ConsoleRect r = buffer.CellRect(line, column, 1);
  SetCaretPos(r.left, r.top);
}

void ConsoleWindow::Restore() {
  ShowWindow(window, SW_RESTORE);
  // Paints at once if anything is invalid, without waiting for the message loop.
  UpdateWindow(window);
}

void ConsoleWindow::Beep() { MessageBeep(0); }

void ConsoleWindow::SetCaption(const char* text) {
  SetWindowTextA(window, text);
}

// Outer size minus client size is what the frame, caption and scroll bar take, and that is added
// to the wanted client size. With an outer width of 660 and a client width of 640, asking for 800
// gives 820. The top left corner stays put.
void ConsoleWindow::ResizeWindow(int clientWidth, int clientHeight) {
  RECT outer, client;
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  MoveWindow(window, outer.left, outer.top,
             outer.right - outer.left - client.right + clientWidth,
             outer.bottom - outer.top - client.bottom + clientHeight, TRUE);
}

void ConsoleWindow::ReleaseMouse() {
  mouse.CaptureEnded();
  if (window && GetCapture() == window) ReleaseCapture();
}

void ConsoleWindow::CaptureMouse() { SetCapture(window); }

void ConsoleWindow::StartDragTimer() {
  SetTimer(window, ConsoleMouse::kDragTimer, ConsoleMouse::kDragIntervalMs,
           nullptr);
}

void ShowConsoleCaret(ConsoleWindow* console) {
  const ConsoleBuffer& b = console->buffer;
  CreateCaret(console->window, nullptr, b.CellWidth(), b.CellHeight());
  PlaceCaret(console);
  ShowCaret(console->window);
}

void HideConsoleCaret(ConsoleWindow* console) {
  HideCaret(console->window);
  DestroyCaret();
}

bool UseFont(ConsoleWindow* console, const LOGFONTA& description,
             COLORREF textColour) {
  if (console->font) DeleteObject(console->font);
  console->font = CreateFontIndirectA(&description);
  if (!console->font) return false;
  console->fontDescription = description;
  console->textColour = textColour;
  return true;
}

void UseBackground(ConsoleWindow* console, COLORREF colour) {
  console->backgroundColour = colour;
  if (console->backgroundBrush) DeleteObject(console->backgroundBrush);
  console->backgroundBrush = CreateSolidBrush(colour);
  HGDIOBJ brush = console->backgroundBrush
                      ? static_cast<HGDIOBJ>(console->backgroundBrush)
                      : GetStockObject(WHITE_BRUSH);
  SetClassLongA(console->window, GCL_HBRBACKGROUND,
                reinterpret_cast<LONG>(brush));
}

// Builds the name from the module's handle: 0x00400000 gives "Tavro00400000".
std::string ConsoleClassName(HINSTANCE instance) {
  char name[32];
  snprintf(name, sizeof name, "Tavro%08lX",
           static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(instance)));
  return name;
}

bool RegisterConsoleClass(HINSTANCE instance, const char* className) {
  WNDCLASSA windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWindowProcedure;
  windowClass.cbClsExtra = 0;
  // Windows zeroes these bytes, which is how MainWindowProcedure recognises a window whose
  // WM_CREATE has not come yet.
  windowClass.cbWndExtra = sizeof(LONG);  // the console record
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, "TavroIcon");
  windowClass.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = className;
  return RegisterClassA(&windowClass) != 0;
}

namespace {

void LoadSavedFont(ConsoleWindow* console) {
  ConsoleFontSetting saved;
  if (ReadFontSetting(&saved))
    UseFont(console, saved.description, saved.textColour);
}

// The background is what the class brush erases to; painting draws only
// text (transparently) over it.
void LoadSavedBackground(ConsoleWindow* console) {
  COLORREF colour;
  if (console->window && ReadColorSetting(&colour))
    UseBackground(console, colour);
}

}  // namespace

// The order matters: the font decides the cell size, the cell size decides the default window
// size, and the background needs the finished window.
ConsoleWindow* CreateConsoleWindow(HINSTANCE instance, const char* className) {
  ConsoleWindow* console = new ConsoleWindow(instance);
  LoadSavedFont(console);
  MeasureCells(console);
  const ConsoleBuffer& b = console->buffer;
  ConsolePositionSetting place;
  if (!ReadPositionSetting(&place)) {
    place.x = CW_USEDEFAULT;
    place.y = CW_USEDEFAULT;
    // Room for all columns plus both side frames and the scroll bar. With 80 columns of 8 pixels,
    // a frame of 4 and a bar of 17, that is 640 + 8 + 17 = 665.
    place.width = b.Columns() * b.CellWidth() +
                  2 * GetSystemMetrics(SM_CXFRAME) +
                  GetSystemMetrics(SM_CXVSCROLL);
    place.height =
        b.Rows() * b.CellHeight() + 2 * GetSystemMetrics(SM_CYFRAME) +
        GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYHSCROLL);
  }
  // Stored before the window is created, so that OnSize has them to compare with from its first
  // message.
  console->initialWidth = place.width;
  console->initialHeight = place.height;
  // The handle is not taken from the result, since OnCreate has already stored it. The console is
  // returned even if creation fails.
  CreateWindowExA(0, className, ConsoleBuffer::kIdleCaption, kConsoleStyle,
                  place.x, place.y, place.width, place.height, nullptr, nullptr,
                  instance, console);
  LoadSavedBackground(console);
  return console;
}

void DestroyConsoleWindow(ConsoleWindow* console) {
  if (console->font) DeleteObject(console->font);
  if (console->backgroundBrush) {
    // A class is reached only through one of its windows; once the window
    // is gone no window of the class is left to paint with the brush.
    if (IsWindow(console->window))
      SetClassLongA(console->window, GCL_HBRBACKGROUND,
                    reinterpret_cast<LONG>(GetStockObject(WHITE_BRUSH)));
    // Deleted only after the class has let go of it, as Windows would otherwise erase with a dead
    // brush.
    DeleteObject(console->backgroundBrush);
  }
  delete console;
}

HWND ConsoleHandle(ConsoleWindow* console) { return console->window; }

void ConsoleReleaseMouse(ConsoleWindow* console) { console->ReleaseMouse(); }

// The portable console operations.

// What the console lays into its buffer also goes to the automation
// transcript, up to a zero byte as the buffer takes it.
bool ConsoleWriteText(ConsoleWindow* console, const char* text, size_t length) {
  // Text the buffer refuses never reaches the transcript. When it is taken, "ab", a zero and "cd"
  // with length 5 append just the 2 bytes "ab".
  if (!console->buffer.WriteText(text, length)) return false;
  if (const void* zero = memchr(text, 0, length))
    length = static_cast<size_t>(static_cast<const char*>(zero) - text);
  win32::TranscriptAppend(text, length);
  return true;
}

void ConsoleShow(ConsoleWindow* console) { console->buffer.Show(); }

void ConsoleGetSize(ConsoleWindow* console, int* columns, int* rows) {
  console->buffer.GetSize(columns, rows);
}

void ConsoleSetSize(ConsoleWindow* console, int columns, int rows) {
  console->buffer.SetSize(columns, rows);
}

void ConsoleSetLineLimit(ConsoleWindow* console, int limit) {
  console->buffer.SetLineLimit(limit);
}

void ConsoleClearPage(ConsoleWindow* console) { console->buffer.ClearPage(); }

void ConsoleGetCursor(ConsoleWindow* console, int* column, int* row) {
  console->buffer.GetCursor(column, row);
}

void ConsoleSetCursor(ConsoleWindow* console, int column, int row) {
  console->buffer.SetCursor(column, row);
}

void ConsoleBeginTitle(ConsoleWindow* console, const char* path) {
  console->buffer.BeginTitle(path);
}

void ConsoleEndTitle(ConsoleWindow* console) { console->buffer.EndTitle(); }

ConsoleStreams* ConsoleStreamsOf(ConsoleWindow* console) {
  // Points into the console itself, so it is valid only until DestroyConsoleWindow; the same holds
  // for the key queue below.
  return &console->streams;
}

KeyQueue* ConsoleKeysOf(ConsoleWindow* console) { return &console->keys; }

bool ConsoleWaitMessage(ConsoleWindow*) {
  MSG message;
  // Blocks until a message comes. Zero means WM_QUIT and -1 an error; both end the wait with
  // false.
  if (GetMessageA(&message, nullptr, 0, 0) <= 0) return false;
  // Turns key presses into WM_CHAR messages; without it HandleChar would get no typed characters.
  TranslateMessage(&message);
  DispatchMessageA(&message);
  return true;
}

LRESULT CALLBACK MainWindowProcedure(HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
  ConsoleWindow* console =
      reinterpret_cast<ConsoleWindow*>(GetWindowLongA(window, 0));
  if (!console) {
    if (message == WM_CREATE) return OnCreate(window, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  switch (message) {
    case WM_SIZE:
      OnSize(console, wParam, lParam);
      break;
    case WM_GETMINMAXINFO:
      OnMinMaxInfo(console, lParam);
      break;
    case WM_SETFOCUS:
      ShowConsoleCaret(console);
      return 0;
    case WM_KILLFOCUS:
      HideConsoleCaret(console);
      return 0;
    case WM_PAINT:
      OnPaint(console);
      return 0;
    case WM_CLOSE:
      RequestClose();  // the window stays; the run stops
      return 0;
    case WM_KEYDOWN:
      HandleKeyDown(console, wParam);
      break;
    case WM_CHAR:
      if (HandleChar(console, wParam, lParam)) return 0;
      break;
    case WM_VSCROLL:
      console->buffer.VerticalScroll(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_HSCROLL:
      console->buffer.HorizontalScroll(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(console, wParam);
      return 0;
    case WM_DROPFILES:
      OnDropFiles(console, wParam);
      return 0;
    case WM_SYSCOMMAND:
      if (OnConsoleCommand(console, wParam)) return 0;
      break;
    case WM_LBUTTONDOWN:
      console->mouse.ButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSEMOVE:
      console->mouse.Move(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      break;
    case WM_LBUTTONUP:
      console->mouse.ButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_TIMER:
      if (wParam == kThumbTimer) {
        console->DrawPendingThumb();
        return 0;
      }
      if (wParam == ConsoleMouse::kDragTimer) console->mouse.RepeatDrag();
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
