// The speed measurement: window 22 with the picture of the measuring track, and the run that
// times the loco over the track step by step and logs every phase to "Messdaten.txt".
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include "common/language.h"
#include "loco_db/database_views.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/image_arc.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

int messLokAdresse = 0;
int8_t messFensterOffen = 0;

namespace {

constexpr int kMessFenster = 22;
constexpr int kMessBild = 10;
constexpr int kMessFont = 22;
// The picture's top band lies inside the track's frame and its line at y 33 continues the
// frame's bottom line: the picture is drawn on the window's face in the frame's colour, so that
// the frame shows whole around the fields and the picture does not stand out over it.
plat::Colour background() {
    return plat::systemColourButtonFace();
}

int lastKind = 0;
int state34 = 0, state14 = 0;
int labelNumber = 3300;
// The label naming the address's kind and the field of the highest speed step: they follow the
// form's decoder system.
int addressLabel = 0, highestField = 0;
// The loco the results list holds the measurements of.
BoundLoco measuredLoco;

int addressCaption(int system) {
    return system == 0 ? 100 : system == 1 ? 291 : (system == 7 || system == 8) ? 293 : 292;
}

std::string highestStep(int system) {
    return std::to_string(system >= 0 && system < 21 ? DecoderSystemTabelle.zahl[system][1] : 0);
}

std::unique_ptr<std::ofstream> logFile;
std::mutex logMutex;

const char* const kScales[] = {"Z    1/220", "N    1/160", "TT  1/120",   "H0  1/87",
                               "S     1/64", "0     1/45", "I      1/32", "II     1/22,5"};

// The log file takes the point; the window the interface language's separator.
std::string fixed(double v, int decimals) {
    return plat::formatFraction(v, decimals);
}

void label(int x, int y, int w, int h, const std::string& text, int flags = plat::GfRight) {
    plat::textGadget(labelNumber++, x, y, w, h, text, flags);
}

void numberField(int gadget, int x, int y, int maxLength) {
    plat::stringGadget(gadget, x, y, 50, 20, "", plat::GfNumeric);
    plat::setStringMaxLength(gadget, maxLength);
}

// The feedback address and bits as the settings hold them, when they can be used at all.
bool feedbackSettingsValid() {
    const MessEinstellungenDaten& m = MessEinstellungen;
    return m.bus >= 0 && m.bus <= 8 && m.bmAdresse >= 0 && m.bmAdresse <= 111 && m.bit1 >= 1 && m.bit1 <= 8 &&
           m.bit2 >= 1 && m.bit2 <= 8;
}

bool sectionBit(int bit) {
    return (lokDbBusValue(MessEinstellungen.bus, MessEinstellungen.bmAdresse) >> (bit - 1)) & 1;
}

}  // namespace

bool measurementLogOpen() {
    std::lock_guard<std::mutex> l(logMutex);
    return logFile != nullptr;
}

void measurementLogLine(const std::string& line) {
    std::lock_guard<std::mutex> l(logMutex);
    if (logFile) *logFile << plat::utf8ToCp1252(line) << "\r\n";
}

void MessstreckeZeichnenPr(int kind) {
    if (!plat::imageExists(kMessBild) || !messFensterOffen || kind == lastKind) return;
    lastKind = kind;
    {
        plat::DrawPass pass(kMessBild);
        if (!pass) return;
        if (kind == 1) plat::box(0, 0, 300, 340, background());
        plat::line(0, 33, 300, 33, plat::systemColourFrameLine());
        plat::line(8, 180, 140, 180, 0);
        plat::line(70, 64, 70, 0, 0);
        plat::line(260, 108, 260, 0, 0);
        plat::text(40, 166, lokDbText(178), kMessFont, 0, background(), false);
        if (kind <= 3)
            plat::arc(6, 46, 280, 320, 140, 46, 280, 180,
                      kind == 3 ? plat::rgb(255, 0, 0) : plat::rgb(160, 160, 160), 7);
        if (kind == 1 || kind >= 4)
            plat::arc(6, 46, 280, 320, 280, 180, 140, 46,
                      kind == 5 ? plat::rgb(255, 128, 128) : plat::rgb(192, 192, 192), 7);
        plat::circle(140, 46, 3, plat::rgb(3, 252, 245));
        plat::circle(280, 182, 3, plat::rgb(3, 252, 245));
    }
    plat::sleepMs(2);
}

void MessAnzeigePr() {
    // Settings from the preference file are checked before they index the bus image.
    if (!messFensterOffen || !feedbackSettingsValid()) return;
    if (sectionBit(MessEinstellungen.bit1)) {
        if (state34 != 3) MessstreckeZeichnenPr(3), state34 = 3;
    } else if (state34 != 2) {
        MessstreckeZeichnenPr(2), state34 = 2;
    }
    if (sectionBit(MessEinstellungen.bit2)) {
        if (state14 != 5) MessstreckeZeichnenPr(5), state14 = 5;
    } else if (state14 != 4) {
        MessstreckeZeichnenPr(4), state14 = 4;
    }
}

void MessFensterPr() {
    if (plat::trimBlanks(plat::gadgetText(1000)).empty()) {
        plat::messageRequester(lokDbText(168), lokDbText(169) + lokDbText(141));
        plat::setActiveGadget(1000);
        return;
    }
    if (plat::trimBlanks(plat::gadgetText(1002)).empty()) {
        plat::messageRequester(lokDbText(168), lokDbText(169) + lokDbText(142));
        plat::setActiveGadget(1002);
        return;
    }
    openMeasurementWindow();
}

