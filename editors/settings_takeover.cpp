#include "editors/settings_takeover.h"

#include <string>

#include "common/digits.h"
#include "common/geometry.h"
#include "common/language.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/pages.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/text.h"

namespace {

void warn(int text) {
    plat::messageRequester(SetupTextTabelle[1], SetupTextTabelle[text], plat::MbOk);
}

}  // namespace

int EinstellungenUebernehmenVariantePr(int8_t take, TakeOverVariant variant) {
    if (!take) {
        if (variant == TakeOverVariant::Editor) {
            const auto& hooks = settingsWindowHooks();
            closeSettingsWindow();
            if (hooks.repaintDiagramArea) hooks.repaintDiagramArea();
        } else {
            closeSettingsWindow();
        }
        return 0;
    }
    int code = kTakeOverDone;
    bool refused = false;

    // The signal time: digits with a point or a comma (the German field shows one), below 10.
    const std::string entered = plat::gadgetText(153);
    const std::string pointed = plat::withDecimalPoint(entered);
    float sigZeit = 0;
    const bool sigOk = signalTimeFromText(pointed, sigZeit);
    std::string ohnePunkte;
    for (char c : pointed)
        if (c != '.') ohnePunkte += c;
    if (!sigOk || NichtZiffernZaehlenPr(ohnePunkte) > 0) {
        plat::messageRequester(SetupTextTabelle[1], SetupTextTabelle[101] + entered + SetupTextTabelle[102],
                               plat::MbOk);
        code = kTakeOverSignalTime;
        if (!sigOk) refused = true;
    }
    const int64_t seite = plat::parseIntPrefix(plat::gadgetText(194));
    const auto& hooks = settingsWindowHooks();
    const int seiten = hooks.pageCount ? hooks.pageCount() : SeitenAnzahl;
    if (seite < 1 || seite > seiten) {
        warn(103);
        code = kTakeOverStartPage;
        refused = true;
    }
    // Nothing is taken while a warning stands: an unreadable signal time or a start page the
    // layout does not have would otherwise be written to the shared file and met by every
    // program at its next start. The user corrects the field and confirms again.
    if (!refused) {
        takeOverSettingsValues(sigZeit);
        ClientServerName = plat::gadgetText(184);
        ClientServerPort = static_cast<int32_t>(plat::parseIntPrefix(plat::gadgetText(185)));
    }
    if (variant == TakeOverVariant::Launcher) return code;
    if (code == kTakeOverDone) {
        if (hooks.redrawDiagram) hooks.redrawDiagram();
    } else {
        plat::setActiveGadget(code == kTakeOverStartPage ? 194 : 153);
    }
    return refused ? code : 0;
}
