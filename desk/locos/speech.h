// Speech output: the announcements of the keypad, spoken or beeped by their own thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// Starts the speech thread (once); it polls for a request every 100 ms until the program ends.
int startSpeechThread();
// Stops it cooperatively and joins it (the program's end; tests that take the requests themselves).
int stopSpeechThread();
// One pass of the thread after its wait: takes a pending request and speaks or beeps it.
int SprachausgabeSchrittPr();

// The announcement request: its fields first, the request last. Life: each request's.
extern std::atomic<int32_t> AnsageWert;
extern std::atomic<int8_t> AnsageArt;
extern std::atomic<int8_t> AnsageAnfrage;
extern std::atomic<int8_t> AnsageZustand;
extern std::atomic<int16_t> AnsageObjekt;
extern std::atomic<int8_t> AnsagePipsModus;
extern std::atomic<int8_t> AnsageTonAus;
// Speaking allowed; the desk never sets it, so every announcement beeps.
extern std::atomic<int8_t> SprachausgabeAktiv;
// Kind 7's text (cleared after speaking).
void setAnsageText(const std::string& text);
std::string ansageText();

// Where beeps and spoken commands go (tests record them); by default the sound and speech layers.
extern std::function<void(int hz, int ms)> speechBeepOutput;
extern std::function<void(const std::string& command, int volume)> speechVoiceOutput;
