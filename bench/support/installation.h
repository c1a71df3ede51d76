// What the benchmarks set up around the program they measure: temporary folders, a copy of
// the installation as the programs' current folder, requesters answered at once, and the CPU
// time taken by the process or one of its threads, and the best of a few timed runs.
#pragma once
#include <functional>
#include <set>
#include <string>

namespace bench {

// A fresh folder "/tmp/<stem>_XXXXXX"; empty when it cannot be made.
std::string makeTempFolder(const std::string& stem);
// The maximum layout, written once per process into a temporary folder of its own: the path
// of its track-diagram file (empty when it could not be written).
const std::string& maxLayoutFile(const std::string& stem);
// The maximum layout with every table divided by `divisor`, written once per process and divisor
// into a temporary folder of its own; empty when it could not be written.
const std::string& scaledMaxLayoutFile(const std::string& stem, int divisor);
// Removes the folders of every layout scaledMaxLayoutFile wrote.
void removeScaledMaxLayouts();
// Removes the folder that holds `file` (the one maxLayoutFile made).
void removeFolderOf(const std::string& file);

// A copy of `dataFolder` (the shipped data) in a fresh temporary folder; empty on failure.
std::string copyInstallation(const std::string& dataFolder, const std::string& stem);
// Makes `folder` the current and the programs' base folder, as a program started there has it.
void enterInstallation(const std::string& folder);
// Back in "/", and the folder removed (nothing when the name is empty).
void leaveInstallation(const std::string& folder);

// Requesters answered at once: a message box that asks yes or no gets `question`, any other
// message box OK, every other requester `others`. stopAnsweringRequesters removes the hook.
void answerRequesters(int question, int others);
void stopAnsweringRequesters();

// CPU time of the whole process (user and system) in seconds.
double processCpuSeconds();
// The ids of the process's threads.
std::set<int> threadIds();
// CPU time of thread `tid` in seconds; -1 when it cannot be read.
double threadCpuSeconds(int tid);

// The shortest of five runs of `f`, in milliseconds.
double bestOfFive(const std::function<void()>& f);

}  // namespace bench
