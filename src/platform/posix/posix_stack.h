// The interpreter thread's stack bounds on the host.
#pragma once

namespace posix {

// Records the calling thread's stack bounds for StackRemaining.
void RecordStackBounds();

}  // namespace posix
