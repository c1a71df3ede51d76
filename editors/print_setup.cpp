/*
 * Starts a print job and keeps its page measurements in DruckSeiteDaten, from which the
 * conversions compute printer pixels; they therefore need a successful DruckerEinrichtenPr first.
 */
#include "editors/print_setup.h"

#include <cmath>

#include "platform/printing.h"

DruckSeiteRecord DruckSeiteDaten;

int DruckerEinrichtenPr(const std::string& jobTitel) {
    plat::PrintPage page;
    // On failure the measurements of the previous job stay in place.
    if (!plat::startPrintJob(jobTitel, page)) return 0;
    DruckSeiteDaten.breitePixel = page.widthPx;
    DruckSeiteDaten.hoehePixel = page.heightPx;
    DruckSeiteDaten.breiteMm = static_cast<float>(page.widthMm);
    DruckSeiteDaten.hoeheMm = static_cast<float>(page.heightMm);
    // A page width of zero millimetres gives the factor 0 instead of a division by zero;
    // DruckMmXPr then returns 0.
    DruckSeiteDaten.pixelProMmX = page.widthMm > 0 ? static_cast<float>(page.widthPx / page.widthMm) : 0.0f;
    DruckSeiteDaten.pixelProMmY =
        page.heightMm > 0 ? static_cast<float>(page.heightPx / page.heightMm) : 0.0f;
    return 1;
}

int DruckMmXPr(float mm) {
    return static_cast<int>(std::lround(mm * DruckSeiteDaten.pixelProMmX));
}

int DruckMmYPr(float mm) {
    return static_cast<int>(std::lround(mm * DruckSeiteDaten.pixelProMmY));
}

int DruckMassPr(float cm) {
    return static_cast<int>(std::lround(cm * (DruckSeiteDaten.breitePixel / 29.7)));
}

int DruckMassHochPr(float cm) {
    return static_cast<int>(std::lround(cm * (DruckSeiteDaten.breitePixel / 21.0)));
}

bool DruckAuftragBeendenPr() {
    return plat::endPrintJob();
}
