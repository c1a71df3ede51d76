// Programs of the suite started from the installation folder: one argument, with or
// without waiting, the caller's working folder kept. Never looked up through PATH.
// Safe to call from any thread.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// A started program; 0 means none (start failed).
using ProgramHandle = int64_t;

// Starts `programFile` with `argument` (passed as one argument, not split; an empty
// argument passes none). A relative name is resolved case-insensitively against
// baseFolder(); an absolute path is used as is. With `wait` the call returns when the
// program has ended and stores its exit code in *exitCode (when given).
// Returns 0 when the file is missing, not executable or cannot be started.
ProgramHandle startProgram(const std::string& programFile, const std::string& argument, bool wait,
                           int* exitCode = nullptr);

// True while the program runs. Ended programs are reaped here; their exit code is kept.
bool programRunning(ProgramHandle handle);
// Waits up to timeoutMs (negative: without limit) for the end; true when it has ended.
bool waitProgram(ProgramHandle handle, int timeoutMs);
// Exit code of an ended program (128 + signal number when a signal ended it);
// -1 while it runs or for an unknown handle.
int programExitCode(ProgramHandle handle);
// Forgets the handle; a program still running is left running and reaped in the
// background when it ends.
void releaseProgram(ProgramHandle handle);

}  // namespace plat

namespace plat {
// Raises this process's scheduling priority (high) or sets it back to normal. False when the
// system refuses (raising needs the right to do so); the priority then stays as it was.
bool setProcessPriorityHigh(bool high);
}  // namespace plat
