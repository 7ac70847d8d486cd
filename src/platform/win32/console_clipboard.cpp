// Copying the console's selection to the clipboard and pasting from it.
#include "platform/win32/console_clipboard.h"

#include <cstring>
#include <string>

#include "platform/win32/main_window.h"

void CopySelection(ConsoleWindow* console) {
  if (!console->buffer.Selection().active) return;
  std::string text = console->buffer.SelectionText();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!block) return;
  char* data = static_cast<char*>(GlobalLock(block));
  if (!data) {
    GlobalFree(block);
    return;
  }
  memcpy(data, text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  bool taken = false;
  if (OpenClipboard(console->window)) {
    EmptyClipboard();
    taken = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
  }
  // Once taken, the block belongs to the clipboard.
  if (!taken) GlobalFree(block);
}

void PasteClipboard(ConsoleWindow* console) {
  if (!OpenClipboard(console->window)) return;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* text = static_cast<const char*>(GlobalLock(data))) {
      // Up to the zero byte, and never past the block.
      SIZE_T size = GlobalSize(data);
      for (SIZE_T i = 0; i + 1 < size && text[i]; i++)
        console->keys.PushKey(static_cast<unsigned char>(text[i]));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
}
