#include "editors/diagram_open.h"

#include "common/shared_preferences.h"
#include "layout/diagram_reader.h"
#include "layout/file_names.h"
#include "layout/route_reader.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/text.h"

DiagramOpenVariant gleisbildOeffnenVariante = DiagramOpenVariant::Editor;
bool gemeinsameEinstellungenGelesen = true;

namespace {

DiagramOpenHooks hooks;

// The number in the program's own language file of the track-diagram editor's text: the
// caption, first pattern text and "all files" text of the open requester (42, 44, 45), and the
// message of a file that does not open (1008).
int textNumber(int editorText) {
    switch (gleisbildOeffnenVariante) {
        case DiagramOpenVariant::Editor:
            return editorText;
        case DiagramOpenVariant::RouteEditor:
            return editorText == 1008 ? 400 : editorText;
        case DiagramOpenVariant::TimetableEditor:
            return editorText == 1008 ? 800 : editorText == 42 ? 270 : editorText == 44 ? 271 : 272;
    }
    return editorText;
}

std::string t(int n) {
    return languageText(n);
}

}  // namespace

void setDiagramOpenHooks(const DiagramOpenHooks& h) {
    hooks = h;
}

int GleisbildOeffnenPr(int8_t ask) {
    return GleisbildOeffnenPr(ask, GleisbildDateiName);
}

int GleisbildOeffnenPr(int8_t ask, const std::string& vorgabe) {
    const bool editor = gleisbildOeffnenVariante == DiagramOpenVariant::Editor;
    // Unsaved changes are dropped only when the user says so.
    if (hooks.confirmDiscardChanges && !hooks.confirmDiscardChanges()) return 0;
    std::string name = vorgabe;
    if (ask || !gemeinsameEinstellungenGelesen) {
        const std::string gewaehlt = plat::openFileRequester(
            t(textNumber(42)), vorgabe, t(textNumber(44)) + "|*.BWS|  " + t(textNumber(45)) + "|*.*");
        // A cancelled requester keeps the current name: a later save still has its file.
        if (gewaehlt.empty()) return 0;
        name = plat::toProgramPath(gewaehlt);
    }
    if (name.empty()) return 0;

    std::string ersteZeile;
    if (plat::readFirstLine(plat::resolvePath(name), ersteZeile) != plat::FileStatus::Ok) {
        // A file that does not open changes nothing: the diagram, its name and title stay.
        plat::logMessage(t(textNumber(1008)) + name);
        return 0;
    }
    // The route and timetable editors read the file whatever its first line says.
    if (editor && ersteZeile != "RXV-GB-V3") {
        const std::string frage = name + "    \n\n" + t(46) + "\n" + t(47) + "\n\n" + t(48) + "    ";
        if (plat::messageRequester(t(42), frage, plat::MbYesNo | plat::MbIconQuestion | plat::MbDefButton2) !=
            plat::IdYes)
            return 0;
    }

    // The reader fills empty tables and replaces the diagram only once the file is open.
    const std::string bisher = GleisbildDateiName;
    GleisbildDateiName = name;
    if (!GleisbildDateiLesenPr()) {
        GleisbildDateiName = bisher;
        return 0;
    }
    removeRepeatedBlockSegments();
    if (!editor) {
        FahrstrassenDateiName = routeFileNameFor(name);
        if (hooks.readRoutes)
            hooks.readRoutes();
        else
            FahrstrassenDateiLesenPr();
    }
    GleisbildGeladen = true;
    if (hooks.opened) hooks.opened(name);
    return 1;
}

std::function<std::string(int)> startFileChooserText;

void AutoLadenDateiWaehlenPr(int diagram) {
    const auto t = [](int n) { return startFileChooserText ? startFileChooserText(n) : languageText(n); };
    if (diagram == 1) {
        const std::string start = !plat::trimBlanks(AutoLoadBWS).empty()          ? AutoLoadBWS
                                  : !plat::trimBlanks(GleisbildDateiName).empty() ? GleisbildDateiName
                                                                                  : std::string();
        const std::string gewaehlt =
            plat::openFileRequester(t(42), start, t(44) + "|*.bws|  " + t(45) + "|*.*");
        if (!gewaehlt.empty()) plat::setGadgetText(188, plat::toProgramPath(gewaehlt));
        return;
    }
    // The editor's and the launcher's files hold the caption and file type under 84 and 85 (the
    // desk's 440 and 441 lie beyond the editor's short texts).
    const std::string start = !plat::trimBlanks(AutoLoadFP3).empty() ? AutoLoadFP3 : std::string();
    const std::string gewaehlt = plat::openFileRequester(t(84), start, t(85) + "|*.fp3|  " + t(45) + "|*.*");
    if (!gewaehlt.empty()) plat::setGadgetText(189, plat::toProgramPath(gewaehlt));
}
