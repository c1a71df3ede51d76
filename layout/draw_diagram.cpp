/*
 * Runs the repainting of the diagram image, either as a whole pass or as one queued request. A
 * whole pass goes from the bottom layer up and opens the image twice, with the free texts in a
 * pass of their own between the two. When the image stays busy, the work becomes an entry in the
 * shared, mutex-guarded queue, and replaying an entry calls the same drawers again. ZeichenDc and
 * the whole-pass mark are kept per thread, so each thread's drawers see only that thread's own
 * pass.
 */
#include "layout/draw_diagram.h"

#include <algorithm>

#include "layout/draw_settings.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/image.h"

thread_local int ZeichenDc = 0;
std::deque<ZeichnenAuftragDaten> ZeichnenAuftragListe;
std::mutex drawQueueMutex;

namespace {
thread_local bool inWholePass = false;

// Sets the thread's whole-pass mark for the duration of the pass.
struct WholePassMark {
    // The earlier mark is put back rather than cleared, so a pass nested in another leaves the
    // outer one marked.
    bool vorher;
    drawdetail::LabelPass labels;
    WholePassMark() : vorher(inWholePass) { inWholePass = true; }
    ~WholePassMark() { inWholePass = vorher; }
};

}  // namespace

namespace drawdetail {

// The other thread holds the image only for one object's drawing, so a short bounded wait
// is enough; the window thread never waits long for the worker.
bool openWholePass() {
    // At most 200 tries with a 1 ms sleep after each, so roughly 0.2 s or somewhat more. On
    // success the caller must set ZeichenDc and call stopDrawing itself.
    for (int versuch = 0; versuch < 200; ++versuch) {
        if (plat::startDrawing(kDiagramImage)) return true;
        // A missing image cannot become free by waiting, so this gives up at once.
        if (!plat::imageExists(kDiagramImage)) return false;
        plat::sleepMs(1);
    }
    return false;
}

// Without own drawing, ok_ stays true and the destructor does nothing: the caller's pass remains
// open and ZeichenDc untouched.
OwnDrawing::OwnDrawing(bool eigen) : own_(eigen), ok_(true), previousDc_(ZeichenDc) {
    if (!own_) return;
    ok_ = plat::startDrawing(kDiagramImage);
    if (ok_) ZeichenDc = kDiagramImage;
}

OwnDrawing::~OwnDrawing() {
    if (own_ && ok_) {
        plat::stopDrawing();
        ZeichenDc = previousDc_;
    }
}

int busByte(int bus, int adresse) {
    return busImageValue(bus, adresse) & 0xFF;
}

bool inWholeImagePass() {
    return inWholePass;
}

bool isOpen() {
    // The second test covers a pass opened directly through plat::startDrawing, where ZeichenDc is
    // still 0.
    return ZeichenDc != 0 || plat::drawingImage() == kDiagramImage;
}

}  // namespace drawdetail

using drawdetail::openWholePass;

// ---- queue --------------------------------------------------------------------------------

void queueDrawing(int art, int nummer, int32_t w1, int32_t w2, int32_t w3) {
    std::lock_guard<std::mutex> g(drawQueueMutex);
    // Kind and number are stored in 16 bits, so both must lie within -32768..32767.
    ZeichnenAuftragListe.push_back({static_cast<int16_t>(art), static_cast<int16_t>(nummer), w1, w2, w3});
}

size_t drawQueueLength() {
    std::lock_guard<std::mutex> g(drawQueueMutex);
    return ZeichnenAuftragListe.size();
}

void clearDrawQueue() {
    std::lock_guard<std::mutex> g(drawQueueMutex);
    ZeichnenAuftragListe.clear();
}

