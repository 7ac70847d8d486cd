// What the Windows entry and the console window tell the platform layer:
// the automation transcript and the console that receives output.
#pragma once

#include <cstddef>

struct ConsoleWindow;

namespace win32 {

// Opens the transcript named by TAVRO_TRANSCRIPT, if that is set. Called
// once at the start, before anything can change the current directory.
void OpenTranscript();

// True when TAVRO_TRANSCRIPT is set: message boxes become transcript lines.
bool TranscriptActive();

// Appends bytes to the transcript; nothing when it is off or unwritable.
void TranscriptAppend(const char* text, size_t length);

// The console that receives console output and owns error boxes, or null.
void SetConsole(ConsoleWindow* console);

}  // namespace win32
