// The test controller window 24: drives the loco of the record form, an SX1 loco by its loco
// byte on bus 0, a loco of another decoder system through KCU slot commands.
#include <algorithm>

#include "loco_db/database_views.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

std::atomic<int> reglerSx1Adresse{-1};
std::atomic<uint8_t> reglerAdresseHigh{0};
std::atomic<uint8_t> reglerAdresseLow{0};
std::atomic<bool> controllerLocoChecked{false};
std::atomic<uint64_t> controllerLogIn{0};

namespace {

constexpr int kRegler = 24;
constexpr int kNoSlot = 255;

int lightAfterLogin = 0;  // 0 none, 1 pending, 2 done
// The controller's hold as one word for both threads: 0 when not set, else its due point on the
// millisecond line plus 1.
std::atomic<uint64_t> holdUntil{0};
std::atomic<bool> functionKeysShown{false};
std::atomic<int> lastLocoByte{-1}, last127{-1}, lastFunctions1{-1}, lastFunctions2{-1};
std::atomic<int> highlightedCell{0};
// The slider position the controller last showed or handled: the slider's own event drives the
// loco only when the user moved it away from that.
std::atomic<int> sliderHandled{-1};
int sliderTop = 31;  // the slider's maximum
int labelNumber = 3200;
int infoLabel = -1;  // the decoder-system line under a KCU, -1 when not shown
// The loco the controller logged into the KCU: its slot goes back when the form turns to another.
struct LoggedInLoco {
    bool set = false;
    int address = 0, protocol = 0;
} loggedIn;
// The form's address the controller took on (-1 none); an address typed since is the
// controller's once it is confirmed.
int boundAddress = -1;
// The form's decoder system is one the command station's format cannot drive: the open
// controller waits, driving and logging in nothing, until a suitable one is chosen.
bool systemUnsuitable = false;

int decoderSystem() {
    return AktuellesDecoderSystem;
}

// The address of the loco the form shows; -1 while its field is empty (a cleared form drives
// no loco, not the one at address 0).
int formAddress() {
    return plat::trimBlanks(plat::gadgetText(1002)).empty() ? -1 : static_cast<int>(plat::gadgetNumber(1002));
}

bool kcuPath() {
    return KcuSystemPasstPr(0) != 0 && decoderSystem() > 0;
}

bool holdPassed() {
    const uint64_t word = holdUntil.load();
    return word == 0 || plat::DueTime::at(word - 1).passed();
}

std::string systemFormatName() {
    return kcuModeName(lokDbBusValue(0, 110));
}

bool formatSuits(int system, int format) {
    auto in = [format](std::initializer_list<int> l) {
        return std::find(l.begin(), l.end(), format) != l.end();
    };
    if (system == 0) return in({0, 2, 4, 5, 11});
    if (system == 1) return in({2, 4, 5, 11});
    if ((system >= 2 && system <= 6) || system == 9) return in({4, 6, 11});
    if (system == 7 || system == 8) return in({5, 11});
    return false;
}

int label(int x, int y, int w, int h, const std::string& text, int flags = 0) {
    plat::textGadget(labelNumber, x, y, w, h, text, flags);
    return labelNumber++;
}

void frame(int x, int y, int w, int h, const std::string& text) {
    plat::frameGadget(labelNumber++, x, y, w, h, text);
}

// Takes the second lock; between tries the windows stay alive and what the user does meanwhile
// waits in the queue for the event loop (a slider moved, Stop, a close box).
std::unique_lock<std::recursive_mutex> takeSecondLock() {
    std::unique_lock<std::recursive_mutex> lock(lokDbZweiteSperre, std::defer_lock);
    while (!lock.try_lock()) plat::pauseKeepingEvents(1);
    return lock;
}

void appendSlotCommand(int kind, int value, int slot) {
    KcuSlotKommandoDaten k;
    k.address = static_cast<int32_t>(plat::gadgetNumber(1002));
    k.addressHigh = reglerAdresseHigh;
    k.addressLow = reglerAdresseLow;
    k.decoderSystem = static_cast<uint8_t>(decoderSystem());
    k.protocol = static_cast<uint8_t>(KcuProtokollCodePr(decoderSystem()));
    k.kind = static_cast<uint8_t>(kind);
    k.value = static_cast<uint8_t>(value);
    k.slot = static_cast<uint8_t>(slot);
    KcuSlotKommandoListe.push_back(k);
}

uint8_t slotRow(int slot, int row) {
    if (slot < 0 || slot >= 32) return 0;
    return lokdb::KcuSlotTabelle[slot / 16][row][slot % 16].load();
}

int keyBits(int first) {
    int v = 0;
    for (int i = 0; i < 8; ++i)
        if (plat::gadgetExists(first + i) && plat::gadgetState(first + i)) v |= 1 << i;
    return v;
}

void showKeyBits(int first, int bits) {
    for (int i = 0; i < 8; ++i)
        if (plat::gadgetExists(first + i)) plat::setGadgetState(first + i, (bits >> i) & 1);
}

void sliderTo(int step) {
    plat::setGadgetState(1212, step);
    sliderHandled = plat::gadgetState(1212);
}

void showStep(int step) {
    sliderTo(step);
    plat::setGadgetText(1215, std::to_string(step));
}

// How many function keys a decoder system has (0, 4, 8 or 16), or -1 for SX1 without extras.
int functionKeyCount(int system) {
    if (system == 0) {
        if (!plat::gadgetState(1034)) return -1;
        return plat::gadgetState(1035) ? 16 : 8;
    }
    if (system == 7) return 0;
    if (system == 8) return 4;
    return 16;
}

std::string systemName(int system) {
    return system >= 0 && system < 101 ? DecoderSystemTabelle.name[system] : "";
}

void formatRefused(int system) {
    plat::messageRequester(lokDbText(400), lokDbText(401) + "\n\n" + lokDbText(402) + "\t" +
                                               systemName(system) + "    \n" + lokDbText(403) + "\t" +
                                               systemFormatName() + "    \n\n" + lokDbText(404));
}

int sliderMaximum(int system) {
    // The slider reaches the system's highest speed step; a loco byte on the bus holds 31 at most.
    int maxStep = system >= 0 && system < 21 ? DecoderSystemTabelle.zahl[system][1] : 31;
    if (maxStep <= 0) maxStep = 31;
    sliderTop = kcuPath() ? maxStep : std::min(maxStep, 31);
    return sliderTop;
}

std::string infoText(int system) {
    return systemName(system) + ",  " + lokDbText(289) + plat::gadgetText(1002);
}

// Gives back the KCU slot of the loco the controller logged in.
void releaseLoggedIn() {
    controllerLocoChecked = false;
    controllerLogIn = 0;
    if (!loggedIn.set) return;
    loggedIn.set = false;
    // Under the lock the thread answers a log-in under: the slot is either known here or its
    // answer is still to come.
    auto lock = takeSecondLock();
    const int slot = ReglerSlot.exchange(kNoSlot);
    // A log-in not sent yet is taken back; one sent gives back the slot its answer brings, also
    // when the check found the loco in a slot already (that answer names the same slot).
    KcuSlotKommandoListe.erase(
        std::remove_if(KcuSlotKommandoListe.begin(), KcuSlotKommandoListe.end(),
                       [](const KcuSlotKommandoDaten& k) { return k.kind == 1 && k.controller == 0; }),
        KcuSlotKommandoListe.end());
    bool answerToCome = false;
    for (KcuSlotWarteDaten& w : KcuSlotWarteListe)
        if (w.loginFlag && w.controller == 0 && !w.left) {  // one of an earlier loco was left before
            w.left = 1;
            answerToCome = true;
        }
    if (slot < 32 && !answerToCome) kcuSlotRelease(loggedIn.address, loggedIn.protocol, slot);
}

// Makes the form's loco the controller's: on the KCU path its log-in, otherwise its SX1 address.
void bindFormLoco() {
    const int system = decoderSystem();
    if (kcuPath()) {
        lightAfterLogin = (system == 2 || system == 7 || system == 9) ? 1 : 0;
        const int protocol = KcuProtokollCodePr(system);
        // A slot left from an earlier loco is never driven: only the check or the log-in answer
        // gives this loco its slot.
        ReglerSlot = kNoSlot;
        reglerSx1Adresse = -1;
        controllerLocoChecked = false;
        const int address = formAddress();
        boundAddress = address;
        if (address >= 0 && AdressePruefenPr(address, protocol)) {
            auto lock = takeSecondLock();
            appendSlotCommand(1, 0, 0);
            lock.unlock();
            loggedIn = {true, address, protocol};
            controllerLogIn = ControllerLogIn{address, reglerAdresseHigh.load(), reglerAdresseLow.load(),
                                              static_cast<uint8_t>(protocol)}
                                  .packed();
            controllerLocoChecked = true;
        }
    } else {
        // An SX1 loco has no slot: one left from before is never this controller's to give back.
        ReglerSlot = kNoSlot;
        reglerSx1Adresse = formAddress();
        Sx1AdressbereichFehlerPr();
    }
    plat::setWindowTitle(kRegler, testControllerTitle());
}

}  // namespace

