// The status text, the change history window, and the two web pages, which open in the
// desktop browser.
#include "common/language.h"
#include "launcher/launcher.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/gui.h"

namespace {
void openPage(const std::string& address) {
    if (address.empty()) {
        plat::messageRequester("RX-VELON", languageFileText(309), plat::MbOk | plat::MbIconInfo);
        return;
    }
    if (!plat::openUrl(address))
        plat::messageRequester("RX-VELON", languageFileText(310) + "\n" + address,
                               plat::MbOk | plat::MbIconWarning);
}
}  // namespace

namespace {
// After a language is chosen in the menu the status line says where that language goes: the
// control desk takes it when the settings are confirmed, every other program keeps its own.
// The note stays until the status text is set anew (the launcher built anew).
bool languageNoteShown = false;
}  // namespace

std::string statusTextNow() {
    if (languageNoteShown) return "   " + languageFileText(345);
    return "   " + languageFileText(115) + std::string(20, ' ') + languageFileText(137);
}

void StatusTextPr() {
    languageNoteShown = false;
    plat::setStatusBarText(kStatusLeiste, 2, statusTextNow());
}

void showLanguageNote() {
    languageNoteShown = true;
}

void AenderungenFensterPr() {
    if (plat::windowExists(kAenderungenFenster)) return;
    std::vector<std::string> lines;
    if (plat::readLines("Veraenderungen.txt", lines) != plat::FileStatus::Ok) return;
    if (!plat::openWindow(kAenderungenFenster, 0, 0, 600, 400, languageFileText(114),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinScreenCentered, kHauptFenster))
        return;
    plat::editorGadget(85, 5, 5, 590, 390);
    plat::setGadgetBackColour(85, plat::rgb(255, 255, 208));
    for (const std::string& line : lines) plat::addEditorLine(85, line);
}

void WebFensterPr() {
    openPage(WebSeiteAdresse);
}

void UpgradeFensterPr() {
    openPage(UpgradeSeiteAdresse);
}
