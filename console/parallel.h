// Work shared out over the processors, for a read worth splitting (a
// CALLOUT.NET of many megabytes). Implemented once per platform, beside the
// console (console-posix.cc, console-win32.cc).
#pragma once

#include <cstddef>

// The processors this process may run on (its affinity where the system
// tells it); at least 1.
int platform_processor_count();

// Runs task(context, i) for every i below count and returns when all have
// ended: i = 0 on the calling thread, each other on a thread of its own
// whose signals are blocked, so that a hang-up is still taken by the
// caller's thread. A task whose thread cannot be had runs on the calling
// thread after task 0. Tasks must not allocate: a thread's first malloc
// reserves an arena of its own, which an address-space limit may not allow.
using SideTask = void (*)(void* context, std::size_t index);
void platform_run_side_by_side(std::size_t count, SideTask task, void* context);
