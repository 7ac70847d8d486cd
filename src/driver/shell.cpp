// The interactive shell. Commands cannot be run yet: the shell shows its
// banner and ends.
#include "driver/shell.h"

#include "driver/startup.h"

int RunShell(Context* context) {
  PrintBanner(context);
  return 0;
}