void openMeasurementWindow() {
    MessEinstellungenDaten& m = MessEinstellungen;
    if (!plat::windowExists(kMessFenster)) {
        const int x = plat::windowX(kLokDbFenster) + (plat::windowWidth(kLokDbFenster) - 800) / 2;
        const int y = plat::windowY(kLokDbFenster) + (plat::windowHeight(kLokDbFenster) - 546) / 2;
        if (!plat::openWindow(kMessFenster, x, y, 800, 546, "   " + lokDbText(168),
                              plat::WinSystemMenu | plat::WinTitleBar, kLokDbFenster))
            return;
        labelNumber = 3300;
        plat::useGadgetList(kMessFenster);
        const bool lang3 = Sprache == 3;
        const int system = AktuellesDecoderSystem;
        label(20, 22, 80, 20, lokDbText(99));
        plat::stringGadget(1193, 110, 20, 110, 20, "", plat::GfReadOnly);
        addressLabel = labelNumber;
        label(230, 22, 90, 20, lokDbText(addressCaption(system)));
        plat::stringGadget(1194, 330, 20, 50, 20, "", plat::GfReadOnly);
        label(410, 22, 90, 20, lokDbText(170));
        plat::comboGadget(1195, 510, 20, 80, 21);
        const bool power = (lokDbBusValue(0, 109) & 0x80) != 0;
        plat::buttonGadget(1204, 30, 444, 80, 26, lokDbText(power ? 462 : 463), plat::GfToggle);
        plat::setGadgetState(1204, power ? 1 : 0);
        plat::frameGadget(kMessstreckeRahmen, 20, 44, 750, 70, "  " + lokDbText(206) + "  ");
        label(20, 62, 80, 20, lokDbText(178));
        numberField(1208, 110, 60, 5);
        label(165, 62, 30, 20, lokDbText(179), 0);
        numberField(1209, 110, 82, 6);
        label(165, 84, 30, 20, lokDbText(179), 0);
        if (lang3)
            label(5, 80, 95, 30, lokDbText(202));
        else
            label(20, 80, 80, 30, lokDbText(202));
        if (lang3)
            label(200, 50, 100, 40, lokDbText(175));
        else
            label(210, 62, 110, 30, lokDbText(175));
        label(210, 90, 110, 30, lokDbText(272));
        numberField(1205, 330, 60, 3);
        plat::comboGadget(1210, 330, 85, 50, 21);
        for (int b = 0; b <= 8; ++b) plat::addGadgetItem(1210, -1, std::to_string(b));
        views::showsNoTable(1210);  // the buses 0 to 8
        label(390, 64, 110, 30, lokDbText(176));
        numberField(1206, 510, 60, 1);
        label(580, 64, 110, 30, lokDbText(177));
        numberField(1207, 700, 60, 1);
        plat::listViewGadget(1202, 20, 120, 410, 295, lokDbText(209), 90);
        plat::setListColumnAlignment(1202, 0, 2);
        plat::addListColumn(1202, 1, lokDbText(210), 140, 2);
        // The speed column is headed by its unit (text 127 is the first SX1 value's caption).
        plat::addListColumn(1202, 2, lokDbText(114), 160, 2);
        plat::loadFont(kMessFont + 1, "Verdana", 10);
        plat::setGadgetFontNr(1202, kMessFont + 1);
        plat::createImage(kMessBild, 300, 340, background());
        plat::loadFont(kMessFont, "Arial", 9);
        plat::imageGadget(1203, 460, 80, 300, 340, kMessBild);
        label(80, 452, 120, 20, lokDbText(171));
        numberField(1196, 210, 450, 4);
        label(265, 452, 60, 20, lokDbText(174), 0);
        label(330, 446, 90, 30, lokDbText(172));
        numberField(1197, 430, 450, 3);
        label(480, 446, 80, 30, lokDbText(173));
        numberField(1198, 570, 450, 3);
        label(620, 446, 80, 30, lokDbText(341));
        highestField = labelNumber++;
        plat::stringGadget(highestField, 710, 450, 50, 20, highestStep(system), plat::GfReadOnly);
        plat::frameGadget(labelNumber++, 100, 480, 600, 60, " " + lokDbText(168) + " ");
        plat::buttonGadget(1199, 110, 504, 70, 26, lokDbText(211));
        plat::textGadget(1200, 185, 506, 430, 22, "", plat::GfBorder);
        plat::setGadgetFrontColour(1200, plat::rgb(255, 0, 0));
        // The stop button says "stop" (text 90 is the word of the program's exit button).
        plat::buttonGadget(1201, 620, 504, 70, 26, lokDbText(181));
        plat::disableGadget(1201, true);
        messFensterOffen = 1;
        lastKind = 0;
        state34 = state14 = 0;
        MessstreckeZeichnenPr(1);
        plat::setGadgetText(1193, plat::gadgetText(1000));
        plat::setGadgetText(1194, plat::gadgetText(1002));
        messLokAdresse = static_cast<int>(plat::gadgetNumber(1002));
        measuredLoco = formLoco();
        for (const char* s : kScales) plat::addGadgetItem(1195, -1, s);
        views::showsNoTable(1195);  // the program's scales
        if (!plat::trimBlanks(m.massstab).empty()) {
            for (int i = 0; i < 8; ++i)
                if (m.massstab == kScales[i]) plat::setGadgetState(1195, i);
            plat::setGadgetText(1195, m.massstab);
        }
        if (m.radius > 0) {
            plat::setGadgetText(1208, std::to_string(m.radius));
            if (m.strecke == 0) m.strecke = static_cast<int32_t>(std::lround(2.0 * m.radius * M_PI));
            plat::setGadgetText(1209, std::to_string(m.strecke));
        }
        const std::pair<int, int> fields[] = {{1205, m.bmAdresse}, {1206, m.bit1},    {1207, m.bit2},
                                              {1196, m.warmZeit},  {1197, m.startFs}, {1198, m.endFs}};
        for (const auto& f : fields)
            if (f.second > 0) plat::setGadgetText(f.first, std::to_string(f.second));
        plat::setGadgetState(1210, m.bus >= 0 && m.bus <= 8 ? m.bus : 0);
    }
    const std::pair<int, int> tips[] = {{1193, 14},  {1194, 15},  {1195, 170}, {1208, 254}, {1205, 255},
                                        {1206, 256}, {1207, 257}, {1196, 258}, {1197, 259}, {1198, 260},
                                        {1210, 273}, {1199, 261}, {1201, 262}, {1209, 263}};
    for (const auto& t : tips) plat::setGadgetToolTip(t.first, lokDbText(t.second));
    MessAnzeigePr();
}

