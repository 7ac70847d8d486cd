/* Reads and sets the clipboard's text from outside the program under test.
 *
 *   clipboard_probe.exe get        the CF_TEXT bytes in hex, or "none"
 *   clipboard_probe.exe set HEX    puts the bytes of HEX on it as CF_TEXT
 *
 * Hex keeps line breaks and every byte exact through the shell. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static int Get(void) {
  if (!OpenClipboard(NULL)) return 1;
  HANDLE data = GetClipboardData(CF_TEXT);
  const unsigned char* text =
      data ? (const unsigned char*)GlobalLock(data) : NULL;
  if (!text) {
    printf("none\n");
  } else {
    SIZE_T size = GlobalSize(data);
    for (SIZE_T i = 0; i < size && text[i]; i++) printf("%02x", text[i]);
    printf("\n");
    GlobalUnlock(data);
  }
  CloseClipboard();
  return 0;
}

static int Set(const char* hex) {
  size_t length = strlen(hex) / 2;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
  if (!block) return 1;
  char* text = (char*)GlobalLock(block);
  for (size_t i = 0; i < length; i++) {
    char pair[3] = {hex[2 * i], hex[2 * i + 1], 0};
    text[i] = (char)strtoul(pair, NULL, 16);
  }
  text[length] = 0;
  GlobalUnlock(block);
  if (!OpenClipboard(NULL)) {
    GlobalFree(block);
    return 1;
  }
  EmptyClipboard();
  int ok = SetClipboardData(CF_TEXT, block) != NULL;
  CloseClipboard();
  if (!ok) GlobalFree(block);
  return ok ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc >= 2 && strcmp(argv[1], "get") == 0) return Get();
  if (argc >= 3 && strcmp(argv[1], "set") == 0) return Set(argv[2]);
  fprintf(stderr, "usage: clipboard_probe get | set HEX\n");
  return 2;
}
