// The automation transcript: with TAVRO_TRANSCRIPT naming a file, console
// text and message-box texts are appended to it, and no box is shown, so
// unattended runs can be checked and never wait for a click.
#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace {

bool g_active = false;
HANDLE g_file = INVALID_HANDLE_VALUE;

}  // namespace

namespace win32 {

void OpenTranscript() {
  DWORD size = GetEnvironmentVariableA("TAVRO_TRANSCRIPT", nullptr, 0);
  if (size <= 1) return;
  char* name = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, size));
  if (!name) return;
  DWORD length = GetEnvironmentVariableA("TAVRO_TRANSCRIPT", name, size);
  if (length > 0 && length < size) {
    g_active = true;
    // Appending only: every write lands at the end, even when programs
    // started by a script write to the same transcript.
    g_file =
        CreateFileA(name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  HeapFree(GetProcessHeap(), 0, name);
}

bool TranscriptActive() { return g_active; }

// Unbuffered, so the transcript is complete however the process ends.
void TranscriptAppend(const char* text, size_t length) {
  if (g_file == INVALID_HANDLE_VALUE) return;
  while (length > 0) {
    DWORD written = 0;
    DWORD chunk = length > 0x10000000 ? 0x10000000 : static_cast<DWORD>(length);
    if (!WriteFile(g_file, text, chunk, &written, nullptr) || written == 0)
      return;
    text += written;
    length -= written;
  }
}

}  // namespace win32