// The meaning of wert1 to wert3 depends on the kind and must match what the drawer queued. For a
// block wert1 is the colour and wert2 the own-drawing flag; for a turntable they are the display
// code and the text colour.
int runDrawRequest(const ZeichnenAuftragDaten& a) {
    switch (a.art) {
        case 0:
            if (a.wert1 == 1)
                BildNeuZeichnenPr();
            else
                BildZeichnenPr();
            break;
        case ObjektTypBlock:
            BlockZeichnenPr(a.nummer, a.wert1, a.wert2);
            break;
        case ObjektTypWeiche:
            WeichenZeichnenEinzelnPr(a.nummer, a.wert1, a.wert2, a.wert3);
            break;
        case ObjektTypSignal:
            SignalZeichnenEinzelnPr(a.nummer, 1);
            break;
        case ObjektTypTaster:
            TasterZeichnenEinzelnPr(a.nummer, a.wert1);
            break;
        case ObjektTypLed:
            if (a.wert1 == 1)
                LedZellenZeichnenPr(a.nummer);
            else
                LedZeichnenPr(a.nummer, a.wert2, 0);
            break;
        case ObjektTypVAnzeige:
            if (a.nummer >= 1 && a.nummer <= kMaxDisplay) {
                // The request carries only the cell position; the text is the one
                // VAnzeigeTextZeichnenPr left here. If several requests for one display wait, each
                // writes the newest text.
                const std::string text = VAnzeigeTabelle[a.nummer].arbeitsTexte[2];
                const int z = a.wert1;
                if (z >= 0 && z < static_cast<int>(VAnzeigeZellenListe.size())) {
                    const DisplayCell& c = VAnzeigeZellenListe[z];
                    VAnzeigeTextZeichnenPr(a.nummer, 1, c.x, c.y, text, c.breite, c.hoehe, 0, z);
                }
            }
            break;
        case ObjektTypDrehscheibe:
            DrehscheibeAnzeigeZeichnenPr(a.nummer, a.wert1, 1, a.wert2);
            break;
        default:
            break;
    }
    return 0;
}

bool runNextDrawRequest() {
    ZeichnenAuftragDaten a;
    {
        // The lock must end before the drawer runs: a drawer that finds the image busy calls
        // queueDrawing, which takes this same non-recursive mutex and would deadlock.
        std::lock_guard<std::mutex> g(drawQueueMutex);
        if (ZeichnenAuftragListe.empty()) return false;
        a = ZeichnenAuftragListe.front();
        ZeichnenAuftragListe.pop_front();
    }
    plat::sleepMs(2);
    runDrawRequest(a);
    return true;
}

// ---- lines --------------------------------------------------------------------------------

int BildLinieZeichnenPr(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t breite, int32_t farbe) {
    if (!drawdetail::isOpen()) return 0;
    // The width wraps as a signed byte: 257 becomes 1 and 200 becomes -56.
    plat::line(x1, y1, x2, y2, static_cast<uint32_t>(farbe) & 0xFFFFFFu, static_cast<int8_t>(breite & 0xFF));
    return 0;
}

int LinieXYZeichnenPr(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t, int32_t farbe) {
    if (!drawdetail::isOpen()) return 0;
    plat::lineXY(x1, y1, x2, y2, static_cast<uint32_t>(farbe) & 0xFFFFFFu);
    return 0;
}

int LinieZeichnenPr(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t breite, int32_t farbe) {
    // Accepts an open drawing on whichever image, unlike BildLinieZeichnenPr, which insists on the
    // diagram.
    if (plat::drawingImage() < 0) return 0;
    plat::line(x1, y1, x2, y2, static_cast<uint32_t>(farbe) & 0xFFFFFFu, static_cast<int8_t>(breite & 0xFF));
    return 0;
}

int DcLinieZeichnenPr(int bild, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t breite,
                      int32_t farbe) {
    if (bild < 0 || plat::drawingImage() != bild) return 0;
    plat::line(x1, y1, x2, y2, static_cast<uint32_t>(farbe) & 0xFFFFFFu, breite);
    return 0;
}

// ---- fonts --------------------------------------------------------------------------------

void loadDiagramFonts() {
    struct F {
        int nr;
        const char* face;
        int size;
    };
    static const F fonts[] = {{1, "times new roman", 8},
                              {2, "Arial", 9},
                              {4, "Arial", 7},
                              {5, "Arial", 10},
                              {7, "Courier New", 10}};
    for (const F& f : fonts) {
        if (plat::fontExists(f.nr)) continue;
        plat::loadFont(f.nr, f.face, f.size);
        // Texts cached under this number before the font was loaded would otherwise keep being
        // shown.
        drawdetail::labelCacheClear({f.nr});
    }
}

// ---- the whole pass -----------------------------------------------------------------------

