/*
 * Fills the shared `services` table with callable members, so that code which knows just that
 * table can show dialogs, update the main window and reach the program's own bus and server
 * functions. connectProgramServices is the entry: it names the main window, lets two helpers bind
 * the GUI members to the platform layer, then copies the program's callbacks out of ProgramParts.
 * Message boxes and toolbar redraws asked for on another thread are handed to the window thread,
 * while a yes/no question asked there is declined.
 */
#include "common/program_services.h"

#include "common/language.h"
#include "common/message_log.h"
#include "layout/address_index.h"
#include "layout/services.h"
#include "platform/gui.h"
#include "platform/sound.h"

namespace {

// Binds the members that need no window or gadget number. The lambdas here capture nothing from
// the program, so they do not depend on ProgramParts.
void connectDialogs() {
    services.text = [](int n) { return languageFileText(n); };
    services.logMessage = [](const MessageText& m) { ProtokollMeldungPr(m); };
    services.messageBox = [](const std::string& caption, const std::string& text, bool error) {
        const int flags = plat::MbOk | (error ? plat::MbIconError : 0);
        // A box from another thread must not hold that thread: the window thread shows it.
        if (plat::isGuiThread())
            plat::messageRequester(caption, text, flags);
        else
            plat::runOnGuiThread([caption, text, flags] { plat::messageRequester(caption, text, flags); });
    };
    services.askYesNo = [](const std::string& caption, const std::string& text) {
        // Waiting for an answer would hold the worker, and widgets belong to the window thread.
        if (!plat::isGuiThread()) {
            // The unasked question goes to the log with its caption, so the user can still see
            // what was wanted. The caller gets the same false as for a "No".
            ProtokollMeldungPr(caption + ": " + text + " - " +
                               settingsLanguageText(kNotAskedOffWindowThreadText));
            return false;
        }
        return plat::messageRequester(caption, text, plat::MbYesNo) == plat::IdYes;
    };
    services.openFileRequester = [](const std::string& title, const std::string& file,
                                    const std::string& pattern) {
        return plat::openFileRequester(title, file, pattern);
    };
    services.saveFileRequester = [](const std::string& title, const std::string& file,
                                    const std::string& pattern) {
        return plat::saveFileRequester(title, file, pattern);
    };
    services.warningBox = [](const std::string& caption, const std::string& text) {
        plat::messageRequester(caption, text, plat::MbOk | plat::MbIconWarning);
    };
    services.shiftHeld = [] { return plat::shiftKeyDown(); };
    // The desk's own part of the index after a layout is read: its locos' addresses.
    services.diagramIndexSteps = registerLocoAddresses;
    services.beep = [](int hz, int ms) { plat::beep(hz, ms); };
    services.screen = [] {
        // Without a screen the defaults of ScreenMetrics go back unchanged and the platform's size
        // calls are skipped.
        ScreenMetrics m;
        if (!plat::screenPresent()) return m;
        m.width = plat::screenWidth();
        m.height = plat::screenHeight();
        m.virtualWidth = plat::virtualScreenWidth();
        m.virtualHeight = plat::virtualScreenHeight();
        m.monitors = plat::monitorCount();
        return m;
    };
}

// The forms on the main window; the platform's widget calls may come from either thread.
void connectMainWindow(const ProgramParts& parts) {
    // Plain copies for the lambdas to capture: `parts` is a reference that need not outlive this
    // call, whereas the lambdas stay in `services`.
    const int window = parts.mainWindow, bar = parts.statusBar, toolbar = parts.toolbar;
    services.postMainWindowMessage = [window](int subCode, int64_t value) {
        // The platform call takes the value before the sub-code, the reverse of the service's own
        // parameter order.
        plat::postWindowMessage(window, plat::WmFensterMeldung, value, subCode);
    };
    services.mainWindowActive = [window] { return plat::activeWindow() == window; };
    services.windowTitle = [window](const std::string& title) { plat::setWindowTitle(window, title); };
    services.logLine = [bar, parts](const std::string& line, bool toList) {
        // The status bar shows the line in either case. The list gets it on request, and then only
        // while the message window exists and its hold toggle is off; position 0 puts the newest
        // line on top.
        plat::setStatusBarText(bar, parts.messageField, line);
        if (toList && plat::windowExists(parts.messageWindow) && plat::gadgetState(parts.messagePause) == 0)
            plat::addGadgetItem(parts.messageList, 0, line);
    };
    services.logField = [bar, field = parts.messageField](const std::string& line) {
        plat::setStatusBarText(bar, field, line);
    };
    services.statusText = [bar](int field, const std::string& text) {
        plat::setStatusBarText(bar, field, text);
    };
    services.statusPicture = [bar](int field, int picture) {
        plat::setStatusBarImageNr(bar, field, picture);
    };
    services.showPageStatus = [bar](const std::string& text) {
        // False tells the caller that there was no status bar to show the text in.
        if (!plat::statusBarExists(bar)) return false;
        plat::setStatusBarText(bar, 0, text, plat::GfCenter);
        return true;
    };
    // The state is the layer's own (any thread); what the program draws for it, the window
    // thread draws.
    services.toolbarButton = [toolbar, changed = parts.toolbarButtonChanged](int button, int state) {
        // The state is set before the callback is handed over, so the program's drawing finds the
        // new state.
        plat::setToolBarButtonState(toolbar, button, state != 0);
        if (changed) plat::runOnGuiThread([changed, button] { changed(button); });
    };
    services.trackPowerOn = [toolbar] { return plat::toolBarButtonState(toolbar, 5); };
    services.setScrollPosition = [scroll = parts.diagramScroll](int x, int y) {
        plat::setScrollX(scroll, x);
        plat::setScrollY(scroll, y);
    };
    services.fillRouteCombo = [combo = parts.routeCombo](const std::vector<std::string>& items) {
        // Emptying first makes a repeated call replace the list instead of lengthening it. The
        // width is measured last because it depends on the items.
        plat::clearGadgetItems(combo);
        plat::appendComboItems(combo, items);
        // The drop-down list shows the longest route name whole.
        plat::setComboListWidth(combo, plat::comboWidestItemWidth(combo));
    };
    services.addAddressListLine = [list = parts.addressList](const std::string& line) {
        // Position -1 appends, so these lines stay in the order they arrive, unlike those of the
        // message list.
        plat::addGadgetItem(list, -1, line);
    };
}

}  // namespace

void connectProgramServices(const ProgramParts& parts) {
    // Every other window and requester of the program is owned by its main window.
    plat::setMainWindow(parts.mainWindow);
    connectDialogs();
    connectMainWindow(parts);
    // From here the program's callbacks are copied as they are. One left empty in `parts` stays
    // empty in `services`, so whoever calls an optional one has to test it first.
    services.busValue = parts.busValue;
    services.busInUse = parts.busInUse;
    services.queueBusWrite = parts.queueBusWrite;
    services.reportSignal = parts.reportSignal;
    services.reportLed = parts.reportLed;
    services.reportDisplayText = parts.reportDisplayText;
    services.handheldNotification = parts.handheldNotification;
    services.controllerLocoField = parts.controllerLocoField;
    services.createOperationLists = parts.createOperationLists;
    services.clearOperationLists = parts.clearOperationLists;
    services.showTimetable = parts.showTimetable;
    logLibraryMessages();
    // A function is passed instead of a finished text, so the word is looked up when it is needed
    // and follows a change of language.
    plat::setRefusedCharacterWord([] { return settingsLanguageText(kRefusedCharacterText); });
}
