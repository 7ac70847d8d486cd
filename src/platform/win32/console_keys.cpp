// Keys reach the console window's queue from the message pump, between
// statements and in every wait, so there is nothing to poll for; what a
// read takes is echoed into the window like any other text.
#include "console/console.h"

void ConsolePollKeys(ConsoleWindow*) {}

void ConsoleEcho(ConsoleWindow* console, const char* text, size_t length) {
  ConsoleWriteText(console, text, length);
}
