#pragma once

// The C library's allocator, set for a program that holds hundreds of thousands
// of small blocks while ads are in flight and frees them as they are fetched.
// Both do nothing where the C library is not glibc.
namespace allocator {

// Called once at start, before any thread. Small blocks that are freed are
// merged with their free neighbours at once, instead of being kept in lists
// of their own that the next large block asked for merges all together: with
// tens of thousands freed in between, that one request held the window up for
// tens of milliseconds.
void tune();

// Gives the memory that is free back to the system. With a hundred megabytes
// free it takes tens of milliseconds: not for the main thread.
void giveBackFree();

} // namespace allocator
