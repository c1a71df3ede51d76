// The editor's tools: entering and leaving them, the two symbol palettes, the previews that
// follow the mouse on the preview layer, the select tool's click and marking rectangle, and
// the dot grid switch.
#include <QImage>
#include <algorithm>

#include "common/geometry.h"
#include "common/views.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_views.h"
#include "diagram_editor/picture_strips.h"
#include "diagram_editor/tools/tools.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/tables.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/gui_fit.h"
#include "platform/text.h"

int32_t EditModus = 0;
int32_t WeichenPaletteOffen = 0;
int32_t SignalPaletteOffen = 0;
int8_t TasterModusAktiv = 0;
int8_t LedModusAktiv = 0;
int32_t TextModusAktiv = 0;
int32_t SymbolModusAktiv = 0;
std::string TextVorgabe;
uint8_t GewaehltesSymbol = 0;
int8_t VorschauGezeichnet = 0;
int32_t VorschauL[2] = {0, 0};
uint8_t SignalRichtung = 0;
int8_t RasterAn = 0;
int32_t MarkierZaehler = 0;
int32_t MarkierAnker[2] = {0, 0};
int32_t MarkierEcke[2] = {0, 0};
bool rechteTasteGehalten = false;

namespace {

// The turnout palette's buttons with their symbol codes, in the table's order.
constexpr int kWeichenCodes[24] = {4,  3,  2,  1,  8,  7,  6,  5,  9,  13, 16, 12,
                                   15, 10, 14, 11, 20, 21, 23, 22, 30, 31, 33, 32};
// Each button's picture in the strip (1-based); the signals' kept the first 17 pictures'
// order when each of their buttons got a picture of its own (18 to 27).
constexpr int kWeichenBilder[24] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                    13, 14, 15, 16, 21, 22, 23, 24, 17, 18, 19, 20};
constexpr int kSignalBilder[27] = {1,  2,  3,  4,  5,  6,  7,  8,  18, 19, 20, 21, 9, 10,
                                   11, 12, 22, 23, 24, 25, 14, 15, 16, 17, 13, 26, 27};
constexpr int kWeichenTips[6] = {200, 201, 202, 202, 203, 204};
// The aspect a palette picture shows per drawn kind (1..7), chosen so that kinds sharing a head
// still differ: a lit third lamp for 3, red with white for 4, the mixed pair for 6.
constexpr int kPaletteAspect[8] = {0, 1, 1, 2, 3, 0, 3, 1};
constexpr int kSignalTips[9] = {213, 214, 215, 216, 217, 290, 361, 366, 367};

// The button (0-based) whose picture is strip cell `cell` (0-based).
template <size_t N>
int buttonOfPicture(const int (&bilder)[N], int cell) {
    return static_cast<int>(std::find(bilder, bilder + N, cell + 1) - bilder);
}

void closePalettes() {
    if (WeichenPaletteOffen) WeichenPaletteSchliessenPr(0);
    if (SignalPaletteOffen) SignalPaletteSchliessenPr(0);
}

// Captions in a title bar are bold, in the window manager's font, often larger than ours; the
// bar's icon, buttons and margins take about 100 pixels beside them (openbox).
constexpr int kTitelSchrift = 11;
constexpr int kTitelleistenRand = 140;