// The slot of the loco (address bytes and protocol) among slots 0..15, else the first free one;
// 255 (no slot) when there is neither. `found` tells which of the two it is.
int Sx2SlotSuchenPr(int high, int low, int protocol, bool* found) {
    for (int s = 0; s < 16; ++s)
        if (slotRow(s, 1) == high && (slotRow(s, 2) & 0xFC) == low && slotRow(s, 0) == protocol) {
            if (found) *found = true;
            return s;
        }
    if (found) *found = false;
    for (int s = 0; s < 16; ++s)
        if (slotRow(s, 0) == 0) return s;
    return kNoSlot;
}

int AdressePruefenPr(int a, int protocol) {
    if (a < 0 || a > kcuAddressLimit(protocol)) return 0;
    int high = a >> 6, low = (a * 4) & 0xFF;
    if (protocol == 4) {
        const int h = a / 100, l = a % 100;
        high = (h * 2) | ((l >> 6) & 1);
        low = (l * 4) & 0xFF;
    }
    reglerAdresseHigh = static_cast<uint8_t>(high & 0xFF);
    reglerAdresseLow = static_cast<uint8_t>(low);
    // Only the loco's own slot becomes the controller's; a free slot waits for the log-in answer.
    bool found = false;
    const int slot = Sx2SlotSuchenPr(high & 0xFF, low, protocol, &found);
    if (slot == kNoSlot) {
        plat::messageRequester(lokDbText(417), lokDbText(418));
        return 0;
    }
    if (found) ReglerSlot = slot;
    return 1;
}

