#pragma once

#include <cstdint>

namespace zelplatform {

// A child started as the leader of a process group of its own can be
// stopped with everything it started in turn, such as the contained copies
// a decoder makes of itself, which would otherwise outlive it.

// Makes the calling process the leader of a new process group. For a child
// between fork and exec.
bool leadNewProcessGroup();

// Kills, at once, every process of the group that `leader` leads. Call it
// only while the leader is not yet waited for, so that its number cannot
// have passed to another process.
bool killProcessGroup(std::int64_t leader);

}  // namespace zelplatform