void paletteWindow(int window, int w, int h, int titleText) {
    // The caption goes without the leading blanks that kept it off the small tool caption's
    // icon, which a window manager's title bar does not have.
    const std::string titel = T(titleText);
    w = titleBarWidth(w, titel);
    const FensterGeometrieDaten& g = FensterGeometrieTabelle[window];
    int x = g.x, y = g.y;
    // Below the menu and the tool bar the user works with beside it.
    constexpr int kGap = 10;
    const int barsBottom = editorBarsBottom();
    const int mainLeft = plat::windowX(kEditorFenster);
    const int mainRight =
        mainLeft + plat::windowFrameLeft(kEditorFenster) * 2 + plat::windowWidth(kEditorFenster);
    if ((x == 0 && y == 0) || hasStandardPlaceSize(g)) {
        // No place of its own yet: beside the main window when the screen has room there, so that
        // it hides nothing of the diagram, else at the drawing area's top right corner. A place
        // the user gives it later is kept, over the drawing area too.
        y = barsBottom + kGap;
        if (mainRight + kGap + w <= plat::screenWidth())
            x = mainRight + kGap;
        else
            x = mainLeft + plat::windowFrameLeft(kEditorFenster) + plat::windowWidth(kEditorFenster) - w -
                plat::scrollBarWidth() - 2 * kGap;
    } else if (y < barsBottom && x < mainRight && x + w > mainLeft) {
        y = barsBottom + kGap;  // a place kept from elsewhere would cover the bars
    }
    (void)h;
    if (!plat::openWindow(window, x, y, w, h, titel,
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinTool | plat::WinStayOnTop,
                          kEditorFenster))
        return;
    markWindowOpen(window);
}

// Drawing on the preview layer in XOR, so the same drawing again removes it.
class PreviewPass {
  public:
    // The drawers draw into the thread's open diagram drawing: for this pass that is the layer.
    PreviewPass() : pass_(kVorschauBild), vorher_(ZeichenDc) {
        if (!pass_) return;
        plat::setXorMode(true);
        ZeichenDc = kVorschauBild;
    }
    ~PreviewPass() {
        if (!pass_) return;
        plat::setXorMode(false);
        ZeichenDc = vorher_;
    }
    explicit operator bool() const { return pass_.ok(); }

  private:
    plat::DrawPass pass_;
    int vorher_;
};

void modeEndWith(int own, int fallback, int32_t flag) {
    releaseTool(own);
    if (flag != 0) {
        pressTool(fallback);
        EditModus = fallback;
    }
}

}  // namespace

int editorBarsBottom() {
    return plat::windowY(kEditorFenster) + plat::windowFrameTop(kEditorFenster) +
           plat::toolBarHeight(kEditorToolbar);
}

int titleBarWidth(int w, const std::string& titel) {
    return std::max(w, plat::textWidth(kTitelSchrift, titel) + kTitelleistenRand);
}

bool isToolNumber(int n) {
    return n >= 15 && n <= 26 && n != 23;
}

namespace {
// The tool button the editor shows pressed: the one it pressed last or saw pressed after a
// command of its loop. A click the editor refuses presses a button too (the toolkit's radio
// group does so at once); this one is pressed again then.
int gezeigtesWerkzeug = 0;
}  // namespace

void pressTool(int n) {
    plat::setToolBarButtonState(kEditorToolbar, n, true);
    // The tool pressed is the tool that runs.
    if (isToolNumber(n)) gezeigtesWerkzeug = EditModus = n;
}
void releaseTool(int n) {
    plat::setToolBarButtonState(kEditorToolbar, n, false);
    if (n == gezeigtesWerkzeug) gezeigtesWerkzeug = 0;
}

int shownTool() {
    return gezeigtesWerkzeug;
}

void pressToolAfterMove(int own, int before) {
    pressTool(before == own || !isToolNumber(before) ? 15 : before);
}

void noteShownTool() {
    gezeigtesWerkzeug = 0;
    for (int n = 15; n <= 26; ++n)
        if (isToolNumber(n) && toolDown(n)) gezeigtesWerkzeug = n;
    // The tool shown is the tool that runs: a tool ended by Esc or a close box, which pressed
    // the select tool, never comes back with a language switch or at the next start.
    if (gezeigtesWerkzeug != 0) EditModus = gezeigtesWerkzeug;
}