WindowContents takeMeasurementWindow() {
    WindowContents c = placeOfWindow(kMessFenster);
    if (!c.open) return c;
    c.states = {{1195, plat::gadgetState(1195)}, {1210, plat::gadgetState(1210)}};
    for (int nr : {1193, 1194, 1195, 1196, 1197, 1198, 1200, 1205, 1206, 1207, 1208, 1209})
        c.texts.emplace_back(nr, plat::gadgetText(nr));
    for (int row = 0; row < plat::countGadgetItems(1202); ++row)
        c.rows.push_back({plat::gadgetItemText(1202, row, 0), plat::gadgetItemText(1202, row, 1),
                          plat::gadgetItemText(1202, row, 2)});
    return c;
}

void reopenMeasurementWindow(const WindowContents& c) {
    if (!c.open) return;
    // The loco and the settings come back as they stood, not as the form or the stored settings
    // would fill them.
    openMeasurementWindow();
    if (!plat::windowExists(kMessFenster)) return;
    for (const auto& [nr, state] : c.states) plat::setGadgetState(nr, state);
    for (const auto& [nr, text] : c.texts) plat::setGadgetText(nr, text);
    plat::clearGadgetItems(1202);
    for (const std::vector<std::string>& row : c.rows) {
        std::string item;
        for (size_t i = 0; i < row.size(); ++i) item += (i ? "\n" : "") + row[i];
        plat::addGadgetItem(1202, -1, item);
    }
    messLokAdresse = static_cast<int>(plat::gadgetNumber(1194));
    plat::moveWindow(kMessFenster, c.x, c.y);
}

// ---- the run

namespace {

enum class WaitEnd { Done, Closed, Stopped };

struct Run {
    int s = 0, startStep = 0, endStep = 0, warmStep = 25;
    bool kcu = false, offset = false;
    // The timing's start and the log's reference; the log writes them as the 32-bit clock.
    plat::MsStamp startTime, logRef;
    bool stop = false, closed = false, results = false;
    int address = 0;
    float factor = 0;
    int system = 0;
    int startFs = 0, endFs = 0;     // the limits as checked: in order and, for a KCU system, mapped
    std::string adr, bit34, bit14;  // the feedback address and bits as lines and status show them
};

int table(int system, int k) {
    if (k <= 0 || k > 31 || system < 0 || system > 20) return 0;
    return SystemFahrstufenTabelle[system][k];
}

void status(const std::string& text) {
    if (plat::gadgetExists(1200)) plat::setGadgetText(1200, text);
}

void idleButtons() {
    if (plat::gadgetExists(1201)) {
        plat::disableGadget(1201, true);
        plat::disableGadget(1199, false);
    }
}

// The clock as the log writes it: the program's 32-bit millisecond counter.
std::string clockText(const plat::MsStamp& at) {
    return std::to_string(static_cast<uint32_t>(at.lineMs()));
}

void logLine(Run& r, const std::string& text, bool setReference = true) {
    const plat::MsStamp now = plat::MsStamp::now();
    char ms[24];
    std::snprintf(ms, sizeof ms, "%08llu", static_cast<unsigned long long>(r.logRef.age()));
    measurementLogLine(clockText(now) + " : " + ms + text);
    if (setReference) r.logRef = now;
}

void closeLog() {
    std::lock_guard<std::mutex> l(logMutex);
    logFile.reset();
}

void closeMeasurementWindow() {
    messFensterOffen = 0;
    plat::sleepMs(100);
    plat::closeWindow(kMessFenster);
}

void busSend(int address, int value) {
    auto lock = takeFirstLockPumping();
    queueBusWriteLocked(0, address, value);
}

// Appends a speed command for the current slot; the caller holds the second lock. Without a
// confirmed slot nothing is driven.
void appendSlotSpeed(int value) {
    const int slot = ReglerSlot.load();
    if (slot < 0 || slot >= 32) return;
    KcuSlotKommandoDaten k;
    k.kind = 3;
    k.value = static_cast<uint8_t>(value);
    k.slot = static_cast<uint8_t>(slot);
    KcuSlotKommandoListe.push_back(k);
}

void slotSend(int value) {
    std::unique_lock<std::recursive_mutex> lock(lokDbZweiteSperre, std::defer_lock);
    // A stop click or a close while the lock is tried stays queued for the run's next wait.
    while (!lock.try_lock()) plat::pauseKeepingEvents(1);
    appendSlotSpeed(value);
}

// What the run itself waits for: a window closed or its stop button. Every other event waits in
// the queue until the run has ended.
bool runEvent(const plat::Event& e) {
    return e.kind == plat::EventCloseWindow || (e.kind == plat::EventGadget && e.gadget == 1201);
}

void sendStep(const Run& r, int v) {
    if (r.kcu)
        slotSend(r.offset ? v + 1 : v);
    else
        busSend(r.address, v);
}

// What the window events fetched while a lock was tried showed.
struct SeenWhileLocking {
    bool stopClick = false;
    bool close = false;
};

// Takes `m`, fetching one window event (blocking at most 2 ms) before each try; a click on the
// stop button or a window close among them is noted, not lost.
std::unique_lock<std::recursive_mutex> takeLockWatching(std::recursive_mutex& m, SeenWhileLocking& seen) {
    std::unique_lock<std::recursive_mutex> lock(m, std::defer_lock);
    do {
        const int e = waitForOwnEvent(runEvent, 2);
        if (e == plat::EventCloseWindow)
            seen.close = true;
        else if (e == plat::EventGadget && plat::eventGadget() == 1201)
            seen.stopClick = true;
    } while (!lock.try_lock());
    return lock;
}

// `sendStep`, watching the events fetched while the lock is tried.
void sendStepWatching(const Run& r, int v, SeenWhileLocking& seen) {
    if (r.kcu) {
        auto lock = takeLockWatching(lokDbZweiteSperre, seen);
        appendSlotSpeed(r.offset ? v + 1 : v);
    } else {
        auto lock = takeLockWatching(lokDbErsteSperre, seen);
        queueBusWriteLocked(0, r.address, v);
    }
}

// Waits `ms`, refreshing the picture; a close or the stop button sets the stop flag.
WaitEnd waitMs(Run& r, int ms, bool refresh = true) {
    const plat::DueTime end = plat::DueTime::after(static_cast<uint64_t>(std::max(0, ms)));
    WaitEnd result = WaitEnd::Done;
    while (!end.passed()) {
        const int e = waitForOwnEvent(runEvent, 2);
        if (e == plat::EventCloseWindow) {
            r.stop = true;
            result = WaitEnd::Closed;
        } else if (e == plat::EventGadget && plat::eventGadget() == 1201) {
            r.stop = true;
            if (result == WaitEnd::Done) result = WaitEnd::Stopped;
        }
        if (refresh) MessAnzeigePr();
        if (r.stop) break;
    }
    return result;
}

void LokAnhaltenPr(const Run& r) {
    if (r.kcu) {
        slotSend(0);
    } else {
        busSend(r.address, 0);
    }
    plat::sleepMs(200);
    idleButtons();
    status(lokDbText(406));
    plat::sleepMs(2000);
    idleButtons();
    status("");
}

void stopTheLoco(const Run& r) {
    LokAnhaltenPr(r);
    closeLog();
}

}  // namespace

