#pragma once
// Where the two sides of the line run. The scheduler may put the writing and
// the reading thread on one CPU in one round and on two in the next, which
// moves a pty's rate by half; every measurement here runs its host side on one
// fixed CPU and its phone side on another, the same two each time, so the
// figures compare the code and not where the threads happened to land.

namespace bench {

enum class Side { Host, Phone };

// Binds the calling thread to the CPU of its side; does nothing when fewer
// than two CPUs are allowed.
void RunOn(Side side);

} // namespace bench