void toolBarAsShown(int item) {
    if (isToolNumber(item)) {
        if (gezeigtesWerkzeug != 0)
            pressTool(gezeigtesWerkzeug);
        else
            releaseTool(item);
    } else if (item == 55) {
        plat::setToolBarButtonState(kEditorToolbar, 55, RasterAn != 0);
    } else if ((item >= 709 && item <= 732) || (item >= 754 && item <= 780)) {
        // A palette shows the symbol chosen, or none.
        WeichenPaletteLoesenPr();
        SignalPaletteLoesenPr();
        for (int b = 709; b <= 732; ++b)
            if (GewaehltesSymbol != 0 && weichenSymbolVonKnopf(b) == GewaehltesSymbol &&
                plat::windowExists(kWeichenPalette))
                plat::setToolBarButtonState(kWeichenToolbar, b, true);
        if (GewaehltesSymbol >= 35 && GewaehltesSymbol <= 61 && plat::windowExists(kSignalPalette))
            plat::setToolBarButtonState(kSignalToolbar, 754 + (GewaehltesSymbol - 35), true);
    }
}
bool toolDown(int n) {
    return plat::toolBarButtonState(kEditorToolbar, n);
}

void refreshDrawingArea() {
    plat::clearGadgetOverlay(kZeichenBildGadget);
}

int editorRedraw() {
    // The editor's build of the whole-diagram redraw: the dot grid first, the rubber band on
    // top, and the drawing area refreshed from the picture.
    {
        plat::DrawPass pass(kDiagrammBild);
        if (pass)
            plat::box(0, 0, plat::imageWidth(kDiagrammBild), plat::imageHeight(kDiagrammBild),
                      static_cast<plat::Colour>(FarbTabelle[ColBackground]));
    }
    BildZeichnenPr();
    noteDiagramDrawn();
    if (!GummibandListe.empty()) GummibandZeichnenPr(0, 1);
    refreshDrawingArea();
    return 0;
}

int ModusWechselnPr(int32_t mode, int8_t flag) {
    if (GummibandAktiv) {
        plat::messageRequester(T(5), T(1002) + "\n" + T(1003), plat::MbOk | plat::MbIconInfo);
        pressTool(16);
        return 1;
    }
    TasterModusAktiv = 0;
    LedModusAktiv = 0;
    SymbolModusAktiv = 0;
    if (flag == 0) return 0;
    switch (mode) {
        case 15:
            closePalettes();
            VorschauGezeichnet = 0;
            editorRedraw();
            break;
        case 16:
            break;
        case 17:
            if (SignalPaletteOffen) SignalPaletteSchliessenPr(0);
            pressTool(17);
            WeichenPaletteOffen = 17;
            VorschauGezeichnet = 0;
            WeichenPaletteOeffnenPr();
            break;
        case 18:
            if (WeichenPaletteOffen) WeichenPaletteSchliessenPr(0);
            pressTool(18);
            SignalPaletteOffen = 18;
            VorschauGezeichnet = 0;
            SignalPaletteOeffnenPr();
            break;
        case 19:
            closePalettes();
            MausSetzenPr(340, 50);
            pressTool(19);
            TasterModusAktiv = 19;
            VorschauGezeichnet = 0;
            break;
        case 20:
            closePalettes();
            MausSetzenPr(390, 50);
            pressTool(20);
            LedModusAktiv = 20;
            VorschauGezeichnet = 0;
            break;
        case 21: {
            closePalettes();
            pressTool(21);
            const std::string antwort = askNewText();
            if (antwort.empty()) {
                TextModusBeendenPr(0);
                pressTool(15);
                StatusMeldungPr(T(31));
            } else {
                TextVorgabe = antwort;
                pressTool(21);
                TextModusAktiv = 21;
                VorschauGezeichnet = 0;
                TextPlatzierenPr(kTextPick);
                // The tool has ended: the line no longer asks for a position.
                StatusMeldungPr(T(31));
            }
            break;
        }
        case 22:
            closePalettes();
            pressTool(22);
            SymbolModusAktiv = 22;
            VorschauGezeichnet = 0;
            SymbolNeuPr(24);
            break;
        case 24:
            closePalettes();
            pressTool(24);
            VAnzeigeModusStartenPr();
            // Placed or cancelled, the tool has ended with the select tool pressed.
            StatusMeldungPr(T(31));
            break;
        case 25:
            closePalettes();
            pressTool(25);
            DrehscheibeModusStartenPr();
            break;
        case 26:
            closePalettes();
            pressTool(26);
            SchrankeModusStartenPr();
            break;
        default:
            break;
    }
    return 0;
}

