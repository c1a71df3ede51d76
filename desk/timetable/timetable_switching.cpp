#include "desk/timetable/timetable_switching.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "common/geometry.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "common/tooltips.h"
#include "common/views.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/server/server_link.h"
#include "desk/server/server_protocol.h"
#include "desk/timetable/sequence_windows.h"
#include "desk/timetable/timetable_loading.h"
#include "desk/windows/auxiliary_windows.h"
#include "layout/operation_state.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/process.h"
#include "platform/text.h"

std::atomic<int8_t> FahrplanLaeuft{0};
std::atomic<int16_t> AktuelleSequenz{0};
std::atomic<int16_t> AktuelleAktion{0};
std::atomic<int16_t> LetzteProtokollAktion{0};
int32_t LetzteProtokollSequenz = 0;
ProtokollWiederholungDaten ProtokollWiederholungTabelle[6];
int8_t ProtokollWiederholt = 0;
plat::DueTime ProtokollSperrzeit;

namespace {

constexpr int kImageOn = 35;
constexpr int kImageOff = 13;
constexpr int kWindowOpenFlag = 1;  // window 7's entry of FensterOffenTabelle

// Button 7 shows cell `cell` of the toolbar's picture strip.
void timetableButtonImage(int cell) {
    QImage picture = plat::imageCopyRect(kToolbarBild, QRect(cell * 19, 0, 19, 19));
    const QImage mask = plat::imageCopyRect(kToolbarMaske, QRect(cell * 19, 0, 19, 19));
    if (picture.isNull()) return;
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    if (!mask.isNull() && mask.size() == picture.size())
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (mask.pixelColor(x, y) == Qt::white) picture.setPixelColor(x, y, Qt::transparent);
    plat::setToolBarButtonImage(kToolbar, kKnopfFahrplan, picture);
}

std::string fileName(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The value typed in spin 95 becomes the shown sequence (window 7 open).
void takeTypedSequence() {
    if (plat::windowExists(kFahrplanFenster))
        AngezeigteSequenz = static_cast<int16_t>(plat::parseIntPrefix(plat::gadgetText(kStartSequenzFeld)));
}

void priority(bool high) {
    if (!plat::setProcessPriorityHigh(high)) plat::logMessage("Prozesspriorität nicht geändert");
}

// "Fahrplan <file> <what>", or that no timetable is loaded when there is no file to name.
MessageText timetableLine(const std::string& f, int text) {
    return f.empty() ? messageText(181) : messageText(400) + f + messageText(text);
}

void switchOn(const std::string& f, int text, bool logged = true) {
    priority(true);
    if (logged) MeldungEinreihenPr(timetableLine(f, text));
    timetableButtonImage(kImageOn);
}

std::thread autostartThread;
struct AutostartJoin {
    ~AutostartJoin() {
        if (autostartThread.joinable()) autostartThread.join();
    }
} autostartJoin;

// The timetable window's list columns after the first: head text, width, alignment.
struct Column {
    int text, width, align;
};
constexpr Column columns[] = {{408, 40, 2}, {409, 40, 2}, {410, 160, 0}, {411, 96, 0}, {233, 100, 0},
                              {412, 78, 0}, {413, 40, 0}, {414, 44, 0},  {415, 300, 0}};

}  // namespace

int TimerRuecksetzenPr() {
    for (TimerDaten& t : TimerTabelle) {
        t.faelligkeit.clear();
        t.zustand = 0;
        t.sequenz = 0;
    }
    return 0;
}

int FlaggenLoeschenPr() {
    for (int32_t& f : FlaggeTabelle) f = 0;
    return 0;
}

int FahrplanSchaltenPr(int act, int tell) {
    // The server runs the timetable: what it says of its state (tell 0: its message, the log-in's
    // status) is the state, whichever window is open here; only a switch of the desk's own is
    // refused while the settings or the action window is open.
    const bool serverSays = tell == 0;
    if (!serverSays && plat::windowExists(kEinstellungenFenster)) {
        pressToolbarButton(kKnopfFahrplan, false);
        timetableButtonImage(kImageOff);
        MeldungEinreihenPr(messageText(665));
        return 0;
    }
    // The server runs the timetable: without it, switching on would only claim that it runs, and
    // switching off that it stopped. The button keeps what the desk knows, with the word every
    // input without the link gets.
    if (tell && (!ServerVerbunden.load() || serverLinkDown()) && !plat::windowExists(kSequenzAktionFenster)) {
        const bool laeuft = FahrplanLaeuft.load() == 1;
        pressToolbarButton(kKnopfFahrplan, laeuft);
        timetableButtonImage(laeuft ? kImageOn : kImageOff);
        MeldungEinreihenPr(messageText(698) + messageText(400));
        return 0;
    }
    if (!serverSays && plat::windowExists(kSequenzAktionFenster)) {
        pressToolbarButton(kKnopfFahrplan, false);
        MeldungEinreihenPr(messageText(405));
    } else {
        const std::string f = fileName(timetableFileName());
        // The server saying the state the desk has (a log-in's status, an echo) is no event of
        // its own: logged only when the state changes or the user switched.
        const bool lief = FahrplanLaeuft.load() == 1;
        if (act == 1) {
            if (toolbarButtonDown(kKnopfFahrplan)) {
                switchOn(f, 401, tell != 0 || !lief);
                // The server restating that its timetable runs leaves the running timetable's
                // timers and flags (waits on them) as they are.
                if (!serverSays || !lief) {
                    LetzteProtokollAktion = 0;
                    takeTypedSequence();
                    TimerRuecksetzenPr();
                    FlaggenLoeschenPr();
                }
                FahrplanLaeuft = 1;
            } else {
                // Every switch-off removes the ramps of automatic runs, also one of a timetable
                // the desk had off. Only the server restating "off" of a timetable that is off
                // (the log-in's status) switches nothing: a brake held through the outage goes on.
                const bool ran = FahrplanLaeuft.exchange(0) == 1;
                const bool switchedOff = tell != 0 || ran;
                priority(false);
                if (plat::windowExists(kUhrFenster)) plat::setWindowTitle(kUhrFenster, languageFileText(660));
                if (switchedOff) MeldungEinreihenPr(timetableLine(f, 402));
                timetableButtonImage(kImageOff);
                if (switchedOff) removeTimetableRamps();
            }
        } else if (FahrplanLaeuft.load() == 1) {
            MeldungEinreihenPr(timetableLine(f, 403));
        } else {
            pressToolbarButton(kKnopfFahrplan, true);
            priority(true);
            for (SequenzDaten& s : SequenzTabelle)
                if (s.naechsteAktion > 0) s.naechsteAktion = 1;
            timetableButtonImage(kImageOn);
            MeldungEinreihenPr(timetableLine(f, 404));
            TimerRuecksetzenPr();
            FlaggenLoeschenPr();
            UnterprogrammListe.clear();
            AktuelleSequenz = 1;
            FahrplanLaeuft = 1;
            LetzteProtokollAktion = 0;
            takeTypedSequence();
        }
    }
    if (tell) ServerZustandMeldenPr(code::Fahrplan, act, FahrplanLaeuft.load(), 0, 0);
    return 0;
}

void requestTimetableSwitch(int act, int tell) {
    if (workerRunning() && !onWorkerThread())
        queueCommand(kCommandTimetableSwitch, act, tell);
    else
        FahrplanSchaltenPr(act, tell);
}

int FahrplanAutostartPr(int ms) {
    plat::sleepMs(ms);
    pressToolbarButton(kKnopfFahrplan, true);
    queueCommand(kCommandTimetableSwitch, 1, 1);
    return 0;
}

void startTimetableAutostart(int ms) {
    if (autostartThread.joinable()) return;
    autostartThread = std::thread(FahrplanAutostartPr, ms);
}

namespace {

// Combo 273: sequences 1..99 with their names, `shown` chosen.
void fillSequenceCombo(const std::vector<std::string>& names, int shown) {
    plat::clearGadgetItems(kSequenzCombo);
    for (int s = 1; s <= 99; ++s) {
        std::string item = plat::zeroPad(s, 2);
        const std::string name = static_cast<size_t>(s) < names.size() ? names[static_cast<size_t>(s)] : "";
        if (!plat::trimBlanks(name).empty()) item += "   " + name;
        plat::addGadgetItem(kSequenzCombo, -1, item);
    }
    plat::setGadgetState(kSequenzCombo, shown - 1);
}

}  // namespace

void timetableWindowsFollow() {
    // The action window shows its action of the new timetable; the windows' titles, names and
    // boxes follow at the main loop's refresh.
    if (plat::windowExists(kSequenzAktionFenster) && sequenceActionShown())
        queueCommand(AuftragSequenzFenster, 0);
}

int FahrplanFensterOeffnenPr() {
    if (plat::windowExists(kFahrplanFenster)) return FahrplanFensterSchliessenPr();
    if (!openAtStoredPlace(kFahrplanFenster, "",
                           plat::WinSystemMenu | plat::WinTitleBar | plat::WinSizeGadget | plat::WinInvisible,
                           kHauptFenster))
        return 0;
    const int w = plat::windowWidth(kFahrplanFenster);
    const int h = plat::windowHeight(kFahrplanFenster);
    plat::useGadgetList(kFahrplanFenster);
    plat::textGadget(labelGadget(kFahrplanFenster, 0), 8, 6, 150, 18, "");
    plat::spinGadget(kStartSequenzFeld, 156, 2, 40, 20, 1, 99, plat::GfNumeric);
    const int shown = std::max<int>(1, AngezeigteSequenz);
    plat::setGadgetState(kStartSequenzFeld, shown);
    plat::setGadgetText(kStartSequenzFeld, std::to_string(shown));
    plat::comboGadget(kSequenzCombo, 210, 2, 300, 21);
    // The names as a copy made with the worker stopped: the command engine's reloads set them.
    std::vector<std::string> names;
    withWorkerStopped(
        [&names] { names.assign(std::begin(SequenzNamenTabelle), std::end(SequenzNamenTabelle)); });
    fillSequenceCombo(names, shown);
    plat::buttonGadget(kSequenzAktionKnopf, 540, 2, 50, 20, "");
    plat::checkBoxGadget(kFahrplanProtokollSchalter, 610, 4, 70, 20, "");
    plat::textGadget(labelGadget(kFahrplanFenster, 1), 700, 6, 100, 20, "", plat::GfRight);
    plat::comboGadget(kFahrplanSprungCombo, 806, 4, 50, 22, plat::GfEditable);
    views::showsNoTable(kFahrplanSprungCombo);  // the actions jumped to
    plat::stringGadget(kFahrplanSprungZiel, 860, 4, 30, 20, "", plat::GfReadOnly);
    plat::setStringMaxLength(kFahrplanSprungZiel, 4);
    plat::buttonGadget(kFahrplanSprungKnopf, 895, 4, 50, 20, "");
    plat::listViewGadget(kFahrplanListe, 2, 30, w - 4, h - 32, "", 60,
                         plat::GfFullRowSelect | plat::GfGridLines);
    views::showsNoTable(kFahrplanListe);  // a log of the actions run
    plat::setGadgetFont(kFahrplanListe, QFont("Arial", 9));
    plat::setGadgetBackColour(kFahrplanListe, kListWindowColour);
    int position = 1;
    for (const Column& c : columns) plat::addListColumn(kFahrplanListe, position++, "", c.width, c.align);
    setTimetableWindowTexts();
    for (int i = 0; i < 101; ++i) plat::addGadgetItem(kFahrplanListe, -1, "");
    plat::showWindow(kFahrplanFenster, true);
    pressToolbarButton(kKnopfFahrplanFenster, true);
    FensterOffenTabelle[kWindowOpenFlag] = 1;
    return 0;
}

void setTimetableWindowTexts() {
    if (!plat::windowExists(kFahrplanFenster)) return;
    plat::setWindowTitle(kFahrplanFenster, languageFileText(407) + FahrplanDateiName);
    plat::setGadgetText(labelGadget(kFahrplanFenster, 0), languageFileText(416));
    // Text 417 is the action window's "apply"; this button opens that window.
    plat::setGadgetText(kSequenzAktionKnopf, languageFileText(386));
    plat::setGadgetText(kFahrplanProtokollSchalter, languageFileText(666));
    TooltipSetzenPr(0, kFahrplanProtokollSchalter, languageFileText(667));
    plat::setGadgetText(labelGadget(kFahrplanFenster, 1), languageFileText(668));
    TooltipSetzenPr(0, kFahrplanSprungCombo, languageFileText(669));
    plat::setGadgetText(kFahrplanSprungKnopf, languageFileText(670));
    plat::setListColumnTitle(kFahrplanListe, 0, languageFileText(295));
    int position = 1;
    for (const Column& c : columns)
        plat::setListColumnTitle(kFahrplanListe, position++, languageFileText(c.text));
}

void showTimetableSequence(int sequenz) {
    AngezeigteSequenz = static_cast<int16_t>(sequenz);
    LetzteProtokollAktion = 0;
}

void forgetRepeatKeys() {
    for (ProtokollWiederholungDaten& p : ProtokollWiederholungTabelle) p.key = 0;
}

void forgetProtocolMemory() {
    for (ProtokollWiederholungDaten& p : ProtokollWiederholungTabelle) {
        p.key = 0;
        p.count = 0;
    }
    ProtokollWiederholt = 0;
    ProtokollSperrzeit.clear();
    LetzteProtokollAktion = 0;
}

void sequenceReported(int sequenz, int aktion) {
    if (!plat::windowExists(kFahrplanFenster)) return;
    AktuelleSequenz = static_cast<int16_t>(sequenz);
    AktuelleAktion = static_cast<int16_t>(aktion);
    const ListenVerweis a = timetableAction(sequenz, aktion);
    if (!a) return;
    AngezeigteSequenz = static_cast<int16_t>(sequenz);
    LetzteProtokollAktion = 255;
    // The row is built from the reported action itself: the current element belongs to the
    // window thread, whose action window puts its action there while it resolves a name.
    protocolRow(a);
}

namespace {

// Step 4 of the protocol row: false when the row is suppressed.
bool repeatCheck(int key) {
    bool neu = false;
    for (ProtokollWiederholungDaten& e : ProtokollWiederholungTabelle) {
        if (e.key == key && e.count == 3) {
            if (ProtokollWiederholt == 1 && ProtokollSperrzeit.pending()) return false;
            ProtokollWiederholt = 1;
            neu = false;
            break;
        }
        if (e.key == key) {
            e.count = e.count + 1;
            neu = false;
            ProtokollWiederholt = 0;
            break;
        }
        if (e.count < 3) {
            neu = true;
            ProtokollWiederholt = 0;
        }
    }
    if (neu) {
        for (int i = 5; i > 0; --i) {
            ProtokollWiederholungTabelle[i].key = ProtokollWiederholungTabelle[i - 1].key.load();
            ProtokollWiederholungTabelle[i].count = ProtokollWiederholungTabelle[i - 1].count.load();
        }
        ProtokollWiederholungTabelle[0].key = key;
        ProtokollWiederholungTabelle[0].count = 1;
    }
    return true;
}

}  // namespace

int FahrplanProtokollZeilePr() {
    return protocolRow(FahrplanAktuelleAktion);
}

int protocolRow(const FahrplanAktionDaten* a) {
    const int shown = AngezeigteSequenz.load();  // one reading: the window thread may change it meanwhile
    if (!a || !plat::windowExists(kFahrplanFenster) || shown != AktuelleSequenz.load()) return 0;
    if (shown != LetzteProtokollSequenz) {
        LetzteProtokollSequenz = shown;
        for (int i = 0; i < 3; ++i) plat::addGadgetItem(kFahrplanListe, 0, "");
        ProtokollWiederholt = 0;
    }
    if (LetzteProtokollAktion.load() == a->aktion) return 0;
    if (!repeatCheck((shown - 1) * 2999 + a->aktion)) return 0;

    const std::string t = plat::formatDate("%hh:%ii:%ss");
    const std::string text = a->gruppe + " " + a->kommandoText;
    std::string r =
        t + "\n" + std::to_string(a->sequenz) + "\n" + std::to_string(a->aktion) + "\n" + text + "\n";
    std::string l =
        t + ", " + plat::zeroPad(a->sequenz, 2) + ", " + plat::zeroPad(a->aktion, 4) + ", " + text + ", ";
    if (ProtokollWiederholt == 1) {
        r += languageFileText(444);
        l += languageFileText(444);
        ProtokollSperrzeit.setAfter(2000);
    } else {
        const int64_t v = plat::parseIntPrefix(a->wert1);
        int step = 0;
        // The step comes from the named loco's own speed row; an unknown loco has no step.
        if (const LokDaten* lok = v > 1024 ? findLoco(a->parameterWert2, 1) : nullptr)
            step = FahrstufeVonGeschwindigkeitPr(static_cast<float>(v - 1024), lok->geschwindigkeitZeile);
        if (a->maske & 4) {
            const std::string head = a->bezeichnung1 + ": ";
            if (a->bezeichnung1 == "Tas" || a->bezeichnung1 == "Zeit") {
                r += head + a->wert1Text;
                l += head + a->wert1Text;
            } else if (a->bezeichnung1 == "FS") {
                if (v < 1024) {
                    r += head + a->wert1;
                    l += head + a->wert1;
                } else if (v == 1024) {
                    r += head + "0 KmH";
                    l += head + "0";
                } else {
                    r += head + std::to_string(v - 1024) + " KmH";
                    l += head + std::to_string(step);
                }
            } else {
                r += head + a->wert1;
                l += head + a->wert1;
            }
        }
        if (!a->objektName.empty()) {
            if (v < 1024) {
                r += "/" + a->objektName;
                l += "/" + a->objektName;
            } else if (v == 1024) {
                r += "0 KmH/0";
                l += "0";
            } else {
                r += "/" + std::to_string(step);
            }
        }
        const struct {
            int bit;
            std::string part;
        } parts[] = {{8, a->bezeichnung2 + ": " + a->parameterWert2},
                     {16, a->bezeichnung3 + ": " + a->wert3},
                     {32, std::to_string(a->ja)},
                     {64, std::to_string(a->nein)}};
        for (const auto& p : parts) {
            r += "\n";
            l += ",  ";
            if (a->maske & p.bit) {
                r += p.part;
                l += p.part;
            }
        }
        r += "\n" + a->kommentar;
        l += ",  " + a->kommentar;
    }
    plat::addGadgetItem(kFahrplanListe, 0, r);
    LetzteProtokollAktion = a->aktion;
    if (timetableLog.isOpen()) timetableLog.writeLine(plat::zeroPad(plat::msCounterRead(), 8) + " - " + l);
    return 0;
}

int FahrplanSprungPr() {
    const std::string text = plat::gadgetText(kFahrplanSprungCombo);
    const int64_t v = plat::parseIntPrefix(text);
    if (v >= 1 && v <= 2998) {
        bool known = false;
        for (int i = 0; i < plat::countGadgetItems(kFahrplanSprungCombo); ++i)
            known = known || plat::gadgetItemText(kFahrplanSprungCombo, i) == text;
        if (!known) plat::addGadgetItem(kFahrplanSprungCombo, -1, text);
        plat::setGadgetText(kFahrplanSprungZiel, std::to_string(v));
        queueCommand(AuftragSequenzSprung, static_cast<int32_t>(v),
                     static_cast<int32_t>(plat::parseIntPrefix(plat::gadgetText(kStartSequenzFeld))));
    }
    plat::setGadgetText(kFahrplanSprungCombo, "");
    return 0;
}
