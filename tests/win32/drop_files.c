/* Drops files on a window of another process, as the shell does after a
 * drag: a DROPFILES block in the target's memory and WM_DROPFILES posted
 * with it. (An HDROP made in this process means nothing over there.)
 *
 *   drop_files.exe HWND NAME...    0 once the message is posted */
#include <shlobj.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: drop_files HWND NAME...\n");
    return 2;
  }
  HWND window = (HWND)(UINT_PTR)strtoul(argv[1], NULL, 0);
  /* The header, then each name with its zero byte, then one more zero. */
  size_t size = sizeof(DROPFILES) + 1;
  for (int i = 2; i < argc; i++) size += strlen(argv[i]) + 1;
  char* block = (char*)calloc(1, size);
  DROPFILES* header = (DROPFILES*)block;
  header->pFiles = sizeof(DROPFILES);
  header->fWide = FALSE;
  char* p = block + sizeof(DROPFILES);
  for (int i = 2; i < argc; i++) {
    strcpy(p, argv[i]);
    p += strlen(argv[i]) + 1;
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return 1;
  void* remote = VirtualAllocEx(process, NULL, size, MEM_COMMIT | MEM_RESERVE,
                                PAGE_READWRITE);
  int ok = remote && WriteProcessMemory(process, remote, block, size, NULL) &&
           PostMessageA(window, WM_DROPFILES, (WPARAM)remote, 0);
  CloseHandle(process);
  free(block);
  return ok ? 0 : 1;
}