int AuswahlModusBeendenPr(int32_t flag) {
    modeEndWith(15, 16, flag);
    return 0;
}
int WeicheModusBeendenPr(int32_t flag) {
    modeEndWith(17, 16, flag);
    return 0;
}
int SignalModusBeendenPr(int32_t flag) {
    modeEndWith(18, 16, flag);
    return 0;
}
int TasterModusBeendenPr(int32_t flag) {
    modeEndWith(19, 16, flag);
    return 0;
}
int LedModusBeendenPr(int32_t flag) {
    modeEndWith(20, 16, flag);
    return 0;
}
int TextModusBeendenPr(int32_t flag) {
    modeEndWith(21, 16, flag);
    return 0;
}
int SymbolModusBeendenPr(int32_t flag) {
    modeEndWith(22, 16, flag);
    return 0;
}
int VAnzeigeModusBeendenPr(int32_t flag) {
    modeEndWith(24, 16, flag);
    return 0;
}
int DrehscheibeModusBeendenPr(int32_t flag) {
    modeEndWith(25, 16, flag);
    return 0;
}
int SchrankeModusBeendenPr(int32_t flag) {
    modeEndWith(26, 15, flag);
    return 0;
}

int weichenSymbolVonKnopf(int button) {
    return (button >= 709 && button <= 732) ? kWeichenCodes[button - 709] : 0;
}

namespace {
// The palettes' sizes as laid out (the turnout palette has room for its button below the
// pictures; the signal palette is two pixels taller, so the close button lies inside) and
// their captions.
constexpr int kWeichenPaletteBreite = 133, kWeichenPaletteHoehe = 222;
constexpr int kWeichenPaletteTitel = 206;
constexpr int kSignalPaletteBreite = 180, kSignalPaletteHoehe = 330;
constexpr int kSignalPaletteTitel = 207;
constexpr int kPaletteKnopfText = 205;
constexpr int kPaletteKnopfBreite = 60;

void weichenTips() {
    for (int i = 0; i < 24; ++i) plat::toolBarToolTip(kWeichenToolbar, 709 + i, T(kWeichenTips[i / 4]));
}
void signalTips() {
    for (int i = 0; i < 27; ++i) {
        const int reihe = i < 24 ? i / 4 : 6 + (i - 24);
        plat::toolBarToolTip(kSignalToolbar, 754 + i, T(kSignalTips[reihe]));
    }
}
void paletteTexts(int window, int breite, int titelText, int knopf, int knopfBreite) {
    if (!plat::windowExists(window)) return;
    const std::string titel = T(titelText);
    plat::setWindowTitle(window, titel);
    const int w = titleBarWidth(breite, titel);
    if (w > plat::windowWidth(window)) plat::resizeWindow(window, w, plat::windowHeight(window));
    plat::setGadgetText(knopf, T(kPaletteKnopfText));
    plat::resizeGadget(knopf, -1, -1, kPaletteKnopfBreite, -1);  // as laid out, then fitted again
    plat::fitButtonRow({knopf}, 10, knopfBreite);
}
}  // namespace

void addPaletteViews() {
    struct Palette {
        const char* name;
        int fenster;
        std::string (*titel)();
    };
    for (const Palette p :
         {Palette{"turnout palette", kWeichenPalette, [] { return T(kWeichenPaletteTitel); }},
          Palette{"signal palette", kSignalPalette, [] { return T(kSignalPaletteTitel); }}}) {
        views::View v;
        v.name = p.name;
        v.isOpen = [p] { return plat::windowExists(p.fenster); };
        // Its texts are the language's; the symbol pressed stays.
        v.refresh = [p] {
            if (plat::windowTitle(p.fenster) != p.titel()) palettesInNewLanguage();
        };
        v.diff = [p] {
            const std::string gezeigt = plat::windowTitle(p.fenster);
            return gezeigt == p.titel() ? std::string()
                                        : "titled \"" + gezeigt + "\", a fresh fill \"" + p.titel() + "\"";
        };
        v.window = p.fenster;
        v.title = true;
        views::add(v);
    }
}

