/*
 * Turns text into samples with espeak-ng, wraps them in a WAV file and plays that through the
 * sound layer. The engine is set up on first use and one mutex covers setup and rendering, but not
 * playback. Samples travel from the engine's callback into the caller's vector, whose address goes
 * along with the request.
 */
#include "platform/speech.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/clock.h"
#include "platform/sound.h"

namespace plat {

namespace {

std::mutex engineLock;  // espeak-ng keeps one engine per process
int engineRate = 0;     // > 0 once initialised with the German voice, -1 when that failed

int collect(short* wav, int count, espeak_EVENT* events) {
    // The engine delivers the sound in chunks, so each one is appended; a call without samples
    // marks the end. Returning 0 tells it to go on.
    if (wav && count > 0 && events && events->user_data) {
        auto* out = static_cast<std::vector<int16_t>*>(events->user_data);
        out->insert(out->end(), wav, wav + count);
    }
    return 0;
}

// Needs engineLock.
bool engineReady() {
    if (engineRate == 0) {
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (rate <= 0) {
            // A failure is remembered, so later calls return false without trying the setup again.
            engineRate = -1;
            return false;
        }
        espeak_SetSynthCallback(collect);
        engineRate = espeak_SetVoiceByName("de") == EE_OK ? rate : -1;
    }
    return engineRate > 0;
}

void putLe(std::string& out, uint32_t v, int bytes) {
    // The lowest byte goes first whatever the machine's own order: 22050 (0x5622) in four bytes is
    // 22 56 00 00.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool speechAvailable() {
    std::lock_guard<std::mutex> lock(engineLock);
    return engineReady();
}

bool speechRender(const std::string& text, int volume, std::vector<int16_t>& samples, int& sampleRate) {
    std::lock_guard<std::mutex> lock(engineLock);
    samples.clear();
    if (!engineReady()) return false;
    espeak_SetParameter(espeakVOLUME, std::clamp(volume, 0, 100), 0);
    if (espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                     &samples) != EE_OK)
        return false;
    espeak_Synchronize();
    sampleRate = engineRate;
    return true;
}

std::string speechCommandText(const std::string& command) {
    const std::string head = "Speak('";
    // The length check keeps the two ends from sharing a quote: "Speak(')" has 8 characters and
    // matches both, but 8 - 7 - 2 would wrap around. "Speak('Hallo')" has 14 and yields the 5 in
    // between.
    if (command.size() >= head.size() + 2 && command.compare(0, head.size(), head) == 0 &&
        command.compare(command.size() - 2, 2, "')") == 0)
        return command.substr(head.size(), command.size() - head.size() - 2);
    return command;
}

bool speak(const std::string& command, int volume) {
    std::vector<int16_t> samples;
    int rate = 0;
    if (!speechRender(speechCommandText(command), volume, samples, rate) || samples.empty()) return false;
    // Played as a WAV file: the sound layer's one road to the audio device.
    std::string wav = "RIFF";
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    // The RIFF size leaves out its own first 8 bytes, so 36 header bytes remain before the
    // samples: 44100 data bytes give 44136.
    putLe(wav, 36 + data, 4);
    wav += "WAVEfmt ";
    putLe(wav, 16, 4);
    putLe(wav, 1, 2);
    putLe(wav, 1, 2);
    putLe(wav, static_cast<uint32_t>(rate), 4);
    putLe(wav, static_cast<uint32_t>(rate * 2), 4);
    putLe(wav, 2, 2);
    putLe(wav, 16, 2);
    wav += "data";
    putLe(wav, data, 4);
    for (int16_t s : samples) putLe(wav, static_cast<uint16_t>(s), 2);
    char name[] = "/tmp/rxv_speech_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return false;
    std::FILE* f = fdopen(fd, "wb");
    if (!f) return false;
    std::fwrite(wav.data(), 1, wav.size(), f);
    std::fclose(f);
    const bool played = playWav(name);
    // playWav returns while the sound still plays, so this waits for its length plus a margin
    // before the file is removed: 33075 samples at 22050 Hz wait 1500 + 100 ms.
    if (played) sleepMs(static_cast<int>(samples.size() * 1000 / static_cast<size_t>(rate)) + 100);
    std::remove(name);
    return played;
}

}  // namespace plat
