/*
 * Turns announcement requests, left in shared atomics, into German speech commands or a short
 * beep. A background thread polls: each pass takes a pending request, decides between beep and
 * speech, builds the sentence from the request fields and the keypad's current state, and hands it
 * to a replaceable output function. There is no queue, so a request that overwrites one not yet
 * taken replaces it. A mutex guards the free text, and another guards starting and stopping the
 * thread.
 */
#include "desk/locos/speech.h"

#include <mutex>
#include <thread>

#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/locos/keypad.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/sound.h"
#include "platform/speech.h"

// Its meaning depends on the kind: a gadget number for kinds 1 and 4, the loco's value with speed
// and direction for kind 2.
std::atomic<int32_t> AnsageWert{0};
std::atomic<int8_t> AnsageArt{0};
// Only the value 1 counts as a request. Each field is atomic by itself but the group is not, so
// this one has to be written after the others.
std::atomic<int8_t> AnsageAnfrage{0};
std::atomic<int8_t> AnsageZustand{0};
// The number spoken for functions, turnouts, signals and push buttons; kind 17 uses it as the
// direction instead, nonzero meaning reverse.
std::atomic<int16_t> AnsageObjekt{0};
std::atomic<int8_t> AnsagePipsModus{0};
std::atomic<int8_t> AnsageTonAus{0};
std::atomic<int8_t> SprachausgabeAktiv{0};

// The speech thread calls these two functions without a lock, so replace them only while it is not
// running.
std::function<void(int hz, int ms)> speechBeepOutput = [](int hz, int ms) {
    plat::beep(hz, ms);
    plat::sleepMs(ms);  // a beep holds the thread for its length
};
std::function<void(const std::string& command, int volume)> speechVoiceOutput =
    [](const std::string& command, int volume) { plat::speak(command, volume); };

namespace {

// Guards ansageTextWert only. letzterSatz has no lock because just the pass touches it, so two
// passes must not run at the same time.
std::mutex textLock;
std::string ansageTextWert;
std::string letzterSatz;  // the sentence built last; kind 1 repeats it when no case applies

std::string speakCommand(const std::string& sentence) {
    return "Speak('" + sentence + "')";
}

std::string onOff(int z) {
    return z != 0 ? " , ein" : " , aus";
}

// The first and last number of range n.
std::string rangeText(int n) {
    // Ranges count from 1 in tens: n = 3 gives 21 to 30.
    return std::to_string(n * 10 - 9) + " bis " + std::to_string(n * 10);
}

bool toolbarDown(int item) {
    return plat::toolBarButtonState(kToolbar, item);
}

// Kind 1: by the keypad's mode. Empty when no case applies.
std::string modeSentence(int z) {
    switch (TastaturModus) {
        case 1: {
            const int gadget = AnsageWert;
            if (!plat::gadgetExists(gadget)) return {};
            // Only states 1 and 4 have a wording; another state leaves the head empty, and the
            // caller then falls back to the last sentence.
            const std::string head = z == 1   ? "Aktiviert wird Regler Nummer "
                                     : z == 4 ? "Aktiv ist Regler Nummer "
                                              : "";
            if (head.empty()) return {};
            return head + std::to_string(TastaturRegler.load()) + ",, " + plat::gadgetText(gadget);
        }
        case 2:
            return TastaturFunktionsbereich == 2 ? "Aktiv ist Funktionbereich 9 bis 16"
                                                 : "Aktiv ist Funktionbereich 1 bis 8";
        case 3:
            return "Aktiv ist Weichenbereich " + rangeText(TastaturWeichenbereich);
        case 4:
            return "Aktiv ist Signalbereich " + rangeText(TastaturSignalbereich);
        case 5:
            return "Aktiv ist Tasterbereich " + rangeText(TastaturTasterbereich);
        default:
            return {};
    }
}

// The spoken command of a kind; empty for nothing to speak.
std::string sentenceOf(int art) {
    // Request fields and keypad state are read when the sentence is built, not when the request
    // was made, so a change in between is what gets spoken.
    const int z = AnsageZustand;
    const int n = AnsageObjekt;
    const std::string nr = std::to_string(n);
    switch (art) {
        case 0:
            return speakCommand("Lautstärke, " + std::to_string(AnsageLautstaerke));
        case 1: {
            if (AnsageTonAus) return {};
            const std::string s = modeSentence(z);
            // letzterSatz already holds the complete command, so it is not wrapped again. Before
            // anything has been spoken it is empty and the pass stays silent.
            return s.empty() ? letzterSatz : speakCommand(s);
        }
        case 2: {
            const int wert = AnsageWert;
            // From 2048 up the direction is reverse, and the low nine bits are the speed step:
            // 2148 is spoken as reverse, step 2148 & 511 = 100.
            return std::string(wert < 2048 ? "Speak('Forwärts,   ,  , Fahrstufe "
                                           : "Speak('Rückwärts,  ,  , Fahrstufe ") +
                   std::to_string(wert & 511) +
                   (toolbarDown(kKnopfZentrale) ? "  . Z.E. ist ein" : "  . Z.E. ist aus") + "')";
        }
        case 3:
            return AnsageTonAus ? "Speak('Sound, aus')" : "Speak('Sound, ein')";
        case 4: {
            const int gadget = AnsageWert;
            // A negative state means no selected item; the item text is then left empty instead of
            // being asked for.
            const int item = plat::gadgetState(gadget);
            return "Speak('Ausgewählt, " + (item >= 0 ? plat::gadgetItemText(gadget, item) : std::string()) +
                   "')";
        }
        case 5:
            return speakCommand(toolbarDown(kKnopfFahrplan) ? "Fahrplan, ein" : "Fahrplan, aus");
        case 6:
            return speakCommand(z != 0 ? "Z.E. ein" : "Z.E. aus");
        case 7: {
            // Copy and clear happen under one lock, so a text set by another thread meanwhile is
            // not wiped unspoken.
            std::lock_guard<std::mutex> lock(textLock);
            const std::string t = ansageTextWert;
            ansageTextWert.clear();
            return speakCommand(t);
        }
        case 8:
            return speakCommand("Lokbereich 1 bis 10");
        case 9:
            return speakCommand(TastaturFunktionsbereich == 2 ? "Funktionbereich 9 bis 16"
                                                              : "Funktionbereich 1 bis 8");
        case 10:
            return speakCommand("Weichenbereich " + rangeText(TastaturWeichenbereich));
        case 11:
            return speakCommand("Signalbereich " + rangeText(TastaturSignalbereich));
        case 12:
            return speakCommand("Tasterbereich " + rangeText(TastaturTasterbereich));
        case 14:
            return "Speak('Nothalt')";
        case 15:
            return speakCommand("Horn " + onOff(z));
        case 16:
            return speakCommand("Licht " + onOff(z));
        case 17:
            return speakCommand(std::string("Fahrtrichtung, ") + (n != 0 ? " , rückwärts" : " , vorwärts"));
        case 19:
            return speakCommand("Funktion " + nr + (z != 0 ? " , aus" : " , ein"));
        case 20:
            return speakCommand("Weiche, " + nr + (z != 0 ? " , gerade" : " , ab"));
        case 21: {
            static const char* const bild[3] = {" HP0", " HP1", " HP2"};
            // The range check protects the table index; with another state only the signal's
            // number is spoken.
            return speakCommand("Signal, " + nr + (z >= 0 && z <= 2 ? bild[z] : ""));
        }
        case 22:
            return speakCommand("Taster " + nr + onOff(z));
        case 23:
            return speakCommand(AnsagePipsModus ? "Pips an " : "Sprache an ");
        case 24:
            return speakCommand(std::string("Lokmenü ") + (z != 0 ? " , auf" : " , zu"));
        case 25:
            return speakCommand(std::string("Shift Taste ") + (TastaturShift ? " , an" : " , aus"));
        case 26: {
            // The number comes from the request, so it is checked before it indexes the table;
            // outside the capacity block 0 is spoken.
            const int block = turnoutInCapacity(n) ? WeicheTabelle[static_cast<size_t>(n)].block : 0;
            return speakCommand("Weiche, " + nr + ", nicht schaltbar da Block  " + std::to_string(block) +
                                "  belegt ist. Bäck-Taste . ");
        }
        case 27:
            return speakCommand("Weiche, " + nr + ", ist nicht vorhanden . ");
        case 28:
            return speakCommand("Signal, " + nr + ", ist nicht vorhanden . ");
        case 29:
            return speakCommand("Taster, " + nr + ", ist nicht vorhanden . ");
        default:  // 13, 18 and anything else: nothing
            return {};
    }
}

std::atomic<bool> threadStop{false};
std::mutex threadLock;

// The thread ends with the program: its owner stops and joins it at exit.
struct SpeechThread {
    // Destroying a std::thread that is still joinable ends the program with std::terminate, hence
    // the stop in the destructor. The object stands below threadStop and threadLock so that it is
    // destroyed before them.
    std::thread t;
    ~SpeechThread() { stopSpeechThread(); }
} speechThread;

}  // namespace

