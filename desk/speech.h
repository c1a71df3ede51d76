// Speech output: the announcements of the keypad, spoken or beeped by their own thread.
#pragma once
#include <atomic>
#include <cstdint>

int startSpeechThread();
// The announcement request: its fields first, the request last.
extern std::atomic<int32_t> AnsageWert;
extern std::atomic<int8_t> AnsageArt;
extern std::atomic<int8_t> AnsageAnfrage;
