// The rule every wait of the library follows while windows keep working.
#pragma once

// True when a wait should end now: an error or exit is pending in the
// context that [context] points to, the console is closing, or a break
// came (the break is used up by the wait).
bool WaitShouldStop(void* context);