std::string testControllerTitle() {
    // The format is named while the controller drives a loco: an SX1 one, or one logged in.
    const bool drives = !systemUnsuitable && (!kcuPath() || loggedIn.set);
    return drives ? plat::utf8Left(lokDbText(236), 20) + "        " + systemFormatName() : lokDbText(236);
}

void testControllerForgetHighlight() {
    const int cell = highlightedCell.exchange(0);
    if (cell) plat::setGadgetBackColour(cell, plat::rgb(255, 255, 255));
}

void testControllerFollowsForm(const std::string& name, bool locoShown, bool stayOpen) {
    if (!plat::windowExists(kRegler)) return;
    // The loco driven so far is let go before the form's loco is taken on, as closing and
    // opening the controller would: its KCU slot goes back.
    releaseLoggedIn();
    const int system = decoderSystem();
    systemUnsuitable = locoShown && !formatSuits(system, lokDbBusValue(0, 110) & 0x0F);
    if (systemUnsuitable && !stayOpen) {
        testControllerWindowClosed();
        formatRefused(system);
        return;
    }
    plat::setGadgetText(1213, name);
    plat::setGadgetRange(1212, 0, sliderMaximum(system));
    sliderHandled = plat::gadgetState(1212);
    if (systemUnsuitable) {
        // A system passed on the way to another (arrow keys in the list) keeps the window; it
        // tells why the loco is not driven.
        ReglerSlot = kNoSlot;
        reglerSx1Adresse = -1;
        boundAddress = formAddress();
        plat::setGadgetText(infoLabel >= 0 ? infoLabel : 1213, lokDbText(404));
        plat::setWindowTitle(kRegler, testControllerTitle());
        return;
    }
    if (infoLabel >= 0) plat::setGadgetText(infoLabel, infoText(system));
    if (kcuPath()) {
        // The previous loco's state is not this one's: the window starts as when it opened, until
        // the log-in answer shows the slot.
        showStep(0);
        plat::setGadgetState(1218, 1);
        plat::setGadgetState(1216, 0);
        plat::setGadgetState(1217, 0);
    }
    bindFormLoco();
    // The new loco's function keys, or the word why it has none.
    if (plat::gadgetState(1214)) FunktionsFensterPr();
    ReglerAnzeigenPr(1);
}

