// Speech output through espeak-ng with its German voice. Without the library's data or without
// a German voice nothing is spoken and the calls say so; they never fail loudly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// True when a German voice can be loaded.
bool speechAvailable();
// Renders `text` (UTF-8) with the German voice at `volume` 0..100 into mono 16-bit samples.
// False without a voice.
bool speechRender(const std::string& text, int volume, std::vector<int16_t>& samples, int& sampleRate);
// Speaks the text inside a command of the form "Speak('…')" (a bare text is spoken as it is) and
// returns when it has been played. False without a voice or without sound.
bool speak(const std::string& command, int volume);
// The text inside "Speak('…')"; a text without that form unchanged.
std::string speechCommandText(const std::string& command);

}  // namespace plat