int MeldungWartenPr(int kind) {
    if (kind < 1 || kind > 4 || !feedbackSettingsValid()) return 0;
    for (;;) {
        const int e = waitForOwnEvent(runEvent, 2);
        if (e == plat::EventCloseWindow) return 1;
        if (e == plat::EventGadget && plat::eventGadget() == 1201) return 2;
        const bool occupied = sectionBit(kind <= 2 ? MessEinstellungen.bit2 : MessEinstellungen.bit1);
        if (occupied == (kind == 1 || kind == 3)) return 0;
        MessAnzeigePr();
    }
}

namespace {

// What `MeldungWartenPr` waits for.
constexpr int kQuarterOccupied = 1, kQuarterFree = 2, kThreeQuartersOccupied = 3, kThreeQuartersFree = 4;

// A set stop flag stops the loco and ends the run; says whether the run goes on.
bool goesOn(const Run& r) {
    if (!r.stop) return true;
    stopTheLoco(r);
    return false;
}

// Before the measuring loop a window close closes the measurement window at once.
void waitClosingAtOnce(Run& r, int ms, bool refresh = true) {
    if (waitMs(r, ms, refresh) == WaitEnd::Closed) closeMeasurementWindow();
}

// From the measuring loop on a window close leaves the window open until the run's end.
void waitClosingAtEnd(Run& r, int ms) {
    if (waitMs(r, ms) == WaitEnd::Closed) {
        r.closed = true;
        messFensterOffen = 0;
    }
}

std::string shownStep(const Run& r) {
    return std::to_string(table(r.system, r.s));
}

// The bit of the section a wait of `kind` watches.
const std::string& watchedBit(const Run& r, int kind) {
    return kind <= kQuarterFree ? r.bit14 : r.bit34;
}

std::string sectionAt(const Run& r, int kind) {
    return "    Adr: " + r.adr + ", Bit: " + watchedBit(r, kind);
}

// The status while waiting for `kind`: `head`, what is awaited, the address and the bit.
std::string sectionStatus(const Run& r, const std::string& head, int kind) {
    static const int awaited[] = {0, 195, 199, 198, 197};
    const std::string what = (kind == kQuarterFree ? lokDbText(180) + " - " : "") + lokDbText(awaited[kind]);
    return "  " + head + what + r.adr + lokDbText(196) + watchedBit(r, kind) + ")";
}

// ---- phase A: take over and check

void takeOverSettings() {
    MessEinstellungenDaten& m = MessEinstellungen;
    m.massstab = plat::gadgetText(1195);
    messLokAdresse = static_cast<int>(plat::gadgetNumber(1194));
    m.radius = static_cast<int32_t>(plat::gadgetNumber(1208));
    m.bmAdresse = static_cast<int16_t>(plat::gadgetNumber(1205));
    m.bit1 = static_cast<int8_t>(plat::gadgetNumber(1206));
    m.bit2 = static_cast<int8_t>(plat::gadgetNumber(1207));
    m.warmZeit = static_cast<int16_t>(plat::gadgetNumber(1196));
    m.startFs = static_cast<int16_t>(plat::gadgetNumber(1197));
    m.endFs = static_cast<int16_t>(plat::gadgetNumber(1198));
    m.strecke = static_cast<int32_t>(plat::gadgetNumber(1209));
    m.bus = static_cast<int8_t>(plat::gadgetNumber(1210));
}

// The limits in order; the fields keep their texts.
void takeOverLimits(Run& r) {
    r.startFs = MessEinstellungen.startFs;
    r.endFs = MessEinstellungen.endFs;
    if (r.startFs > r.endFs) std::swap(r.startFs, r.endFs);
}

// For a system the KCU drives, the limits mapped onto the step table (the fields show the mapped
// values) and the drive settings of the system; otherwise the bus path from start to end.
void mapLimitsOntoSteps(Run& r) {
    auto firstAbove = [&](int v) {
        for (int k = 1; k <= 31; ++k)
            if (table(r.system, k) > v) return k;
        return 32;
    };
    if (KcuSystemPasstPr(r.system)) {
        const int e = firstAbove(r.endFs);
        r.endStep = e - 1;
        r.endFs = table(r.system, e - 1);
        plat::setGadgetText(1198, std::to_string(r.endFs));
        r.startStep = r.startFs > 1 ? firstAbove(r.startFs) - 1 : 1;
        if (r.startStep < 1) r.startStep = 1;
        r.startFs = table(r.system, r.startStep);
        plat::setGadgetText(1197, std::to_string(r.startFs));
        static const int warm[] = {25, 100, 12, 22, 100, 22, 100, 12, 12, 12};
        const int sys = r.system >= 0 && r.system <= 9 ? r.system : 0;
        r.warmStep = warm[sys];
        r.kcu = sys != 0;
        r.offset = sys >= 2;
        const bool mapped = sys == 2 || sys == 3 || sys == 5 || sys >= 7;
        r.endStep = mapped ? table(r.system, e - 1) : e - 1;
    } else {
        r.startStep = r.startFs;
        r.endStep = r.endFs;
    }
    MessEinstellungen.startFs = static_cast<int16_t>(r.startFs);
    MessEinstellungen.endFs = static_cast<int16_t>(r.endFs);
}

// The first setting out of range is named in a box and gets the focus.
bool settingsInRange(const Run& r) {
    const MessEinstellungenDaten& m = MessEinstellungen;
    // The step limit follows the decoder system stored with the loco, not the form's choice.
    const int stored = currentLocoSnapshot().decoderSystem;
    const int highest = stored >= 0 && stored < 21 ? DecoderSystemTabelle.zahl[stored][1] : 0;
    struct Check {
        bool bad;
        std::string text;
        int focus;
    } checks[] = {
        {plat::trimBlanks(m.massstab).empty(), lokDbText(182), 1195},
        {m.strecke == 0, lokDbText(183), 1208},
        {m.bmAdresse <= 0 || m.bmAdresse > 111, lokDbText(184), 1205},
        {m.bit1 <= 0 || m.bit1 > 8, lokDbText(185), 1206},
        {m.bit2 <= 0 || m.bit2 > 8, lokDbText(185), 1207},
        {m.bit1 == m.bit2, lokDbText(185), 1207},
        {r.startFs <= 0 || r.startFs > highest, lokDbText(186), 1197},
        {r.endFs <= 0 || r.endFs > highest, lokDbText(186) + "   2", 1198},
        // The feedback bus and, on the bus path, the loco's address must lie within the bus image,
        // and its steps within the five bits the loco byte carries: named as the step, on the
        // step's own field.
        {m.bus < 0 || m.bus > 8, lokDbText(272), 1210},
        {!r.kcu && (r.address < 0 || r.address > 111), lokDbText(100), 1194},
        {!r.kcu && r.endStep > 31,
         lokDbText(plat::gadgetNumber(1198) > 31 ? 173 : 172) + ":  " + lokDbText(560) + "1" +
             lokDbText(561) + "31" + lokDbText(136),
         plat::gadgetNumber(1198) > 31 ? 1198 : 1197},
    };
    for (const Check& c : checks)
        if (c.bad) {
            plat::messageRequester(lokDbText(168), lokDbText(169) + c.text);
            plat::setActiveGadget(c.focus);
            return false;
        }
    return true;
}

// The summary of the run, and Yes to go on.
bool runConfirmed(const Run& r) {
    const MessEinstellungenDaten& m = MessEinstellungen;
    const std::string summary =
        "\n" + lokDbText(187) + ":\t\t" + plat::gadgetText(1193) + "     \n" + lokDbText(170) + ":\t\t" +
        m.massstab + "     \n" + lokDbText(340) + ":\t\t" + plat::gadgetText(1003) + "     \n" +
        lokDbText(100) + ":\t\t\t" + std::to_string(r.address) + "\n" + lokDbText(206) + ":\t\t" +
        std::to_string(m.strecke) + " mm" + std::string(15, ' ') + "\n" + lokDbText(207) + ":\t\t" +
        std::to_string(m.bus) + "\n" + lokDbText(175) + ":\t" + std::to_string(m.bmAdresse) + "\n" +
        lokDbText(176) + ":\t\t" + std::to_string(m.bit1) + "\n" + lokDbText(177) + ":\t\t" +
        std::to_string(m.bit2) + "\n" + lokDbText(172) + ":\t" + std::to_string(r.startStep) + "\t (" +
        std::to_string(table(r.system, r.startStep)) + ")\n" + lokDbText(173) + ":\t" +
        std::to_string(r.endStep) + "\t (" + std::to_string(table(r.system, r.endStep)) + ")\n" +
        lokDbText(171) + ":\t\t" + std::to_string(m.warmZeit == 0 ? 1 : m.warmZeit) + " " + lokDbText(174) +
        "\n\n\t" + lokDbText(188);
    return plat::messageRequester(lokDbText(168), summary, plat::MbYesNo | plat::MbIconQuestion) ==
           plat::IdYes;
}

// The run does not wait for the power to come.
void switchTrackPowerOn() {
    auto lock = takeFirstLockPumping();
    if (!(lokDbBusValue(0, 127) & 0x80)) queueBusWriteLocked(0, 127, 128);
}

// At least one section occupied, or a box says the loco is not on the track.
bool locoOnMeasuringTrack() {
    const MessEinstellungenDaten& m = MessEinstellungen;
    if (sectionBit(m.bit1) || sectionBit(m.bit2)) return true;
    plat::messageRequester(lokDbText(203),
                           lokDbText(204) + std::to_string(m.bmAdresse) + lokDbText(205) +
                               std::to_string(m.bit1) + lokDbText(205) + std::to_string(m.bit2) + "      ",
                           plat::MbOk | plat::MbIconWarning);
    return false;
}

// The buttons of a running run, the scale's factor, a new log with its header, an empty list.
void prepareRun(Run& r) {
    MessEinstellungenDaten& m = MessEinstellungen;
    plat::disableGadget(1201, false);
    plat::disableGadget(1199, true);
    const std::string key = plat::trimBlanks(plat::utf8Left(m.massstab, 2));
    const std::pair<const char*, float> factors[] = {{"Z", 1.2626263f}, {"N", 1.7361112f}, {"TT", 2.3148148f},
                                                     {"H0", 3.192948f}, {"S", 4.3402777f}, {"0", 6.1728396f},
                                                     {"I", 8.680555f},  {"II", 12.345679f}};
    for (const auto& f : factors)
        if (key == f.first) r.factor = f.second;
    {
        std::lock_guard<std::mutex> l(logMutex);
        logFile = std::make_unique<std::ofstream>("Messdaten.txt", std::ios::binary | std::ios::trunc);
        *logFile << m.strecke << "\r\n" << fixed(r.factor, 7) << "\r\n\r\n";
    }
    r.logRef = plat::MsStamp::now();
    plat::clearGadgetItems(1202);
    if (m.warmZeit == 0) m.warmZeit = 1;
}

bool takeOverAndCheck(Run& r) {
    takeOverSettings();
    if (!SchnittstelleLaeuft) {
        plat::messageRequester(lokDbText(169), lokDbText(165));
        return false;
    }
    r.system = AktuellesDecoderSystem;
    r.address = messLokAdresse;
    takeOverLimits(r);
    mapLimitsOntoSteps(r);
    if (!settingsInRange(r) || !runConfirmed(r)) return false;
    switchTrackPowerOn();
    if (!locoOnMeasuringTrack()) return false;
    prepareRun(r);
    return true;
}

// ---- phase B: bring the loco to the end step

// On the KCU path the loco is driven only through a slot confirmed for it (its own slot in the
// KCU's table, or the answer to this run's log-in): a slot the controller held before may belong
// to another loco. Without one the run ends here.
bool refuseWithoutSlot() {
    plat::messageRequester(lokDbText(168), lokDbText(169) + lokDbText(100));
    idleButtons();
    status("");
    closeLog();
    return false;
}

void queueLogIn(int protocol) {
    std::unique_lock<std::recursive_mutex> lock(lokDbZweiteSperre, std::defer_lock);
    while (!lock.try_lock()) plat::pauseKeepingEvents(1);
    KcuSlotKommandoDaten k;
    k.address = static_cast<int32_t>(plat::gadgetNumber(1002));
    k.addressHigh = reglerAdresseHigh;
    k.addressLow = reglerAdresseLow;
    k.protocol = static_cast<uint8_t>(protocol);
    k.decoderSystem = static_cast<uint8_t>(currentLocoSnapshot().decoderSystem);
    k.kind = 1;
    KcuSlotKommandoListe.push_back(k);
}

// The time the KCU has to answer a log-in; a close or the stop button ends the run.
bool waitForSlot(Run& r) {
    const WaitEnd e = waitMs(r, 400, false);
    if (e == WaitEnd::Closed) {
        closeMeasurementWindow();
        closeLog();
        return false;
    }
    if (e == WaitEnd::Stopped) {
        idleButtons();
        status("");
        closeLog();
        return false;
    }
    return true;
}

// Logs the loco into a slot, asking whether to go on after every fourth try without answer; the
// loco's current step comes from its slot.
bool kcuLogIn(Run& r, int& current) {
    const int protocol = KcuProtokollCodePr(currentLocoSnapshot().decoderSystem);
    if (!AdressePruefenPr(static_cast<int>(plat::gadgetNumber(1002)), protocol)) return refuseWithoutSlot();
    for (int tries = 0;;) {
        queueLogIn(protocol);
        if (!waitForSlot(r)) return false;
        if (ReglerSlot < 32) {
            const int slot = ReglerSlot;
            current = lokdb::KcuSlotTabelle[slot / 16][3][slot % 16] & 0x7F;
            return true;
        }
        if (++tries < 4) {
            plat::sleepMs(100);
            continue;
        }
        if (plat::messageRequester(lokDbText(362), lokDbText(361) + "\n" + lokDbText(363), plat::MbYesNo) !=
            plat::IdYes) {
            idleButtons();
            closeLog();
            return false;
        }
        tries = 0;
    }
}

int currentBusStep(const Run& r) {
    auto lock = takeFirstLockPumping();
    return lokDbBusValue(0, r.address) & 0x1F;
}

// Step by step from `current` to the warm-up step, the picture refreshed once a step.
bool rampToWarmUpStep(Run& r, int current) {
    const int w = r.warmStep;
    const bool up = current < w;
    const int after = up ? (r.kcu ? 90 : 80) : (r.kcu ? 80 : 200);
    for (int v = current;; v += up ? 1 : -1) {
        sendStep(r, v);
        status("  " + lokDbText(189) + std::to_string(r.address) + lokDbText(190) + std::to_string(w) + ". " +
               lokDbText(208) + std::to_string(v));
        waitClosingAtOnce(r, after, false);
        MessAnzeigePr();
        if (!goesOn(r)) return false;
        if (v == w) return true;
    }
}

// The warm-up time, the whole seconds left shown as they change.
bool warmUp(Run& r) {
    const plat::DueTime warmEnd =
        plat::DueTime::after(static_cast<uint64_t>(std::max<int16_t>(0, MessEinstellungen.warmZeit)) * 1000);
    int shown = -1;
    while (!warmEnd.passed()) {
        const int left = static_cast<int>(warmEnd.remaining() / 1000);
        if (left != shown) {
            shown = left;
            status("  " + lokDbText(191) + std::to_string(r.address) + lokDbText(192) + std::to_string(left) +
                   " " + lokDbText(174));
        }
        waitClosingAtOnce(r, 20);
        if (!goesOn(r)) return false;
    }
    return true;
}

// The log's first event line, with the clock alone before its text.
void logRampStart(Run& r) {
    r.logRef = plat::MsStamp::now();
    measurementLogLine(clockText(r.logRef) + " :         : MV. Lok auf FS: " + std::to_string(r.endStep) +
                       " (" + std::to_string(table(r.system, r.endStep)) + ")");
}

// From the warm-up step to the end step, left on the stop flag.
void rampToEndStep(Run& r) {
    const int from = r.kcu ? r.warmStep : 25;
    const int to = r.kcu ? table(r.system, r.endStep) : r.endStep;
    for (int v = from;; v += from <= to ? 1 : -1) {
        status("  " + lokDbText(193) + std::to_string(r.address) + lokDbText(194) +
               std::to_string(r.kcu ? v : table(r.system, v)));
        sendStep(r, v);
        waitClosingAtOnce(r, r.kcu ? 60 : 100);
        if (r.stop || v == to) break;
    }
}

bool bringToEndStep(Run& r) {
    if (r.kcu) ReglerSlot = 255;  // the controller's slot may belong to another loco
    if (MessEinstellungen.warmZeit > 0) {
        int current = 0;
        if (r.kcu) {
            if (!kcuLogIn(r, current)) return false;
        } else {
            current = currentBusStep(r);
        }
        if (!rampToWarmUpStep(r, current) || !warmUp(r)) return false;
        logRampStart(r);
        rampToEndStep(r);
    } else if (r.kcu) {
        // A negative warm-up time skips the log-in: there is no slot to drive.
        return refuseWithoutSlot();
    }
    logLine(r, ": MV. Lok ist auf FS: " + std::to_string(r.endStep) + " (" +
                   std::to_string(table(r.system, r.endStep)) + ")");
    if (!goesOn(r)) return false;
    waitClosingAtOnce(r, 1000);
    return goesOn(r);
}

// ---- phase C: the first lap

// Shows what is awaited, waits for the section and logs `line`; a close closes the window at
// once, the stop button is disabled.
bool firstLapWait(Run& r, int kind, const std::string& line) {
    status(sectionStatus(r, lokDbText(200), kind));
    const int e = MeldungWartenPr(kind);
    if (e == 1) {
        r.stop = true;
        closeMeasurementWindow();
    } else if (e == 2) {
        r.stop = true;
        plat::disableGadget(1201, true);
    }
    logLine(r, line + sectionAt(r, kind));
    return goesOn(r);
}

bool firstLap(Run& r) {
    const MessEinstellungenDaten& m = MessEinstellungen;
    r.adr = std::to_string(m.bmAdresse);
    r.bit34 = std::to_string(m.bit1);
    r.bit14 = std::to_string(m.bit2);
    if (!firstLapWait(r, kQuarterFree, ":  0. 1/4 frei.") ||
        !firstLapWait(r, kQuarterOccupied, ": MV. 1/4 belegt.") ||
        !firstLapWait(r, kThreeQuartersFree, ": MV. 3/4 frei.") ||
        !firstLapWait(r, kThreeQuartersOccupied, ": MV. 3/4 belegt."))
        return false;
    r.startTime = plat::MsStamp::now();
    logLine(r, ": MV. Start Messung:   " + clockText(r.startTime));
    if (!firstLapWait(r, kQuarterFree, ":  0. 1/4 frei.")) return false;
    const int d = (31 - r.endStep) * 120 + 800;
    logLine(r, ": MV. Verzögerung: " + fixed(d / 1000.0, 2));
    status(lokDbText(364) + plat::formatShownFraction(d / 1000.0, 2) + lokDbText(365));
    waitClosingAtOnce(r, d);
    return goesOn(r);
}

// ---- phase D: the measuring loop; a set stop flag leads to the end

// Logs `line`, shows what is awaited and waits for the section; a close sets the closed flag.
bool loopWait(Run& r, int kind, const std::string& line, const std::string& head) {
    logLine(r, line);
    status(sectionStatus(r, head, kind));
    const int e = MeldungWartenPr(kind);
    if (e == 1) r.stop = r.closed = true;
    if (e == 2) r.stop = true;
    return !r.stop;
}

std::string stepHead(const Run& r) {
    return lokDbText(201) + shownStep(r) + " - ";
}

// Times the step from the start mark to the "1/4" section and adds its row.
bool timeTheStep(Run& r) {
    const std::string T = shownStep(r);
    if (!loopWait(r, kQuarterOccupied, ":  1. Warte auf 1/4 belegt", stepHead(r))) return false;
    const float t = static_cast<float>(r.startTime.age()) / 1000.0f;
    logLine(r, ":  1. 1/4 belegt." + sectionAt(r, kQuarterOccupied));
    logLine(r, ":  2. Messzeit:   " + fixed(t, 2) + " ( " + clockText(r.startTime) + "  )");
    const float v = static_cast<float>(MessEinstellungen.strecke) / r.factor / t;
    plat::addGadgetItem(1202, -1,
                        T + "\n" + plat::formatShownFraction(t, 2) + "\n" + plat::formatShownFraction(v, 1));
    r.results = true;
    logLine(r, ":  3. Lok auf FS: " + std::to_string(r.s) + " (" + T + ")", false);
    return true;
}

// One step down, sent to the loco while watching for a close or the stop button.
bool sendNextStep(Run& r) {
    if (--r.s < r.startStep) return false;
    SeenWhileLocking seen;
    sendStepWatching(r, r.kcu ? table(r.system, r.s) : table(r.system, r.s) & 0x1F, seen);
    r.logRef = plat::MsStamp::now();
    plat::sleepMs(5);
    if (seen.close) r.stop = r.closed = true;
    if (seen.stopClick) {
        r.stop = true;
        plat::disableGadget(1201, true);
        plat::disableGadget(1199, false);
        status("");
    }
    return !r.stop;
}

// Round the track to the start mark; the timing starts there.
bool lapToStartMark(Run& r) {
    const std::string head = stepHead(r);
    if (!loopWait(r, kThreeQuartersFree, ":  4. Warte auf 3/4 frei", head + lokDbText(181) + " - "))
        return false;
    logLine(r, ":  4: 3/4 frei." + sectionAt(r, kThreeQuartersFree));
    if (!loopWait(r, kThreeQuartersOccupied, ":  5. Warte auf 3/4 belegt", head)) return false;
    r.startTime = plat::MsStamp::now();
    logLine(r, ":  5: 3/4 belegt." + sectionAt(r, kThreeQuartersOccupied), false);
    logLine(r, ":  6. Start Messung:   " + clockText(r.startTime));
    if (!loopWait(r, kQuarterFree, ":  7. Warte auf 1/4 frei", head)) return false;
    logLine(r, ":  7. 1/4 frei." + sectionAt(r, kQuarterFree));
    return true;
}

// The loco settles on its new step before it is timed.
bool settleOnStep(Run& r) {
    const std::string T = shownStep(r);
    const int d = (32 - r.s) * 120 + 800;
    logLine(r,
            ":  8. Verzögerung für FS: " + std::to_string(r.s) + " (" + T + ")      " + fixed(d / 1000.0, 2));
    status(lokDbText(364) + lokDbText(408) + std::to_string(r.s) + " (" + T + ")      " +
           plat::formatShownFraction(d / 1000.0, 2) + lokDbText(365));
    waitClosingAtEnd(r, d);
    if (r.stop) return false;
    logLine(r, ":  9. Verzögerung abgelaufen.");
    return true;
}

void measureSteps(Run& r) {
    r.s = r.endStep;
    while (timeTheStep(r) && sendNextStep(r) && lapToStartMark(r) && settleOnStep(r)) {
    }
}

// ---- phase E: the end

// From table(s) of the step the loop ended at: below the start step when every step was measured.
void rampToZero(Run& r) {
    const int top = table(r.system, r.s);
    for (int v = r.kcu ? top : std::min(top, 31); v >= 0; --v) {
        // A loco driven through its slot is ramped down through its slot only: its address means
        // nothing on the SX bus.
        if (r.kcu)
            slotSend(r.offset && v > 0 ? v + 1 : v);
        else
            busSend(r.address, v);
        const plat::MsStamp sent = plat::MsStamp::now();
        plat::sleepMs(20);
        status("  " + lokDbText(189) + std::to_string(r.address) + lokDbText(409) + lokDbText(208) +
               std::to_string(v));
        logLine(r, "     Fahre Lok auf 0. Bin bei:  " + std::to_string(v));
        waitClosingAtEnd(r, 300 - static_cast<int>(std::min<uint64_t>(300, sent.age())));
        if (r.stop) {
            LokAnhaltenPr(r);
            break;
        }
    }
}

// On Yes each row's km/h goes into the form's speed cell of its step.
void offerToStoreResults(const Run& r) {
    if (!r.results || plat::messageRequester(lokDbText(168),
                                             lokDbText(212) + plat::gadgetText(1193) + lokDbText(213) + "  ",
                                             plat::MbYesNo | plat::MbIconQuestion) != plat::IdYes)
        return;
    for (int row = 0; row < plat::countGadgetItems(1202); ++row) {
        const int n = static_cast<int>(plat::parseIntPrefix(plat::gadgetItemText(1202, row, 0)));
        const std::string kmh = plat::gadgetItemText(1202, row, 2);
        if (r.warmStep == 100) {
            for (int k = 1; k <= 31; ++k)
                if (table(r.system, k) == n) {
                    plat::setGadgetText(1122 + k, kmh);
                    break;
                }
        } else if (n >= 1 && n <= 31) {
            plat::setGadgetText(1122 + n, kmh);
        }
    }
}

void endRun(Run& r) {
    logLine(r, ": 10. Messen - Ende.");
    r.stop = false;
    rampToZero(r);
    closeLog();
    plat::sleepMs(500);
    status(lokDbText(366));
    offerToStoreResults(r);
    if (r.closed) {
        messFensterOffen = 0;
        plat::sleepMs(800);
        if (plat::windowExists(kMessFenster)) plat::closeWindow(kMessFenster);
    }
    idleButtons();
}

}  // namespace

