// Sound: beeps as a generated tone and WAV files, through the default audio output.
// Where no audio device (or no application object) exists, every call silently does
// nothing. Calls never block for long and are safe from any thread.
#pragma once
#include <string>

namespace plat {

// Probes the default output device; true when sound can be played. Needs a
// QCoreApplication; without one it returns false.
bool soundStart();
bool soundAvailable();

// Plays a sine tone; returns at once (the tone plays in the background).
void beep(int frequencyHz, int durationMs);

// Plays a WAV file once (or looped); false when the file is missing or sound is not
// available. A new WAV replaces the one playing.
bool playWav(const std::string& path, bool loop = false);
void stopWav();
bool wavPlaying();

// Volume 0..100 for WAV playback.
void setWavVolume(int percent);
// The volume set last (100 until one is set).
int wavVolume();

}  // namespace plat