void palettesInNewLanguage() {
    if (plat::windowExists(kWeichenPalette)) {
        paletteTexts(kWeichenPalette, kWeichenPaletteBreite, kWeichenPaletteTitel, 733, 123);
        weichenTips();
    }
    if (plat::windowExists(kSignalPalette)) {
        paletteTexts(kSignalPalette, kSignalPaletteBreite, kSignalPaletteTitel, 781, 170);
        signalTips();
    }
}

void WeichenPaletteOeffnenPr() {
    paletteWindow(kWeichenPalette, kWeichenPaletteBreite, kWeichenPaletteHoehe, kWeichenPaletteTitel);
    if (!plat::windowExists(kWeichenPalette)) return;
    plat::useGadgetList(kWeichenPalette);
    plat::buttonGadget(733, 35, 194, kPaletteKnopfBreite, 25, T(kPaletteKnopfText));
    plat::fitButtonRow({733}, 10, 123);  // centred below the pictures
    plat::createToolBar(kWeichenToolbar, kWeichenPalette, 26, 25);
    plat::setToolBarWrap(kWeichenToolbar);
    plat::setToolBarTight(kWeichenToolbar);
    QImage strip, mask;
    // Each turnout as the editor draws a new one, in its straight position.
    drawnPaletteStrip(
        24, 26, 27,
        [](int cell, int x, int y) {
            WeichenSymbolZeichnenPr(kWeichenCodes[buttonOfPicture(kWeichenBilder, cell)], x, y,
                                    static_cast<int32_t>(FarbTabelle[ColTurnout]), 0, 0);
        },
        strip, mask);
    plat::setImage(444, strip);
    plat::setImage(445, mask);
    for (int i = 0; i < 24; ++i) {
        plat::toolBarStripButton(kWeichenToolbar, 709 + i, strip, kWeichenBilder[i] - 1, 26, 27,
                                 plat::TbGroup, mask);
        if (i % 4 == 3 && i < 23) plat::toolBarSeparator(kWeichenToolbar);
    }
    weichenTips();
}

void SignalPaletteOeffnenPr() {
    paletteWindow(kSignalPalette, kSignalPaletteBreite, kSignalPaletteHoehe, kSignalPaletteTitel);
    if (!plat::windowExists(kSignalPalette)) return;
    plat::useGadgetList(kSignalPalette);
    plat::buttonGadget(781, 58, 304, kPaletteKnopfBreite, 25, T(kPaletteKnopfText));
    plat::fitButtonRow({781}, 10, 170);
    plat::createToolBar(kSignalToolbar, kSignalPalette, 38, 36);
    plat::setToolBarWrap(kSignalToolbar);
    plat::setToolBarTight(kSignalToolbar);
    QImage strip, mask;
    createSignalPictures();
    // Each signal with an address showing an aspect that tells its kind from the others.
    drawnPaletteStrip(
        27, 38, 38,
        [](int cell, int x, int y) {
            int art = 0, richtung = 0;
            if (!signalPaletteLook(35 + buttonOfPicture(kSignalBilder, cell), art, richtung)) return;
            SignalSymbolZeichnenPr(art, kPaletteAspect[art], x, y, richtung, 0, 1, 0);
        },
        strip, mask);
    plat::setImage(444, strip);
    plat::setImage(445, mask);
    for (int i = 0; i < 27; ++i) {
        plat::toolBarStripButton(kSignalToolbar, 754 + i, strip, kSignalBilder[i] - 1, 38, 38, plat::TbGroup,
                                 mask);
        if (i < 24 && i % 4 == 3) plat::toolBarSeparator(kSignalToolbar);
    }
    signalTips();
}

