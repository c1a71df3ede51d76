/*
 * Carries the layout code's requests to the program that filled `services` and settles what
 * happens when a request has no taker: it is dropped, answered with a fixed value, logged or kept
 * in a list. Calling an empty std::function throws, which is why a field is tested before it is
 * called. Status and log texts take a longer way: they are first stored as parts in the one
 * KeptStatus and then handed on, both under its lock. showStatusTextsAgain later renders the same
 * parts once more.
 */
#include "layout/services.h"

#include <mutex>

#include "platform/log.h"

ProgramServices services;
std::vector<std::string> routeComboEntries;
std::vector<std::string> addressListLines;

namespace {
// German words for the texts the layout code shows when no language file is connected.
const char* fallbackText(int n) {
    // A number without a case gives "" and not a null pointer, because languageText turns the
    // result straight into a std::string.
    switch (n) {
        case 29:
            return "Seite";
        case 30:
            return "von";
        case 201:
            return "Lok";
        case 202:
            return "Block";
        case 203:
            return "Weiche";
        case 204:
            return "Weiche-RM";
        case 205:
            return "Signal";
        case 206:
            return "Taster";
        case 207:
            return "Taster-Multi";
        case 208:
            return "LED";
        case 209:
            return "Drehscheibe";
        default:
            return "";
    }
}

// Common path of showMessageBox and showErrorBox. Without a connected box both kinds give the same
// log line: caption "A" and text "B" become "A: B".
void messageBox(const std::string& caption, const std::string& text, bool error) {
    if (services.messageBox)
        services.messageBox(caption, text, error);
    else
        plat::logMessage(caption + ": " + text);
}
}  // namespace

std::string languageText(int n) {
    return services.text ? services.text(n) : fallbackText(n);
}

void showMessageBox(const std::string& caption, const std::string& text) {
    messageBox(caption, text, false);
}

void showErrorBox(const std::string& caption, const std::string& text) {
    messageBox(caption, text, true);
}

// With nobody to ask the answer is No, so a step that needs consent is left out; the loco
// exchanges of the state files, for example, then stay undone.
bool askYesNo(const std::string& caption, const std::string& text) {
    return services.askYesNo ? services.askYesNo(caption, text) : false;
}

namespace {

// What the status bar shows, as its parts: fields 0..9, and the message field with the time
// before its message. One lock orders the keeping and the writing, so that the last text kept
// is the last one written, whichever thread writes.
constexpr int kKeptFields = 10;
// The lock is held while a connected service runs. It is recursive so that such a service may set
// another status text on the same thread without blocking itself. It must not wait for a second
// thread that wants to set a text.
struct KeptStatus {
    std::recursive_mutex lock;
    MessageText fields[kKeptFields];
    std::string logLead;
    MessageText logText;
};
// The local static is built on the first call, and the language makes that safe when two threads
// arrive together.
KeptStatus& keptStatus() {
    static KeptStatus k;
    return k;
}

}  // namespace

void showMessageLine(const MessageText& text) {
    if (services.logMessage)
        services.logMessage(text);
    else
        plat::logMessage(text.str());
}

void showLogLine(const std::string& line, bool toList) {
    // The empty lead also replaces the one kept from the previous line; otherwise an old time
    // would appear before this text when it is shown again.
    showLogLine(std::string(), MessageText(line), toList);
}

void showLogLine(const std::string& lead, const MessageText& text, bool toList) {
    KeptStatus& k = keptStatus();
    std::lock_guard<std::recursive_mutex> l(k.lock);
    k.logLead = lead;
    k.logText = text;
    if (services.logLine) services.logLine(lead + text.str(), toList);
}

int busImageValue(int bus, int address) {
    // Both upper limits are included: bus 8 and address 128 are read, bus 9 or address 129 give 0.
    // A caller cannot tell that 0 from a stored zero.
    if (bus < 0 || bus > 8 || address < 0 || address > 128 || !services.busValue) return 0;
    return services.busValue(bus, address);
}

bool busInUse(int bus) {
    return services.busInUse ? services.busInUse(bus) : false;
}

void queueBusWrite(int bus, int address, int value, int source) {
    if (services.queueBusWrite) services.queueBusWrite(bus, address, value, source);
}

void postMainWindowMessage(int subCode, int64_t value) {
    if (services.postMainWindowMessage) services.postMainWindowMessage(subCode, value);
}

