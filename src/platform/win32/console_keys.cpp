// Keys reach the console window's queue from the message pump, between
// statements and in every wait, so there is nothing to poll for.
#include "console/console.h"

void ConsolePollKeys(ConsoleWindow*) {}