namespace {
void closePalette(int window, int32_t& offen, int8_t flag) {
    FensterPositionMerkenPr(storedWindowHandle(window));
    markWindowClosed(window);
    plat::closeWindow(window);
    offen = 0;
    if (flag != 0) {
        pressTool(15);
        StatusMeldungPr(T(31));
    }
    editorRedraw();
    GewaehltesSymbol = 0;
    VorschauGezeichnet = 0;
}
}  // namespace

void WeichenPaletteSchliessenPr(int8_t flag) {
    closePalette(kWeichenPalette, WeichenPaletteOffen, flag);
}

void SignalPaletteSchliessenPr(int8_t flag) {
    closePalette(kSignalPalette, SignalPaletteOffen, flag);
}

void SymbolGewaehltPr() {
    editorRedraw();
    VorschauGezeichnet = 0;
    plat::activateWindow(kEditorFenster);
}

void WeichenPaletteLoesenPr() {
    if (!plat::windowExists(kWeichenPalette)) return;
    for (int b = 709; b <= 732; ++b) plat::setToolBarButtonState(kWeichenToolbar, b, false);
}

void SignalPaletteLoesenPr() {
    if (!plat::windowExists(kSignalPalette)) return;
    for (int b = 754; b <= 780; ++b) plat::setToolBarButtonState(kSignalToolbar, b, false);
}

void WeichenSymbolAbwaehlenPr() {
    WeichenPaletteLoesenPr();
    SignalPaletteLoesenPr();
    GewaehltesSymbol = 0;
    editorRedraw();
}

void WeichenSymbolWeiterPr() {
    const int* pos = std::find(std::begin(kWeichenCodes), std::end(kWeichenCodes), GewaehltesSymbol);
    if (pos == std::end(kWeichenCodes)) return;  // 17, 18, 19, 24..29 stay as they are
    const int next = static_cast<int>((pos - std::begin(kWeichenCodes) + 1) % 24);
    GewaehltesSymbol = static_cast<uint8_t>(kWeichenCodes[next]);
    plat::setToolBarButtonState(kWeichenToolbar, 709 + next, true);
    editorRedraw();
    VorschauGezeichnet = 0;
}

void SignalSymbolWeiterPr() {
    if (GewaehltesSymbol < 35 || GewaehltesSymbol > 61) return;
    GewaehltesSymbol = GewaehltesSymbol == 61 ? 35 : GewaehltesSymbol + 1;
    plat::setToolBarButtonState(kSignalToolbar, 754 + (GewaehltesSymbol - 35), true);
    editorRedraw();
    VorschauGezeichnet = 0;
}

void escTools() {
    bool getan = true;
    if (GewaehltesSymbol > 0) {
        if (plat::windowExists(kWeichenPalette)) WeichenPaletteSchliessenPr(1);
        WeichenSymbolAbwaehlenPr();
    } else if (TasterModusAktiv || LedModusAktiv || TextModusAktiv) {
        const int knopf = TasterModusAktiv ? 19 : LedModusAktiv ? 20 : 21;
        if (TasterModusAktiv)
            TasterModusAktiv = 0;
        else if (LedModusAktiv)
            LedModusAktiv = 0;
        else
            TextModusAktiv = 0;
        releaseTool(knopf);
        editorRedraw();
        pressTool(15);
    } else {
        getan = false;
    }
    if (getan) {
        HoverZuruecksetzenPr();
        StatusMeldungPr(T(31));
    }
}