void setStatusText(int field, const std::string& text) {
    setStatusText(field, MessageText(text));
}

void setStatusText(int field, const MessageText& text) {
    KeptStatus& k = keptStatus();
    std::lock_guard<std::recursive_mutex> l(k.lock);
    // Only fields 0..9 are kept. A text for field 10 is still handed to the service, but
    // showStatusTextsAgain will not repeat it.
    if (field >= 0 && field < kKeptFields) k.fields[field] = text;
    if (services.statusText) services.statusText(field, text.str());
}

void showStatusTextsAgain() {
    KeptStatus& k = keptStatus();
    std::lock_guard<std::recursive_mutex> l(k.lock);
    for (int field = 0; field < kKeptFields; ++field)
        if (!k.fields[field].empty() && services.statusText)
            services.statusText(field, k.fields[field].str());
    // Uses logField and not logLine, so the repeated message changes the message field without
    // being added to the message window's list a second time.
    if (!k.logText.empty() && services.logField) services.logField(k.logLead + k.logText.str());
}

void setStatusPicture(int field, int picture) {
    if (services.statusPicture) services.statusPicture(field, picture);
}

bool showPageStatus(const std::string& text) {
    return services.showPageStatus ? services.showPageStatus(text) : false;
}

void setToolbarButton(int button, int state) {
    if (services.toolbarButton) services.toolbarButton(button, state);
}

bool trackPowerOn() {
    return services.trackPowerOn ? services.trackPowerOn() : false;
}

bool shiftHeld() {
    return services.shiftHeld ? services.shiftHeld() : false;
}

void beepSound(int hz, int ms) {
    if (services.beep) services.beep(hz, ms);
}

void setDiagramScrollPosition(int x, int y) {
    if (services.setScrollPosition) services.setScrollPosition(x, y);
}

void timetablePosition(int& sequence, int& action) {
    // Cleared before the call, so the caller reads 0 and 0 when nothing is connected, whatever its
    // variables held.
    sequence = action = 0;
    if (services.timetablePosition) services.timetablePosition(sequence, action);
}

bool mainWindowActive() {
    return services.mainWindowActive ? services.mainWindowActive() : true;
}

ScreenMetrics screenMetrics() {
    return services.screen ? services.screen() : ScreenMetrics{};
}

void fillRouteCombo(const std::vector<std::string>& items) {
    if (services.fillRouteCombo) services.fillRouteCombo(items);
}

void addAddressListLine(const std::string& line) {
    if (services.addAddressListLine)
        services.addAddressListLine(line);
    else
        addressListLines.push_back(line);
}

bool controllerLocoField(int controller, std::string& name) {
    // Without a service `name` keeps the caller's old content, so the result has to be tested
    // before the name is used.
    return services.controllerLocoField ? services.controllerLocoField(controller, name) : false;
}

void reportSignal(int signal, int aspect) {
    if (services.reportSignal) services.reportSignal(signal, aspect);
}

bool reportLed(int led, int state) {
    // Without a reporter the left side is already true and the call is skipped. The caller then
    // takes the state as reported and has no reason to try again.
    return !services.reportLed || services.reportLed(led, state);
}

bool reportDisplayText(int display, const std::string& text) {
    return !services.reportDisplayText || services.reportDisplayText(display, text);
}

void queueHandheldNotification(int code, int object, int state) {
    if (services.handheldNotification) services.handheldNotification(code, object, state);
}

void createOperationLists() {
    if (services.createOperationLists) services.createOperationLists();
}

void clearOperationLists() {
    if (services.clearOperationLists) services.clearOperationLists();
}

void setMainWindowTitle(const std::string& title) {
    if (services.windowTitle) services.windowTitle(title);
}

std::string openFileRequest(const std::string& title, const std::string& file, const std::string& pattern) {
    return services.openFileRequester ? services.openFileRequester(title, file, pattern) : std::string();
}

std::string saveFileRequest(const std::string& title, const std::string& file, const std::string& pattern) {
    return services.saveFileRequester ? services.saveFileRequester(title, file, pattern) : std::string();
}

void showWarningBox(const std::string& caption, const std::string& text) {
    // Does not pass through messageBox: with only that service connected, a warning still goes to
    // the library log.
    if (services.warningBox)
        services.warningBox(caption, text);
    else
        plat::logMessage(caption + ": " + text);
}

void showTimetableAgain() {
    if (services.showTimetable) services.showTimetable();
}