void setAnsageText(const std::string& text) {
    std::lock_guard<std::mutex> lock(textLock);
    ansageTextWert = text;
}

std::string ansageText() {
    std::lock_guard<std::mutex> lock(textLock);
    return ansageTextWert;
}

int SprachausgabeSchrittPr() {
    if (AnsageAnfrage != 1) return 0;
    // Cleared before the fields are read and the output runs, so a request raised during a long
    // announcement survives for the next pass.
    AnsageAnfrage = 0;
    const int art = AnsageArt;
    // These kinds are spoken even in beep mode. Kind 23 announces the switch to that mode, so it
    // would otherwise be reduced to a beep itself.
    const bool gesprochen = art == 1 || art == 2 || art == 5 || art == 6 || art == 23;
    // The beep path never builds a sentence: a text for kind 7 stays stored, and letzterSatz keeps
    // its old value.
    if (SprachausgabeAktiv == 0 || (AnsagePipsModus && !gesprochen)) {
        speechBeepOutput(4500, 50);
        return 0;
    }
    const std::string satz = sentenceOf(art);
    if (satz.empty()) return 0;
    letzterSatz = satz;
    speechVoiceOutput(satz, AnsageLautstaerke);
    return 0;
}

int startSpeechThread() {
    std::lock_guard<std::mutex> lock(threadLock);
    if (speechThread.t.joinable()) return 0;
    // Reset before the thread is created; after an earlier stop the flag is still true and the new
    // loop would end at once.
    threadStop = false;
    speechThread.t = std::thread([] {
        while (!threadStop) {
            plat::sleepMs(100);
            SprachausgabeSchrittPr();
        }
    });
    return 0;
}

int stopSpeechThread() {
    std::lock_guard<std::mutex> lock(threadLock);
    if (!speechThread.t.joinable()) return 0;
    threadStop = true;
    // Waits for the current sleep and pass to finish. Holding threadLock here is possible because
    // the loop does not take it; afterwards the thread is no longer joinable and can be started
    // again.
    speechThread.t.join();
    return 0;
}