void symbolPreview(int x, int y) {
    const int px = x / 5 * 5 + 1;
    const int py = y / 5 * 5;  // picture y; the window position adds the tool bar's height
    if (GewaehltesSymbol >= 1 && GewaehltesSymbol <= 33) {
        refreshDrawingArea();
        {
            PreviewPass pass;
            if (pass) WeichenSymbolZeichnenPr(GewaehltesSymbol, px - 1, py, 0xFF00FF, 0, 0);
        }
        VorschauGezeichnet = 1;
    } else if (GewaehltesSymbol >= 35 && GewaehltesSymbol <= 61) {
        const int typ = SignalSymbolAuswertenPr();
        if (typ == 8 || typ == 9 || typ == 10) SignalRichtung = static_cast<uint8_t>(typ);
        // The layer is wiped rather than the last preview drawn again: whatever refreshed the
        // drawing area since (a placing, a redraw) took that preview away already, and a second
        // XOR would leave it inverted over the picture.
        refreshDrawingArea();
        {
            PreviewPass pass;
            if (pass) SignalVorschauZeichnenPr(px, py);
        }
        VorschauL[0] = px;
        VorschauL[1] = py;
        VorschauGezeichnet = 1;
    } else if (TasterModusAktiv || LedModusAktiv) {
        if (VorschauGezeichnet && px == VorschauL[0] && py == VorschauL[1]) return;
        refreshDrawingArea();  // as for signals: the layer holds the one preview at P
        {
            PreviewPass pass;
            if (pass) {
                if (TasterModusAktiv)
                    TasterSymbolZeichnenPr(px, py, 0, 0, 0, 0, 0, 0);
                else
                    LedLampeZeichnenPr(px, py, 0, 0, 0, 1);
            }
        }
        VorschauL[0] = px;
        VorschauL[1] = py;
        VorschauGezeichnet = 1;
    }
}

void selectClick(int x, int y) {
    if (DropDownKlick) {
        DropDownKlick = false;
        return;
    }
    ObjektUnterMausPr(x, y, 1, 0);
}

void MarkierRahmenZeichnenPr(int) {
    PreviewPass pass;
    if (!pass) return;
    const int x1 = std::min(MarkierAnker[0], MarkierEcke[0]), x2 = std::max(MarkierAnker[0], MarkierEcke[0]);
    const int y1 = std::min(MarkierAnker[1], MarkierEcke[1]), y2 = std::max(MarkierAnker[1], MarkierEcke[1]);
    // A dotted frame: every second pixel of the border.
    for (int x = x1; x <= x2; x += 2) {
        plat::plot(x, y1, 0xFFFFFF);
        if (y2 != y1) plat::plot(x, y2, 0xFFFFFF);
    }
    for (int y = y1 + 2; y < y2; y += 2) {
        plat::plot(x1, y, 0xFFFFFF);
        if (x2 != x1) plat::plot(x2, y, 0xFFFFFF);
    }
}

void markingMove(int x, int y) {
    if (!toolDown(15) || !rechteTasteGehalten || GummibandAktiv) return;
    if (MarkierZaehler == 0) {
        MarkierAnker[0] = x;
        MarkierAnker[1] = y;
        MarkierZaehler = 1;
    } else {
        ++MarkierZaehler;
        if (MarkierZaehler > 2) MarkierRahmenZeichnenPr(kZeichenBildGadget);
    }
    MarkierEcke[0] = x;
    MarkierEcke[1] = y;
    MarkierRahmenZeichnenPr(kZeichenBildGadget);
}

void markingEnd() {
    rechteTasteGehalten = false;
    if (MarkierZaehler <= 0) return;
    if (!MarkierteObjektListe.empty()) {
        MarkierteObjekteAufhebenPr();
        MarkierRahmenZeichnenPr(kZeichenBildGadget);
    }
    const int c1 = std::min(MarkierAnker[0], MarkierEcke[0]) / 5,
              c2 = std::max(MarkierAnker[0], MarkierEcke[0]) / 5;
    const int r1 = std::min(MarkierAnker[1], MarkierEcke[1]) / 5,
              r2 = std::max(MarkierAnker[1], MarkierEcke[1]) / 5;
    for (int c = c1; c <= c2; ++c)
        for (int r = r1; r <= r2; ++r) ObjektUnterMausPr(c, r, 0, 1);
    MarkierRahmenZeichnenPr(kZeichenBildGadget);
    for (const MarkiertesObjekt& m : MarkierteObjektListe) GleisbildBlockZeichnenPr(m.nummer, 0xFF, 1);
    plat::displayPopupMenu(kMarkierPopup, kEditorFenster);
    MarkierZaehler = 0;
}

