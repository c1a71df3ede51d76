#include "desk/speech.h"

std::atomic<int32_t> AnsageWert{0};
std::atomic<int8_t> AnsageArt{0};
std::atomic<int8_t> AnsageAnfrage{0};

// Stub: starts no speech thread yet.
int startSpeechThread() {
    return 0;
}
