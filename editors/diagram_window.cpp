#include "editors/diagram_window.h"

#include <cerrno>
#include <string>

#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/pages.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/image.h"

bool GleisbildFensterEinrichtenPr() {
    if (!plat::windowExists(kGleisbildFenster)) return false;
    if (!plat::statusBarExists(kGleisbildStatus)) {
        plat::createStatusBar(kGleisbildStatus, kGleisbildFenster);
        plat::addStatusBarField(kGleisbildStatus, 90);
        plat::addStatusBarField(kGleisbildStatus, 520);
        shownPage = 1;  // a new window shows the first page
        plat::setStatusBarText(kGleisbildStatus, 0, pageStatusText(), plat::GfCenter);
    }
    takePageLayoutSize();
    const int w = GleisbildBreite, h = GleisbildHoehe;
    if (!plat::imageExists(kDiagramImage)) {
        // Without the diagram image the editor still runs: the user can write the routes or
        // the timetable already edited.
        errno = 0;
        if (w <= 0 || h <= 0 || !plat::createImage(kDiagramImage, w, h, diagramColour(ColBackground))) {
            const int code = errno != 0 ? errno : ENOMEM;
            plat::messageRequester("Error", "Error-LE: " + std::to_string(code),
                                   plat::MbOk | plat::MbIconError);
            return false;
        }
    } else {
        plat::DrawPass pass(kDiagramImage);
        if (pass)
            plat::box(0, 0, plat::imageWidth(kDiagramImage), plat::imageHeight(kDiagramImage),
                      diagramColour(ColBackground));
    }
    if (!plat::gadgetExists(kGleisbildScroll)) {
        plat::useGadgetList(kGleisbildFenster);
        plat::scrollAreaGadget(kGleisbildScroll, 0, 27, plat::windowWidth(kGleisbildFenster),
                               plat::windowHeight(kGleisbildFenster) - 70, w, h, 10);
        plat::imageGadget(kGleisbildBildGadget, 0, 0, w, h, kDiagramImage);
        plat::closeGadgetList();
    }
    // Lets the window paint before the caller goes on; what the user did meanwhile stays queued
    // for the program's loop.
    plat::pauseKeepingEvents(0);
    return true;
}
