// Where library code (layout readers, platform services) reports a failure. Each program
// installs its own message log as the sink at start; without one, messages go to stderr.
#pragma once
#include <functional>
#include <string>

namespace plat {

using LogSink = std::function<void(const std::string& text)>;
void setLogSink(LogSink sink);
void logMessage(const std::string& text);

}  // namespace plat
