#include "editors/window_title.h"

#include <QImage>

#include "common/icons.h"
#include "editors/diagram_open.h"
#include "layout/draw_diagram.h"
#include "layout/services.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "platform/text.h"

int IconDrucker = 0, IconEnde = 0, IconHilfe = 0, IconNeu = 0, IconZahnraeder = 0, IconOpen = 0,
    IconDiskette = 0;
IconProgram werkzeugBilderProgramm = IconProgram::DiagramEditors;

namespace {

constexpr int kVersionHaupt = 4;
constexpr int kVersionNeben = 22;
constexpr int kErstesIconBild = 901;

std::string version() {
    return "V" + std::to_string(kVersionHaupt) + "." + plat::zeroPad(kVersionNeben, 2);
}

// A small picture drawn for the numbers the program holds in its data: a frame with a mark.
void drawnPicture(int nr, int size, plat::Colour colour) {
    if (plat::imageExists(nr)) return;
    plat::createImage(nr, size, size, 0xFFFFFF);
    plat::DrawPass pass(nr);
    if (!pass) return;
    plat::boxOutline(1, 1, size - 2, size - 2, colour);
    plat::box(size / 2 - 2, size / 2 - 2, 4, 4, colour);
}

// The direction icons of status field 3: an arrow per lock, 126 the free pointer.
void directionPicture(int nr, int dx, int dy) {
    plat::createImage(nr, 16, 16, 0xFFFFFF);
    plat::DrawPass pass(nr);
    if (!pass) return;
    if (dx == 0 && dy == 0) {
        plat::triangle(3, 2, 3, 13, 11, 9, plat::rgb(0, 0, 0));
        return;
    }
    plat::lineXY(8 - 6 * dx, 8 - 6 * dy, 8 + 6 * dx, 8 + 6 * dy, plat::rgb(0, 0, 160));
    plat::circle(8 + 6 * dx, 8 + 6 * dy, 2, plat::rgb(0, 0, 160));
}

}  // namespace

std::string FensterTitelPr() {
    // The route and timetable editors put a blank in front and name themselves in text 55.
    if (gleisbildOeffnenVariante != DiagramOpenVariant::Editor)
        return FensterTitelMitBlankPr(languageText(55));
    return "RX-VELON Client  " + languageText(40) + "          " + version();
}

std::string FensterTitelMitBlankPr(const std::string& programName) {
    return " RX-VELON Client  " + programName + "          " + version();
}

void WerkzeugBilderLadenPr() {
    for (int language = 1; language <= 4; ++language)
        plat::setImage(132 + language, icons::languagePicture(language));
    plat::setImage(278, icons::drawSymbol(icons::Symbol::Help, 16));
    for (int lamp = 128; lamp <= 132; ++lamp) plat::setImage(lamp, icons::statusLampPicture(lamp));

    // The icon files lie below the installation's base folder; a missing one stays without a
    // picture and without a message.
    struct IconDatei {
        const char* pfad;
        int* bild;
    };
    const IconDatei dateien[] = {
        {"\\Common\\ICONS\\Drucker.ico", &IconDrucker},       {"\\Common\\ICONS\\Ende.ico", &IconEnde},
        {"\\Common\\ICONS\\Hilfe.ico", &IconHilfe},           {"\\Common\\ICONS\\Neu.ico", &IconNeu},
        {"\\Common\\ICONS\\Zahnraeder.ico", &IconZahnraeder}, {"\\Common\\ICONS\\Open.ico", &IconOpen},
        {"\\Common\\ICONS\\Diskette.ico", &IconDiskette}};
    int nr = kErstesIconBild;
    for (const IconDatei& d : dateien) {
        const std::string pfad = plat::resolvePath(std::string("C:\\Velprojekt_V4_520") + d.pfad);
        *d.bild = plat::loadImageFile(nr, pfad, plat::systemColourButtonFace()) ? nr : 0;
        ++nr;
    }

    createSignalPictures();
    // The track-diagram editor's own pictures: its palettes' marks and the direction icons.
    if (werkzeugBilderProgramm == IconProgram::Launcher ||
        gleisbildOeffnenVariante != DiagramOpenVariant::Editor)
        return;
    for (int n : {4, 5, 6, 7, 25, 26, 27, 28, 99, 100, 101, 102, 33, 34, 39, 40})
        drawnPicture(n, 16, plat::rgb(64, 64, 64));
    directionPicture(122, 1, 0);
    directionPicture(123, 0, 1);
    directionPicture(124, 1, 1);
    directionPicture(125, 1, -1);
    directionPicture(126, 0, 0);
}