void testControllerAddressTyped() {
    // Under a KCU the loco changes only once the address is confirmed: each digit would log in
    // another loco.
    if (!plat::windowExists(kRegler) || kcuPath()) return;
    reglerSx1Adresse = formAddress();
    ReglerAnzeigenPr(1);
}

void testControllerAddressConfirmed() {
    if (!plat::windowExists(kRegler) || !kcuPath() || formAddress() == boundAddress) return;
    testControllerFollowsForm(plat::trimBlanks(plat::gadgetText(1000)), LokAngezeigt != 0, true);
}

void testControllerLetGo() {
    releaseLoggedIn();
}

bool testControllerSliderMoved() {
    const int position = plat::gadgetState(1212);
    return sliderHandled.exchange(position) != position;
}

void testControllerTypedStep(int64_t typed) {
    // The text shows what the slider takes.
    const int top = std::min(sliderTop, 31);
    if (typed > top || typed < 0)
        showStep(typed < 0 ? 0 : top);
    else
        sliderTo(static_cast<int>(typed));
}

void testControllerShowStep(int step) {
    showStep(step);
}

void testControllerHold() {
    holdUntil = plat::DueTime::after(100).lineMs() + 1;
}

namespace {

// Steps 3 to 8 of the opening: the refusals, then the window bound to the form's loco.
void openTestControllerWindow() {
    if (!SchnittstelleLaeuft) {
        plat::messageRequester(lokDbText(235), lokDbText(345));
        return;
    }
    if (ProgModus) {
        // Leaving programming mode is bounded: a KCU that does not answer cannot hang the window.
        const uint32_t id = progRequestStart(ProgAuftragEnde);
        progRequestWait(id, 3000);
    }
    const int system = decoderSystem();
    if (!formatSuits(system, lokDbBusValue(0, 110) & 0x0F)) {
        formatRefused(system);
        return;
    }
    const int x = plat::windowX(kLokDbFenster) + (plat::windowWidth(kLokDbFenster) - 397) / 2;
    const int y = plat::windowY(kLokDbFenster) + (plat::windowHeight(kLokDbFenster) - 202) / 2;
    if (!plat::openWindow(kRegler, x, y, 397, 202, lokDbText(236), plat::WinSystemMenu | plat::WinTitleBar,
                          kLokDbFenster))
        return;
    labelNumber = 3200;
    infoLabel = -1;
    loggedIn = {};
    boundAddress = -1;
    systemUnsuitable = false;
    functionKeysShown = false;
    lastLocoByte = -1;
    last127 = -1;
    lastFunctions1 = -1;
    lastFunctions2 = -1;
    plat::useGadgetList(kRegler);
    plat::stringGadget(1213, 110, 12, 120, 20, "", plat::GfReadOnly);
    // Widths beyond the given ones where the captions need them and the row has room.
    plat::checkBoxGadget(1214, 250, 12, 140, 20, lokDbText(244));
    plat::stringGadget(1215, 110, 38, 40, 20, "0");
    plat::buttonGadget(1220, 164, 36, 60, 24, lokDbText(181));
    // Text 123 captions the form's second function field; the light box has a text of its own.
    plat::checkBoxGadget(1216, 250, 40, 58, 20, lokDbText(479));
    plat::checkBoxGadget(1217, 310, 40, 60, 20, lokDbText(237));
    plat::trackBarGadget(1212, 20, 62, 340, 30, 0, sliderMaximum(system), plat::GfTicks);
    sliderHandled = 0;
    frame(20, 146, 200, 50, lokDbText(238));
    plat::optionGadget(1218, 30, 166, 90, 20, lokDbText(239));
    plat::optionGadget(1219, 122, 166, 96, 20, lokDbText(240));
    frame(230, 146, 150, 50, lokDbText(241));
    plat::optionGadget(1239, 260, 166, 52, 20, lokDbText(242));
    plat::optionGadget(1240, 320, 166, 40, 20, lokDbText(243));
    label(0, 14, 100, 20, lokDbText(99), plat::GfRight);
    label(0, 41, 100, 20, lokDbText(209), plat::GfRight);
    if (kcuPortIsType5()) {
        frame(230, 98, 150, 44, lokDbText(386));
        plat::buttonGadget(1221, 278, 114, 70, 24, lokDbText(387));
        frame(20, 98, 200, 44, lokDbText(390));
        infoLabel = label(40, 118, 180, 24, infoText(system), plat::GfCenter);
    }
    const std::pair<int, int> keys[] = {{'A', 1239}, {'E', 1240}, {'F', 1214}, {'H', 1217},
                                        {'L', 1216}, {'R', 1219}, {'S', 1220}, {'V', 1218}};
    for (const auto& k : keys) plat::addKeyboardShortcut(kRegler, k.first, k.second);
    for (int i = 0; i < 8; ++i) plat::addKeyboardShortcut(kRegler, '1' + i, 1223 + i);

    bindFormLoco();
    plat::setGadgetText(1213, plat::gadgetText(1000));
    ReglerAnzeigenPr(1);
}

}  // namespace

