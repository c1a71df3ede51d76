/*
 * Stores one replaceable callback each for message boxes and log lines, under a mutex held only
 * while a callback is stored or copied.
 */
#include "desk/shared/ui_hooks.h"

#include <cstdio>
#include <mutex>

namespace deskui {

namespace {
std::mutex hookMutex;
MessageBoxHook messageBoxHook;
LogLineHook logLineHook;
}  // namespace

void setMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex);
    messageBoxHook = std::move(hook);
}

void showMessageBox(const std::string& caption, const std::string& text) {
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        // Copied so that the hook runs unlocked; one that shows another box would otherwise
        // deadlock on this non-recursive mutex.
        hook = messageBoxHook;
    }
    if (hook)
        hook(caption, text);
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

void setLogLineHook(LogLineHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex);
    logLineHook = std::move(hook);
}

void showLogLine(const std::string& line, bool toList) {
    LogLineHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = logLineHook;
    }
    // Without a hook the line is dropped; there is no stderr fallback as for message boxes.
    if (hook) hook(line, toList);
}

}  // namespace deskui
