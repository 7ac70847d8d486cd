// The interactive shell started by an empty command line.
#pragma once

struct Context;

// Runs the shell in [context]; answers the exit code 0.
int RunShell(Context* context);