void VAnzeigeModusStartenPr() {
    DisplayCell zelle;
    zelle.x = 500;
    zelle.y = 60;
    zelle.breite = 66;
    zelle.hoehe = 12;
    zelle.farbe1 = FarbTabelle[ColDisplayBack];
    zelle.farbe2 = FarbTabelle[ColDisplayLabel];
    zelle.farbe3 = FarbTabelle[ColDisplayText];
    VAnzeigeZellenListe.push_back(zelle);
    const size_t pos = VAnzeigeZellenListe.size() - 1;
    MausSetzenPr(490, 50);
    auto loeschen = [pos] {
        if (pos < VAnzeigeZellenListe.size()) VAnzeigeZellenListe.erase(VAnzeigeZellenListe.begin() + pos);
    };
    if (VAnzeigePlatzierenPr(0, 0) != 0) {
        loeschen();
    } else {
        const int n = VAnzeigeEigenschaftenPr(0, 0);
        if (n > 0 && pos < VAnzeigeZellenListe.size()) {
            VAnzeigeZellenListe[pos].anzeige = static_cast<int8_t>(n);
            VAnzeigeBezeichnerVerschiebenPr(n);
        } else if (n <= 0) {
            loeschen();
        }
    }
    editorRedraw();
}

void DrehscheibeModusStartenPr() {
    // A turntable is free when it is not placed (centre x 0); its label may have been removed
    // while it stays in use.
    int frei = 0;
    for (int n = 1; n <= 4 && n < static_cast<int>(DrehscheibeTabelle.size()); ++n) {
        if (DrehscheibeTabelle[n].mitteX == 0) {
            frei = n;
            break;
        }
    }
    if (frei == 0) {
        plat::messageRequester(T(551), T(572) + "\n" + T(573), plat::MbOk | plat::MbIconInfo);
        return;
    }
    DrehscheibeDaten& d = DrehscheibeTabelle[frei];
    d.mitteX = 560;
    d.mitteY = 100;
    d.setRadius(50);
    d.setColour(0x909090);
    d.setLabelX(491);
    d.setLabelY(154);
    MausSetzenPr(560, 100);
    if (DrehscheibePlatzierenPr(frei, 0) != 0) {
        d.mitteX = d.mitteY = 0;
        d.setLabelX(0);
        d.setLabelY(0);
    } else {
        DrehscheibeEigenschaftenPr(frei, 0);
    }
}

void SchrankeModusStartenPr() {
    bool frei = false;
    for (int n = 1; n <= 32 && n < static_cast<int>(SchrankeTabelle.size()); ++n)
        if (SchrankeTabelle[n].elementAnzahl == 0) frei = true;
    if (!frei) {
        plat::messageRequester(T(620), T(625) + "32" + T(626), plat::MbOk | plat::MbIconInfo);
        return;
    }
    BarrierCell zelle;
    zelle.x = 580;
    zelle.y = 50;
    zelle.setSpacing(18);
    zelle.setLength(50);
    zelle.setThickness(2);
    zelle.setOrientation(1);
    SchrankeZellenListe.push_back(zelle);
    const size_t pos = SchrankeZellenListe.size() - 1;
    auto loeschen = [pos] {
        if (pos < SchrankeZellenListe.size()) SchrankeZellenListe.erase(SchrankeZellenListe.begin() + pos);
    };
    MausSetzenPr(580, 50);
    if (SchrankePlatzierenPr(1) == 0) {
        loeschen();
        SchrankeModusBeendenPr(1);
        return;
    }
    if (SchrankeEigenschaftenPr(0, 1) == 0) {
        loeschen();
        SchrankeModusBeendenPr(1);
    }
    editorRedraw();
}

void RasterUmschaltenPr() {
    if (RasterAn) {
        RasterAn = 0;
        releaseTool(55);
    } else {
        RasterAn = 1;
        pressTool(55);
    }
    editorRedraw();
}