namespace {

void drawBlocksInWholePass() {
    // Entry 0 is unused, so the last valid index is size - 1. A blockCount of 50 with a table of
    // 40 entries stops at 39, and an empty table gives -1 and no loop.
    const int n = std::min<int>(blockCount, static_cast<int>(BlockTabelle.size()) - 1);
    for (int b = 1; b <= n; ++b) {
        BlockDaten& bd = BlockTabelle[b];
        if (bd.segmentAnzahl < 1) continue;
        if (bd.adresse == 0) {
            BlockZeichnenPr(b, FarbTabelle[ColBlockNoAddress], 0);
            continue;
        }
        const int bit = bd.bit;
        // Bits count from 1: bit 3 tests mask 4, so a bus byte of 0x04 means occupied. A bit
        // outside 1..8 counts as not occupied.
        const bool belegt =
            bit >= 1 && bit <= 8 && (drawdetail::busByte(bd.bus, bd.adresse) & (1 << (bit - 1))) != 0;
        if (belegt) {
            // The state is raised before drawing because every block drawing posts it to the main
            // window. A clear bus bit leaves the state as it is here.
            if (bd.zustand == BlockZustandFrei)
                bd.zustand = BlockZustandBelegt;
            else if (bd.zustand == BlockZustandAngefordert)
                bd.zustand = BlockZustandAngefBelegt;
            BlockZeichnenPr(b, FarbTabelle[ColBlockFree], 0);
            BlockZeichnenPr(b, FarbTabelle[ColBlockOccupied], 0);
        } else if (bd.zustand == BlockZustandAngefordert || bd.zustand == BlockZustandAngefBelegt) {
            BlockZeichnenPr(b, FarbTabelle[ColBlockFree], 0);
            BlockZeichnenPr(b, FarbTabelle[ColBlockRequested], 0);
        } else {
            BlockZeichnenPr(b, FarbTabelle[ColBlockFree], 0);
        }
    }
    // The block drawer leaves the separation points to the pass, which draws them once over
    // all blocks: the same pixels as redrawing them after every block.
    TrennstellenZeichnenPr();
}

}  // namespace

int BildZeichnenPr() {
    if (services.drawWholeDiagram) return services.drawWholeDiagram();
    if (!plat::imageExists(kDiagramImage)) return 0;
    loadDiagramFonts();
    createSignalPictures();
    if (!openWholePass()) {
        // The other thread kept the image: the worker draws the whole diagram later.
        queueDrawing(0, 0);
        return 0;
    }
    // Lives until the function returns, so the mark and its label pass span both image passes and
    // the texts between them, and also end on the early return below.
    WholePassMark marke;
    const int vorher = ZeichenDc;
    ZeichenDc = kDiagramImage;
    SymboleZeichnenPr();
    drawBlocksInWholePass();
    VAnzeigenZeichnenPr();
    // The first pass ends here because TexteZeichnenPr opens and closes its own.
    ZeichenDc = vorher;
    plat::stopDrawing();

    TexteZeichnenPr();

    if (!openWholePass()) {
        // The lower layers are already painted, but the request repeats the whole diagram, since
        // no request kind stands for the second half alone.
        queueDrawing(0, 0);
        return 0;
    }
    ZeichenDc = kDiagramImage;
    // Later steps paint over earlier ones, so turnouts end up on top; changing the order changes
    // which symbol covers which.
    SchrankenZeichnenPr();
    SignaleZeichnenPr();
    DrehscheibenZeichnenPr();
    TasterZeichnenPr();
    LedsZeichnenPr();
    WeichenZeichenPr();
    ZeichenDc = vorher;
    // Closing the pass reports its changed rectangle; the view repaints it.
    plat::stopDrawing();
    return 0;
}

int BildNeuZeichnenPr() {
    if (services.redrawWholeDiagram) return services.redrawWholeDiagram();
    if (!plat::imageExists(kDiagramImage)) return 0;
    if (!openWholePass()) {
        // The value 1 makes the replay clear the image too; with 0 it would paint over the old
        // picture.
        queueDrawing(0, 0, 1);
        return 0;
    }
    plat::box(0, 0, plat::drawingWidth(), plat::drawingHeight(), diagramColour(ColBackground));
    // Closed before BildZeichnenPr, which opens its own passes. If that finds the image busy, the
    // cleared background stays until the queued request runs.
    plat::stopDrawing();
    return BildZeichnenPr();
}

int SymbolVersatzSetzenPr() {
    return 0;
}