// A run that ends before the measuring loop has stopped the loco (or never drove it) and closed
// its log itself.
void GeschwindigkeitMessenPr() {
    Run r;
    if (!takeOverAndCheck(r) || !bringToEndStep(r) || !firstLap(r)) return;
    measureSteps(r);
    endRun(r);
}

// ---- Following the form's loco ---------------------------------------------------------------
//
// The window measures the loco the form shows: its name, address and decoder system as the form
// shows them (a run drives that address by that system and offers its results for that loco's
// speed table). Results measured for another loco go when the form shows the next one.

namespace {

// The window's fields that follow the form, with what they show following it.
std::vector<std::pair<int, std::string>> followingFields() {
    const int system = AktuellesDecoderSystem;
    return {{1193, plat::gadgetText(1000)},
            {1194, plat::gadgetText(1002)},
            {addressLabel, lokDbText(addressCaption(system))},
            {highestField, highestStep(system)}};
}

}  // namespace

bool measurementWindowOpen() {
    return plat::windowExists(kMessFenster) && plat::gadgetExists(1193);
}

void measurementWindowFollows() {
    for (const auto& [gadget, text] : followingFields())
        if (plat::gadgetText(gadget) != text) plat::setGadgetText(gadget, text);
    messLokAdresse = static_cast<int>(plat::gadgetNumber(1194));
    if (measuredLoco != formLoco()) {
        measuredLoco = formLoco();
        plat::clearGadgetItems(1202);
    }
}

std::string measurementWindowDiff() {
    for (const auto& [gadget, text] : followingFields())
        if (plat::gadgetText(gadget) != text)
            return "field " + std::to_string(gadget) + " shows '" + plat::gadgetText(gadget) +
                   "', the form '" + text + "'";
    if (messLokAdresse != static_cast<int>(plat::gadgetNumber(1002)))
        return "measures address " + std::to_string(messLokAdresse) + ", the form shows " +
               plat::gadgetText(1002);
    if (measuredLoco != formLoco() && plat::countGadgetItems(1202) > 0)
        return "results of " + measuredLoco.described() + ", the form shows " + formLoco().described();
    return "";
}

void measurementLocoRenamed(const std::string& from, const std::string& to) {
    if (measuredLoco.shown && measuredLoco.name == from) measuredLoco.name = to;
}