void ReglerFensterPr() {
    if (plat::windowExists(kRegler)) return;
    // A shown loco whose name was emptied is edited, not a new one; a new loco's input would give
    // way to the loco its made-up name finds. Either input is saved, dropped (the loco as read is
    // the one tested) or kept as the user says before the name is made up.
    if (plat::trimBlanks(plat::gadgetText(1000)).empty() &&
        (LokAngezeigt || locoNamed(plat::trimBlanks(lokDbText(419) + plat::gadgetText(1002))) >= 0)) {
        if (!formMayBeLeft()) return;
        if (LokAngezeigt && LokDbAktuell >= 0 && plat::trimBlanks(plat::gadgetText(1000)).empty())
            LokZeigenPr(1);
    }
    if (plat::trimBlanks(plat::gadgetText(1000)).empty()) {
        plat::setGadgetText(1000, lokDbText(419) + plat::gadgetText(1002));
        if (LokDbSuchenPr()) {
            LokZeigenPr(0);
        } else if (LokAngezeigt) {
            FormularLeerenPr(1);
            LokBildZeigenPr();
        }
    }
    openTestControllerWindow();
}

WindowContents takeTestControllerWindow() {
    WindowContents c = placeOfWindow(kRegler);
    if (!c.open) return c;
    c.states.emplace_back(1214, plat::gadgetState(1214));
    c.texts.emplace_back(1213, plat::gadgetText(1213));
    return c;
}

void reopenTestControllerWindow(const WindowContents& c) {
    if (!c.open) return;
    // The name the form holds stays as typed: the window opens for the form's loco as it stands.
    openTestControllerWindow();
    if (!plat::windowExists(kRegler)) return;
    for (const auto& [nr, state] : c.states)
        if (nr == 1214 && state) {
            plat::setGadgetState(1214, 1);
            FunktionsFensterPr();
        }
    for (const auto& [nr, text] : c.texts) plat::setGadgetText(nr, text);
    plat::moveWindow(kRegler, c.x, c.y);
}

