// The address checker's defaults for every test program (an ASAN_OPTIONS setting overrides
// them). Freed memory stays with the program instead of going back to the system every few
// seconds: the tests allocate and free all the time, and each page handed back and taken again
// cost a fault and a clearing, about a quarter of a GUI test's time. What is checked is the same.
extern "C" const char* __asan_default_options() {
    return "allocator_release_to_os_interval_ms=-1";
}
