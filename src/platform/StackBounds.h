// How much machine stack the calling thread has left. The statement executor
// asks before every statement, so that runaway recursion in a script ends
// with an ordinary error instead of a crash.
#pragma once

#include <cstddef>

// Bytes between the current stack position and the lowest usable address
// of the calling thread's stack (0 when the position is already below it).
// The bounds are learnt once per thread; later calls cost a comparison.
size_t RemainingStack();