void ReglerSendenPr(int what) {
    const int address = formAddress();
    if (address < 0 || systemUnsuitable) return;
    const int protocol = KcuProtokollCodePr(decoderSystem());
    int step = plat::gadgetState(1212);
    if (step > 0 && protocol != 0 && protocol != 4) ++step;
    if (!kcuPath()) {
        if (address < 0 || address > 111) return;
        // A step beyond the byte's five bits (the next step of a DCC or Motorola loco) would
        // wrap round to a slow one or to a stop.
        int byte = std::min(step, 31);
        if (plat::gadgetState(1219)) byte |= 0x20;
        if (plat::gadgetState(1216)) byte |= 0x40;
        if (plat::gadgetState(1217)) byte |= 0x80;
        if (byte == lokDbBusValue(0, address)) return;
        std::unique_lock<std::recursive_mutex> lock(lokDbErsteSperre, std::try_to_lock);
        if (lock.owns_lock()) {
            BusSchreibListe.clear();
            queueBusWriteLocked(0, address, byte);
        } else {
            BusSchreibWarteListe.clear();
            BusSchreibWarteListe.push_back({0, static_cast<uint16_t>(address), static_cast<uint16_t>(byte)});
        }
        return;
    }
    const int slot = ReglerSlot.load();
    // The slot is the loco's the controller took on, not the one of an address typed since.
    if (slot >= 31 || address != boundAddress) return;
    auto lock = takeSecondLock();
    int superseded = what == 0 ? 3 : (what == 1218 || what == 1219) ? 4 : -1;
    KcuSlotKommandoListe.erase(
        std::remove_if(KcuSlotKommandoListe.begin(), KcuSlotKommandoListe.end(),
                       [&](const KcuSlotKommandoDaten& k) { return k.slot == slot && k.kind == superseded; }),
        KcuSlotKommandoListe.end());
    if (lightAfterLogin == 1) {
        lightAfterLogin = 2;
        if (what == 1216) {
            appendSlotCommand(5, plat::gadgetState(1216) ? 3 : 1, slot);
            return;
        }
        // The light goes out ahead of the first command, which is not dropped for it: a loco
        // that stood still while its slider showed a step would be driven wrongly.
        appendSlotCommand(5, (slotRow(slot, 2) & 3) | 1, slot);
    }
    const bool lightDone = lightAfterLogin == 2;
    if (what == 0) {
        appendSlotCommand(3, step, slot);
    } else if (what == 1218 || what == 1219) {
        if (protocol == 2 && step > 0) {
            appendSlotCommand(3, 0, slot);
            lock.unlock();
            // The loco stops before it turns; input in the pause is handled after the change.
            plat::pauseKeepingEvents(100);
            lock = takeSecondLock();
        }
        appendSlotCommand(4, what == 1219 ? 128 : 0, slot);
    } else if (what == 1216) {
        const bool on = plat::gadgetState(1216) != 0;
        appendSlotCommand(5, on ? (lightDone ? 3 : 2) : (lightDone ? 1 : 0), slot);
    } else if (what >= 1223 && what <= 1230 && plat::gadgetExists(what)) {
        plat::setGadgetState(what, plat::gadgetState(what) ? 0 : 1);
        appendSlotCommand(6, keyBits(1223), slot);
    } else {
        appendSlotCommand(0, 0, slot);
    }
}

void ReglerAnzeigenPr(int force) {
    if (decoderSystem() != 0) return;
    const int address = reglerSx1Adresse.load();
    if (address < 0 || address > 110) return;
    const int e = lokDbBusValue(0, address);
    if (force || e != lastLocoByte) {
        lastLocoByte = e;
        showStep(e & 0x1F);
        testControllerForgetHighlight();
        const int step = e & 0x1F;
        if (step > 0 && !plat::trimBlanks(plat::gadgetText(1122 + step)).empty()) {
            plat::setGadgetBackColour(1122 + step, plat::rgb(240, 150, 150));
            highlightedCell = 1122 + step;
        }
        plat::setGadgetState((e & 0x20) ? 1219 : 1218, 1);
        plat::setGadgetState(1216, (e >> 6) & 1);
        plat::setGadgetState(1217, (e >> 7) & 1);
    }
    const int power = lokDbBusValue(0, 127);
    if (force || power != last127) {
        last127 = power;
        plat::setGadgetState((power & 0x80) ? 1240 : 1239, 1);
    }
    if (functionKeysShown) {
        const int f1 = lokDbBusValue(0, address + 1);
        if (force || f1 != lastFunctions1) {
            lastFunctions1 = f1;
            showKeyBits(1223, f1);
        }
        if (plat::gadgetState(1035)) {
            const int f2 = lokDbBusValue(0, address + 2);
            if (force || f2 != lastFunctions2) {
                lastFunctions2 = f2;
                showKeyBits(1231, f2);
            }
        }
    }
}

void ReglerAnzeigenPr() {
    ReglerAnzeigenPr(0);
}

