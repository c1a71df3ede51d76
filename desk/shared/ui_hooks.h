// What the shared helpers show on screen goes through these hooks, so the helpers run in
// programs and tests without windows. Each program installs its GUI forms at start.
#pragma once
#include <functional>
#include <string>

namespace deskui {

// A message box with an OK button ("Error" caption for failures).
using MessageBoxHook = std::function<void(const std::string& caption, const std::string& text)>;
void setMessageBoxHook(MessageBoxHook hook);
void showMessageBox(const std::string& caption, const std::string& text);

// Where a log line goes on screen: the status bar field and the message window list. Called
// on whatever thread logs; the installed form hands the work to the GUI thread.
using LogLineHook = std::function<void(const std::string& line, bool toList)>;
void setLogLineHook(LogLineHook hook);
void showLogLine(const std::string& line, bool toList);

}  // namespace deskui
