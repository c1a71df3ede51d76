// Large tables and images in memory: advice to the system on how to back them.
#pragma once
#include <cstddef>

namespace plat {

// Asks the system to back the whole 2 MB pages inside [p, p + bytes) with huge pages where it
// offers them on request. Only the cost of first touching the memory changes (far fewer page
// faults); the contents stay as they are. Call it before the memory is first written.
void preferHugePages(void* p, std::size_t bytes);

}  // namespace plat