void Sx1AdressbereichFehlerPr() {
    const int address = reglerSx1Adresse.load();
    if (address > 110) {
        plat::messageRequester("Error", lokDbText(470));
        return;
    }
    if (address < 0 || !plat::windowExists(kRegler) || !holdPassed()) return;
    const int e = lokDbBusValue(0, address);
    showStep(e & 0x1F);
    plat::setGadgetState(1218 + ((e >> 5) & 1), 1);
    plat::setGadgetState(1216, (e >> 6) & 1);
    if (plat::gadgetExists(1217)) plat::setGadgetState(1217, (e >> 7) & 1);
    plat::setGadgetState((lokDbBusValue(0, 109) & 0x80) ? 1240 : 1239, 1);
}

void ReglerSlotAnzeigenPr(int kind, int slot) {
    if (!plat::windowExists(kRegler) || !holdPassed() || slot < 0 || slot >= 32) return;
    const int protocol = KcuProtokollCodePr(currentLocoSnapshot().decoderSystem);
    switch (kind) {
        case 1: {
            int speed = slotRow(slot, 3) & 0x7F;
            if (speed > 0 && protocol != 0 && protocol != 4) --speed;
            showStep(speed);
            break;
        }
        case 2:
            plat::setGadgetState(1216, (slotRow(slot, 2) >> 1) & 1);
            break;
        case 3:
            plat::setGadgetState((slotRow(slot, 3) & 0x80) ? 1219 : 1218, 1);
            break;
        case 4:
            showKeyBits(1223, slotRow(slot, 4));
            break;
        case 5:
            showKeyBits(1231, slotRow(slot, 5));
            break;
        default:
            break;
    }
}

void FunktionsFensterPr() {
    const int system = decoderSystem();
    const int count = functionKeyCount(system);
    if (count < 0) {
        plat::messageRequester(lokDbText(244), lokDbText(298));
        plat::setGadgetState(1214, 0);
    }
    if (!plat::gadgetState(1214)) {
        functionKeysShown = false;
        for (int g = 1223; g <= 1238; ++g) plat::freeGadget(g);
        plat::resizeWindow(kRegler, -1, 202);
        return;
    }
    // Shown again for another loco: its own number of keys.
    for (int g = 1223; g <= 1238; ++g) plat::freeGadget(g);
    plat::resizeWindow(kRegler, -1, count > 8 ? 282 : 246);
    plat::useGadgetList(kRegler);
    for (int k = 0; k < count; ++k) {
        const int i = k % 8;
        plat::buttonGadget(1223 + k, 344 - 47 * i, k < 8 ? 211 : 242, 44, 24, "F" + std::to_string(k + 1),
                           plat::GfToggle);
    }
    if ((system >= 1 && system <= 6) || system == 9) {
        ReglerSlotAnzeigenPr(4, ReglerSlot);
        ReglerSlotAnzeigenPr(5, ReglerSlot);
    }
    functionKeysShown = true;
    ReglerAnzeigenPr(1);
}

void Sx1ZusatzfunktionenPr(int) {
    const int address = formAddress();
    if (address < 0) return;
    if (decoderSystem() == 0) {
        // The controller drives SX1 addresses up to 110; each function byte must still lie
        // within the data addresses 0..111.
        if (address < 0 || address > 110) return;
        {
            auto lock = takeFirstLockPumping();
            queueBusWriteLocked(0, address + 1, keyBits(1223));
        }
        if (plat::gadgetState(1035) && address + 2 <= 111) {
            auto lock = takeFirstLockPumping();
            queueBusWriteLocked(0, address + 2, keyBits(1231));
        }
        return;
    }
    const int slot = ReglerSlot.load();
    if (slot >= 16) return;
    {
        auto lock = takeSecondLock();
        appendSlotCommand(6, keyBits(1223), slot);
    }
    auto lock = takeSecondLock();
    appendSlotCommand(7, keyBits(1231), slot);
}

void kcuSlotRelease(int address, int protocol, int slot) {
    if (slot < 0 || slot >= 32) return;
    KcuSlotKommandoDaten k;
    k.address = address;
    k.addressHigh = reglerAdresseHigh;
    k.addressLow = reglerAdresseLow;
    k.protocol = static_cast<uint8_t>(protocol);
    k.kind = 2;
    k.value = 0;
    k.slot = static_cast<uint8_t>(slot);
    KcuSlotKommandoListe.push_back(k);
}
