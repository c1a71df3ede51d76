// Random sequences of what a user does in the track-diagram editor, through the editor's own
// tools and dialogs: placing, moving and deleting blocks, turnouts, signals, push-buttons, LEDs,
// displays (joining existing ones too), texts and turntables (an object of the kind placed first
// when a step that edits or deletes one finds none); one segment of a block deleted or copied, also of a
// block drawn in the sequence; shifts up to the edges; the deletion of marked blocks; picks ended by Esc, a
// right click, a palette's close box or another tool; tool changes, help and language switches;
// saving and reading again. After every step what must always hold is checked:
//  - every turnout cell lies on block track, and its block, and its turnout's, is that block;
//  - every block chain holds only objects that stand on its block, each once;
//  - nothing placed reads as unplaced, no turnout's or signal's label lies off the picture, and
//    every block segment keeps its direction;
//  - no pick waits: the pointer is free and the status line asks for nothing; one tool button is
//    pressed, and its palette or placement is what is active;
//  - each display keeps the name, text and timer the user gave it;
//  - saving, reading again and saving gives the same bytes;
//  - the tool pressed is the tool that runs (and is saved), and a tool the user ended stays
//    ended across help and a language switch;
//  - the address index holds every block's and turntable's bits, and no two blocks share one;
//  - every open list window shows exactly its table's rows, and a click on a row acts on the
//    object the row names;
//  - text typed into a field of an open window changes that field only.
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>

#include "common/shared_preferences.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/editor_views.h"
#include "diagram_editor/files.h"
#include "diagram_editor/import_v2.h"
#include "diagram_editor/tools/object_kinds.h"
#include "diagram_editor/view.h"
#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/diagram_writer.h"
#include "platform/gui_test_access.h"
#include "platform/text.h"
#include "tests/diagram_editor/editor_test_install.h"
#include "tests/diagram_editor/index_read_again.h"
#include "tests/diagram_editor/list_views.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/sequences.h"
#include "tests/support/typing.h"
#include "tests/support/view_coverage.h"

namespace {

using editortest::readFile;

// Where the saved file of each step's index check is written (the test's folder).
std::string probeFolder;

// ---- input while a tool waits ---------------------------------------------------------------

// Steps given to a tool that waits in its own loop: each runs once the editor has taken every
// event before it and its condition holds. A tool that still waits after the time allowed is
// ended (Esc, right clicks, its windows closed) and the step counts as hung.
class Feeder {
  public:
    Feeder() {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void when(std::function<bool()> condition, std::function<void()> action) {
        steps_.push_back({std::move(condition), std::move(action)});
    }
    void then(std::function<void()> action) {
        when([] { return true; }, std::move(action));
    }
    void start() {
        clock_.start();
        hung_ = false;
        rescues_ = 0;
        timer_.start();
    }
    // Ends the feeding: steps not reached are dropped, as are the events nobody took.
    bool stop() {
        timer_.stop();
        steps_.clear();
        while (plat::waitWindowEvent(0) != plat::EventNone) {
        }
        return !hung_;
    }

  private:
    struct Step {
        std::function<bool()> when;
        std::function<void()> what;
    };
    void tick() {
        if (clock_.elapsed() > kPatienceMs) {
            rescue();
            return;
        }
        if (steps_.empty() || plat::pendingEvents() > 0 || !steps_.front().when()) return;
        Step s = steps_.front();
        steps_.pop_front();
        s.what();
    }
    void rescue() {
        hung_ = true;
        steps_.clear();
        if (++rescues_ % 20 != 1) return;
        for (int w : {29, 30, 39, 40, 46, 47, 48, 49, 67, kBlockLoeschenFenster})
            if (plat::windowExists(w)) plat::postEvent({plat::EventCloseWindow, w, 0, 0, 0, 0});
        if (QWidget* f = plat::windowWidget(kEditorFenster)) QTest::keyClick(f, Qt::Key_Escape);
        if (QWidget* a = plat::gadgetWidget(kZeichenBildGadget))
            QTest::mouseClick(a, Qt::RightButton, Qt::NoModifier, QPoint(3, 400));
    }
    static constexpr qint64 kPatienceMs = 20000;
    std::deque<Step> steps_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool hung_ = false;
    int rescues_ = 0;
};

QWidget* area() {
    return plat::gadgetWidget(kZeichenBildGadget);
}
void moveTo(int x, int y) {
    QTest::mouseMove(area(), QPoint(x, y));
}
void clickAt(int x, int y, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mouseMove(area(), QPoint(x, y));
    QTest::mouseClick(area(), b, Qt::NoModifier, QPoint(x, y));
}
void escape() {
    QTest::keyClick(plat::windowWidget(kEditorFenster), Qt::Key_Escape);
}
bool shown(int window) {
    return plat::windowExists(window) && plat::windowVisible(window);
}
void typeInto(int gadget, const std::string& text) {
    QWidget* w = plat::gadgetWidget(gadget);
    if (!w) return;
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    if (!edit) edit = w->findChild<QLineEdit*>();
    if (!edit) return;
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    guitest::typeText(edit, QString::fromStdString(text));
}
void press(int gadget) {
    if (QWidget* w = plat::gadgetWidget(gadget))
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}
// A dialog answered with its fields and OK; when a refusal keeps it open, it is cancelled.
void answerDialog(Feeder& f, int window, std::vector<std::pair<int, std::string>> fields, int ok,
                  int cancel) {
    f.when([window] { return shown(window); },
           [fields, ok] {
               for (const auto& [g, text] : fields) typeInto(g, text);
               press(ok);
           });
    f.then([window, cancel] {
        if (shown(window)) press(cancel);
    });
}

// The requesters: questions answered as the step says, the text questions from its list (an
// empty answer cancels), everything else cancelled.
struct Answers {
    bool yes = true;
    std::deque<std::string> inputs;
};
Answers answers;

// ---- the model ------------------------------------------------------------------------------

struct DisplayData {
    std::string name, text;
    int timer = 0;
};
struct Model {
    std::map<int, DisplayData> displays;
};
struct Sut {};

// A choice among kinds, rows, directions or ways, each as likely as the others; also how far a
// shift goes and which turnout a symbol belongs to. The sequences are kept short through the
// generation size, and a number drawn at that size keeps to the first part of its range: every
// point would lie on the first row, every shift go left by a step or two, every pick end with
// Esc, every turnout symbol join turnout 1. Other numbers and places keep that leaning towards
// their start: it brings objects to the edges and numbers used again.
rc::Gen<int> anyOf(int min, int max) {
    return rc::gen::resize(rc::kNominalSize, rc::gen::inRange(min, max));
}

// Points: mostly on the blocks' track, so that the tools have something to work on.
const int kRows[] = {100, 200, 300};
rc::Gen<std::pair<int, int>> point() {
    return rc::gen::oneOf(rc::gen::map(rc::gen::tuple(rc::gen::inRange(10, 121), anyOf(0, 3)),
                                       [](const std::tuple<int, int>& t) {
                                           return std::make_pair(5 * std::get<0>(t), kRows[std::get<1>(t)]);
                                       }),
                          rc::gen::map(rc::gen::tuple(rc::gen::inRange(1, 140), rc::gen::inRange(1, 90)),
                                       [](const std::tuple<int, int>& t) {
                                           return std::make_pair(5 * std::get<0>(t), 5 * std::get<1>(t));
                                       }),
                          // The drawing area's first pixels, where cells must not land unseen.
                          rc::gen::map(rc::gen::tuple(rc::gen::inRange(0, 5), rc::gen::inRange(0, 450)),
                                       [](const std::tuple<int, int>& t) {
                                           return std::make_pair(std::get<0>(t), std::get<1>(t));
                                       }));
}

// A bus address as a dialog is given it: none now and then, else one of a few addresses, the
// blocks' detector addresses among them, so that objects meet on a bit.
struct BusAddress {
    int bus = 0, adresse = 0, bit = 0;
    std::string text() const {
        return std::to_string(bus) + ":" + std::to_string(adresse) + ":" + std::to_string(bit);
    }
};
rc::Gen<BusAddress> anAddress() {
    return rc::gen::map(rc::gen::tuple(anyOf(0, 2), rc::gen::element(0, 11, 12, 20, 21, 22), anyOf(0, 9)),
                        [](const std::tuple<int, int, int>& t) {
                            return BusAddress{std::get<0>(t), std::get<1>(t), std::get<2>(t)};
                        });
}
// The dialog fields of an address: bus, address and bit gadgets.
std::vector<std::pair<int, std::string>> addressFields(const BusAddress& a, int bus, int adresse, int bit) {
    return {{bus, std::to_string(a.bus)}, {adresse, std::to_string(a.adresse)}, {bit, std::to_string(a.bit)}};
}

// ---- what must always hold --------------------------------------------------------------------

bool placedBoth(long x, long y) {
    return x >= 1 && y >= 1;
}
// A label: none (0, 0), not placed yet (-100, -100), or placed where it reads as placed.
bool labelReadsRight(long x, long y) {
    return (x == 0 && y == 0) || (x == -100 && y == -100) || placedBoth(x, y);
}

// A turnout's or signal's label: none (0, 0), or on the picture: a label with x 0 would read as
// none, one left of or above the picture's edge can be neither seen nor clicked.
bool symbolLabelInside(long x, long y) {
    return (x == 0 && y == 0) || (x >= 1 && y >= 0);
}

std::string chainProblem(const std::vector<BlockChainLink>& links, const char* kind,
                         const std::function<bool(int object, int block)>& standsOn) {
    std::set<std::pair<int, int>> pairs;
    for (const BlockChainLink& k : links) {
        if (!pairs.insert({k.objekt, k.block}).second)
            return std::string(kind) + " " + std::to_string(k.objekt) + " twice on block " +
                   std::to_string(k.block);
        if (!standsOn(k.objekt, k.block))
            return std::string(kind) + " " + std::to_string(k.objekt) + " chained to block " +
                   std::to_string(k.block) + " where it does not stand";
    }
    return "";
}

// Whether block b's track runs through grid cell (cx, cy): horizontal, vertical and 45-degree
// segments cover the cells between their ends, a diagonal one cell per row.
bool trackOf(int b, int cx, int cy) {
    for (const BlockSegmentEntry& s : BlockSegmentListe) {
        if (s.block != b || s.x1 < 0 || s.y1 < 0) continue;
        int sx = s.x1 / 5, sy = s.y1 / 5, ex = s.x2 / 5, ey = s.y2 / 5;
        if (sx == ex) {
            if (cx == sx && cy >= std::min(sy, ey) && cy <= std::max(sy, ey)) return true;
        } else if (sy == ey) {
            if (cy == sy && cx >= std::min(sx, ex) && cx <= std::max(sx, ex)) return true;
        } else {
            if (ey < sy) std::swap(sx, ex), std::swap(sy, ey);
            const int step = ex > sx ? 1 : -1;
            if (cy >= sy && cy <= ey && cx == sx + step * (cy - sy)) return true;
        }
    }
    return false;
}

template <class Cell>
bool cellOnBlock(const std::vector<Cell>& cells, int16_t Cell::*owner, int object, int block) {
    for (const Cell& c : cells)
        if (c.*owner == object && trackOf(block, c.x / 5, c.y / 5)) return true;
    return false;
}

// The events still queued taken, the list windows' own among them (a refill sends some); a
// step that called a tool directly ends, as the event that ran it would, at the refresh point.
void settleEvents() {
    for (int i = 0; i < 5 || (i < 200 && plat::pendingEvents() > 0); ++i) editorLoopStep(0);
    editorViewsFollow();
}

// A window title that shows no table: made of the language file's texts alone (with blanks
// and punctuation between them), never of a name or number from the tables.
bool fixedTitle(const std::string& title) {
    static std::vector<std::string> texte;
    static int sprache = -1;
    if (sprache != Sprache) {
        sprache = Sprache;
        texte.clear();
        for (int n = 1; n <= 1100; ++n)
            if (T(n).size() > 1) texte.push_back(T(n));
        std::sort(texte.begin(), texte.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    }
    std::string rest = title;
    for (const std::string& t : texte)
        for (size_t at; (at = rest.find(t)) != std::string::npos;) rest.replace(at, t.size(), " ");
    return std::all_of(rest.begin(), rest.end(), [](char c) {
        return c == ' ' || c == '-' || c == ':' || c == '(' || c == ')' || c == '/' || c == '.';
    });
}

// The windows seen open after a step: the sequences must open every window a view fills.
std::set<int> seenWindows;

void checkInvariants(const Model& m) {
    for (const int w : plat::openWindows()) seenWindows.insert(w);
    // A coupled turnout names a turnout on the diagram that names it back.
    for (int w = 1; w <= 9; ++w) {
        const int k = WeicheTabelle[w].gekoppelteWeiche;
        if (k == 0) continue;
        if (k < 1 || k >= static_cast<int>(WeicheTabelle.size()) || WeicheTabelle[k].gekoppelteWeiche != w ||
            WeicheTabelle[k].zellenAnzahl <= 0 || WeicheTabelle[w].zellenAnzahl <= 0)
            RC_FAIL("turnout " + std::to_string(w) + " coupled to " + std::to_string(k) +
                    ", which is not on the diagram coupled back");
    }
    for (const BlockSegmentEntry& s : BlockSegmentListe) {
        const int dx = std::abs(s.x2 - s.x1), dy = std::abs(s.y2 - s.y1);
        RC_ASSERT(s.x1 >= 0 && s.y1 >= 0 && s.x2 >= 0 && s.y2 >= 0);
        RC_ASSERT(dx == 0 || dy == 0 || dx == dy);
    }
    for (const TurnoutCell& c : WeicheZellenListe) {
        RC_ASSERT(trackOf(c.block, c.x / 5, c.y / 5));
        RC_ASSERT(WeicheTabelle[c.weiche].block == c.block);
        RC_ASSERT(symbolLabelInside(c.labelX, c.labelY));
    }
    for (const SignalCell& c : SignalZellenListe)
        if (!symbolLabelInside(c.labelX, c.labelY))
            RC_FAIL("signal " + std::to_string(c.signal) + " has its label at " + std::to_string(c.labelX) +
                    "," + std::to_string(c.labelY) + ", off the picture");
    const std::string chains =
        chainProblem(BlockTasterListe, "push-button",
                     [](int o, int b) { return cellOnBlock(TasterZellenListe, &ButtonCell::taster, o, b); }) +
        chainProblem(BlockLedListe, "LED",
                     [](int o, int b) { return cellOnBlock(LedZellenListe, &LedCell::led, o, b); }) +
        chainProblem(BlockSignalListe, "signal", [](int o, int b) {
            for (const SignalCell& c : SignalZellenListe) {
                if (c.signal != o) continue;
                for (int dx = -1; dx <= 0; ++dx)
                    for (int dy = -1; dy <= 0; ++dy)
                        if (trackOf(b, c.x / 5 + dx, c.y / 5 + dy)) return true;
            }
            return false;
        });
    RC_ASSERT(chains == "");
    for (const ButtonCell& c : TasterZellenListe) {
        RC_ASSERT(placedBoth(c.x, c.y));
        RC_ASSERT(labelReadsRight(c.labelX, c.labelY));
    }
    for (const LedCell& c : LedZellenListe) {
        RC_ASSERT(placedBoth(c.x, c.y));
        RC_ASSERT(labelReadsRight(c.labelX, c.labelY));
    }
    for (const DisplayCell& c : VAnzeigeZellenListe) RC_ASSERT(labelReadsRight(c.labelX, c.labelY));
    for (const BlockArrow& a : BlockPfeilListe) RC_ASSERT(placedBoth(a.x, a.y));
    for (size_t n = 1; n < DrehscheibeTabelle.size() && n <= 4; ++n) {
        const DrehscheibeDaten& d = DrehscheibeTabelle[n];
        if (d.mitteX <= 0) continue;
        RC_ASSERT(d.mitteY > 0);
        RC_ASSERT(labelReadsRight(d.labelX(), d.labelY()));
    }
    // No pick waits any more, and the tool bar shows the tool in use.
    int x, y, w, h;
    RC_ASSERT(!plat::pointerConfinement(x, y, w, h));
    if (AktuelleMeldung.find(T(163)) != std::string::npos)
        RC_FAIL("the status line still asks: " + AktuelleMeldung);
    int pressed = 0;
    for (int t = 15; t <= 26; ++t)
        if (t != 23 && toolDown(t)) pressed = pressed == 0 ? t : -1;
    RC_ASSERT(pressed > 0);
    RC_ASSERT(plat::windowExists(kWeichenPalette) == (WeichenPaletteOffen != 0));
    RC_ASSERT(plat::windowExists(kSignalPalette) == (SignalPaletteOffen != 0));
    RC_ASSERT(!plat::windowExists(kWeichenPalette) || pressed == 17);
    RC_ASSERT(!plat::windowExists(kSignalPalette) || pressed == 18);
    RC_ASSERT(!TasterModusAktiv || pressed == 19);
    RC_ASSERT(!LedModusAktiv || pressed == 20);
    RC_ASSERT(TextModusAktiv == 0);
    RC_ASSERT(GummibandAktiv == 0);
    // The tool that runs, and is saved, is the one shown.
    RC_ASSERT(EditModus == pressed);
    // The address index holds the objects' bits: each block's detector bit (no two blocks on
    // one) and a turntable's eight bits while it is on the diagram.
    std::set<std::tuple<int, int, int>> bloeckeBits;
    for (int b = 1; b <= 9; ++b) {
        const BlockDaten& d = BlockTabelle[b];
        if (d.segmentAnzahl <= 0 || d.adresse < 1 || d.bit < 1) continue;
        if (!bloeckeBits.insert({d.bus, d.adresse, d.bit}).second)
            RC_FAIL("two blocks on " + std::to_string(d.bus) + ":" + std::to_string(d.adresse) + ":" +
                    std::to_string(d.bit));
        bool eingetragen = false;
        forEachAddressEntry(d.bus, d.adresse, d.bit - 1, [&](const AdressEintragDaten& e) {
            if (e.art == ObjektTypBlock && e.nummer == b) eingetragen = true;
        });
        if (!eingetragen) RC_FAIL("block " + std::to_string(b) + " missing from the address index");
    }
    for (int n = 1; n <= 4; ++n) {
        const DrehscheibeDaten& d = DrehscheibeTabelle[n];
        int eintraege = 0;
        for (const AdressEintragDaten& e : AdressEintragListe)
            if (e.art == ObjektTypDrehscheibe && e.nummer == n) ++eintraege;
        const int soll = d.mitteX > 0 && d.adresse >= 1 ? 8 : 0;
        if (eintraege != soll)
            RC_FAIL("turntable " + std::to_string(n) + " has " + std::to_string(eintraege) +
                    " bits in the address index, " + std::to_string(soll) + " expected");
    }
    // Every open view shows what opening it anew would show, and every list, combo and title
    // on screen that shows a table is one of them.
    const std::string veraltet = listviews::staleView();
    if (!veraltet.empty()) RC_FAIL("stale view: " + veraltet);
    std::string ohneView;
    for (const std::string& z : viewcheck::unviewed(fixedTitle)) ohneView += "\n" + z;
    if (!ohneView.empty()) RC_FAIL("on screen without a view:" + ohneView);
    if (!diagramPictureCurrent()) RC_FAIL("the picture is older than the diagram's tables");
    // The index kept while editing is the one the saved file gives read again.
    const std::string index =
        indextest::indexDifference(indextest::liveIndex(), indextest::indexOfTheFileReadAgain(probeFolder));
    if (!index.empty()) RC_FAIL("address index: " + index);
    settleEvents();
    // The displays keep what the user gave them.
    for (const auto& [n, d] : m.displays) {
        RC_ASSERT(VAnzeigeTabelle[n].zellenAnzahl > 0);
        RC_ASSERT(VAnzeigeTabelle[n].name == d.name);
        RC_ASSERT(VAnzeigeTabelle[n].zweiterText == d.text);
        RC_ASSERT(VAnzeigeTabelle[n].timer == d.timer);
    }
    for (int n = 1; n <= kMaxDisplay; ++n)
        if (!m.displays.count(n)) RC_ASSERT(VAnzeigeTabelle[n].zellenAnzahl == 0);
}

// Runs one step of the user through the tools, then checks what must hold.
template <class F>
void runStep(const Model& m, Feeder& f, F&& tool) {
    f.start();
    tool();
    const bool ended = f.stop();
    settleEvents();
    RC_ASSERT(ended);
    checkInvariants(m);
}

using Cmd = rc::state::Command<Model, Sut>;

// ---- the steps ----------------------------------------------------------------------------------

// A point on the three blocks' track, where a turnout may stand.
rc::Gen<std::pair<int, int>> onTrack() {
    return rc::gen::map(rc::gen::tuple(rc::gen::inRange(10, 121), anyOf(0, 3)),
                        [](const std::tuple<int, int>& t) {
                            return std::make_pair(5 * std::get<0>(t), kRows[std::get<1>(t)]);
                        });
}

struct PlaceTurnout : Cmd {
    // Mostly on track, now and then beside it, where it is refused.
    std::pair<int, int> p = *rc::gen::weightedOneOf<std::pair<int, int>>({{3, onTrack()}, {1, point()}});
    int code = *rc::gen::element(1, 2, 3, 4, 5, 8, 9, 12, 20, 21);
    // Mostly a turnout of its own: a turnout with cells on one block may not move to another.
    int number = *anyOf(1, 7);
    BusAddress adresse = *anAddress();
    int feedback = *rc::gen::element(0, 0, 30, 31);
    void run(const Model& m, Sut&) const override {
        Feeder f;
        auto felder = addressFields(adresse, 699, 696, 698);
        felder.insert(felder.begin(), {694, std::to_string(number)});
        felder.push_back({697, std::to_string(feedback)});
        answerDialog(f, 39, felder, 706, 707);
        f.when([] { return !shown(39); }, [this] { moveTo(p.first + 20, p.second + 20); });
        f.then([this] { clickAt(p.first + 20, p.second + 20); });
        runStep(m, f, [this] {
            GewaehltesSymbol = static_cast<uint8_t>(code);
            WeichePlatzierenPr(p.first + 1, p.second);
            GewaehltesSymbol = 0;
        });
    }
    void show(std::ostream& os) const override {
        os << "PlaceTurnout " << number << " code " << code << " at " << p.first << "," << p.second << " on "
           << adresse.text() << " feedback " << feedback;
    }
};

struct MoveTurnout : Cmd {
    int cell = *rc::gen::inRange(0, 50);
    std::pair<int, int> target = *point();
    void run(const Model& m, Sut&) const override {
        Feeder f;
        // The symbol lands 30 pixels above the pointer; a refused place leaves a right click to end.
        f.then([this] { moveTo(target.first, target.second + 30); });
        f.then([this] { clickAt(target.first, target.second + 30); });
        f.then([this] { clickAt(target.first, target.second + 30, Qt::RightButton); });
        runStep(m, f, [this] {
            if (WeicheZellenListe.empty()) return;
            WeicheZelleAktuell = cell % static_cast<int>(WeicheZellenListe.size());
            WeicheVerschiebenPr(WeicheZellenListe[WeicheZelleAktuell].weiche);
        });
    }
    void show(std::ostream& os) const override {
        os << "MoveTurnout cell " << cell << " to " << target.first << "," << target.second;
    }
};

// A push-button or an LED placed with its dialog and its first label.
struct PlaceCell : Cmd {
    bool led = *rc::gen::arbitrary<bool>();
    std::pair<int, int> p = *point();
    int number = *rc::gen::inRange(1, 7);
    BusAddress adresse = *anAddress();
    // A push-button without a bit takes a pattern now and then: a multi-bit push-button.
    std::string muster = *rc::gen::element<std::string>("", "10XX0011", "XXXXXXX1");
    void run(const Model& m, Sut&) const override {
        Feeder f;
        if (led) {
            auto felder = addressFields(adresse, 796, 794, 795);
            felder.insert(felder.begin(), {792, std::to_string(number)});
            answerDialog(f, 47, felder, 826, 827);
        } else {
            BusAddress a = adresse;
            if (!muster.empty()) a.bit = 0;
            auto felder = addressFields(a, 786, 784, 785);
            felder.insert(felder.begin(), {782, std::to_string(number)});
            if (!muster.empty()) felder.push_back({787, muster});
            answerDialog(f, 46, felder, 823, 824);
        }
        const int window = led ? 47 : 46;
        f.when([window] { return !shown(window); }, [this] { moveTo(p.first + 15, p.second + 25); });
        f.then([this] { clickAt(p.first + 15, p.second + 25); });
        // The tool chosen and the diagram clicked, as the user places one.
        runStep(m, f, [this] {
            if (QAction* a = plat::toolBarAction(kEditorToolbar, led ? 20 : 19)) a->trigger();
            for (int i = 0; i < 3; ++i) editorLoopStep(0);
            clickAt(p.first, p.second);
            for (int i = 0; i < 5; ++i) editorLoopStep(0);
        });
    }
    void show(std::ostream& os) const override {
        os << (led ? "PlaceLed " : "PlaceButton ") << number << " at " << p.first << "," << p.second << " on "
           << adresse.text();
        if (!led && !muster.empty()) os << " pattern " << muster;
    }
};

struct MoveCell : Cmd {
    bool led = *rc::gen::arbitrary<bool>();
    int cell = *rc::gen::inRange(0, 50);
    std::pair<int, int> target = *point();
    void run(const Model& m, Sut&) const override {
        Feeder f;
        f.then([this] { moveTo(target.first, target.second); });
        f.then([this] { clickAt(target.first, target.second); });
        runStep(m, f, [this] {
            if (led ? LedZellenListe.empty() : TasterZellenListe.empty()) return;
            if (led) {
                const LedCell& c = LedZellenListe[cell % LedZellenListe.size()];
                const int n = c.led;
                MausTreffer.LedTeil =
                    static_cast<int32_t>(&c - &LedZellenListe[0]) - LedTabelle[n].ersteZelle + 1;
                LedBefehlPr(2, n);
            } else {
                const ButtonCell& c = TasterZellenListe[cell % TasterZellenListe.size()];
                const int n = c.taster;
                MausTreffer.TasterTeil =
                    static_cast<int32_t>(&c - &TasterZellenListe[0]) - TasterTabelle[n].ersteZelle + 1;
                TasterBefehlPr(2, n);
            }
        });
    }
    void show(std::ostream& os) const override {
        os << (led ? "MoveLed cell " : "MoveButton cell ") << cell << " to " << target.first << ","
           << target.second;
    }
};

void moveSignalCell(const Model& m, size_t cell, std::pair<int, int> target) {
    Feeder f;
    f.then([target] { moveTo(target.first, target.second); });
    f.then([target] { clickAt(target.first, target.second); });
    runStep(m, f, [cell] {
        if (cell >= SignalZellenListe.size()) return;
        const SignalCell& c = SignalZellenListe[cell];
        const int s = c.signal;
        MausTreffer.SignalTeil = static_cast<int32_t>(cell) - (SignalTabelle[s].ersteZelle - 1);
        SignalBefehlPr(2, s);
    });
}

// A place on the picture's first rows, where a label above a signal would leave the picture.
rc::Gen<std::pair<int, int>> topRowPoint() {
    return rc::gen::map(
        rc::gen::tuple(rc::gen::inRange(2, 120), rc::gen::inRange(0, 16)),
        [](const std::tuple<int, int>& t) { return std::make_pair(5 * std::get<0>(t), std::get<1>(t)); });
}

// A signal placed with its label above it; now and then moved at once onto the first rows.
struct PlaceSignal : Cmd {
    std::pair<int, int> p = *point();
    int code = *anyOf(35, 62);
    int number = *rc::gen::inRange(1, 6);
    bool toTop = *rc::gen::element(false, true);
    std::pair<int, int> top = *topRowPoint();
    BusAddress adresse = *anAddress();
    void run(const Model& m, Sut&) const override {
        const size_t vorher = SignalZellenListe.size();
        Feeder f;
        auto felder = addressFields(adresse, 738, 736, 737);
        felder.insert(felder.begin(), {734, std::to_string(number)});
        answerDialog(f, 40, felder, 751, 752);
        // The label is put down above the signal, inside the drawing area as a user's click is.
        f.when([] { return !shown(40); }, [this] { moveTo(p.first + 20, labelY()); });
        f.then([this] { clickAt(p.first + 20, labelY()); });
        runStep(m, f, [this] {
            GewaehltesSymbol = static_cast<uint8_t>(code);
            SignalPlatzierenPr(p.first, p.second);
            GewaehltesSymbol = 0;
        });
        if (!toTop || SignalZellenListe.size() != vorher + 1) return;
        for (size_t i = 0; i < SignalZellenListe.size(); ++i)
            if (SignalZellenListe[i].signal == number) {
                moveSignalCell(m, i, top);
                break;
            }
    }
    int labelY() const { return std::max(p.second - 20, 2); }
    void show(std::ostream& os) const override {
        os << "PlaceSignal " << number << " code " << code << " at " << p.first << "," << p.second << " on "
           << adresse.text();
        if (toTop) os << ", moved to " << top.first << "," << top.second;
    }
};

// A signal moved, now and then onto the picture's first rows.
struct MoveSignal : Cmd {
    int cell = *rc::gen::inRange(0, 50);
    std::pair<int, int> target = *rc::gen::oneOf(point(), topRowPoint());
    void run(const Model& m, Sut&) const override {
        if (!SignalZellenListe.empty())
            moveSignalCell(m, static_cast<size_t>(cell) % SignalZellenListe.size(), target);
    }
    void show(std::ostream& os) const override {
        os << "MoveSignal cell " << cell << " to " << target.first << "," << target.second;
    }
};

// The cells of one kind on the diagram: turnouts, signals, push-buttons, LEDs.
size_t cellsOfKind(int kind) {
    return kind == 0   ? WeicheZellenListe.size()
           : kind == 1 ? SignalZellenListe.size()
           : kind == 2 ? TasterZellenListe.size()
                       : LedZellenListe.size();
}

// An object of a kind placed as the user places one, when a step on that kind finds none on the
// diagram: so that every dialog and deletion of every kind is reached within a few steps.
struct PlaceOfKind {
    PlaceTurnout turnout;
    PlaceSignal signal;
    PlaceCell cell;
    mutable bool placed = false;
    PlaceCell cellOf(int kind) const {
        PlaceCell c = cell;
        c.led = kind == 3;
        return c;
    }
    void run(int kind, const Model& m, Sut& s) const {
        placed = false;
        if (cellsOfKind(kind) > 0) return;
        placed = true;
        if (kind == 0)
            turnout.run(m, s);
        else if (kind == 1)
            signal.run(m, s);
        else
            cellOf(kind).run(m, s);
    }
    std::ostream& show(int kind, std::ostream& os) const {
        if (!placed) return os;
        os << "(";
        if (kind == 0)
            turnout.show(os);
        else if (kind == 1)
            signal.show(os);
        else
            cellOf(kind).show(os);
        return os << ") ";
    }
};

// Deleting a turnout, signal, push-button or LED: whole, or one cell of several.
struct DeleteObject : Cmd {
    int kind = *anyOf(0, 4);
    int cell = *rc::gen::inRange(0, 50);
    bool whole = *rc::gen::arbitrary<bool>();
    PlaceOfKind place;
    mutable int used = -1;  // the kind deleted, for the printed sequence
    void run(const Model& m, Sut& s) const override {
        // One of the kind drawn is placed first when there is none.
        place.run(kind, m, s);
        Feeder f;
        runStep(m, f, [this] {
            used = cellsOfKind(kind) > 0 ? kind : -1;
            if (used < 0) return;
            // The first question is answered Yes, the second as `whole` says: a sequence of answers.
            answers.yes = true;
            int asked = 0;
            plat::setRequesterAnswerHook([this, &asked](const plat::RequesterCall& c) {
                plat::RequesterAnswer a;
                a.code =
                    c.kind == plat::RequesterKind::Message
                        ? ((c.flags & plat::MbYesNo) ? ((asked++ == 0 || whole) ? plat::IdYes : plat::IdNo)
                                                     : plat::IdOk)
                        : plat::IdCancel;
                return a;
            });
            switch (used) {
                case 0: {
                    const TurnoutCell& c = WeicheZellenListe[cell % WeicheZellenListe.size()];
                    MausTreffer.WeicheTeil = static_cast<int32_t>(&c - &WeicheZellenListe[0]) -
                                             (WeicheTabelle[c.weiche].ersteZelle - 1);
                    WeicheBefehlPr(0, 2, c.weiche);
                    break;
                }
                case 1: {
                    const SignalCell& c = SignalZellenListe[cell % SignalZellenListe.size()];
                    MausTreffer.SignalTeil = static_cast<int32_t>(&c - &SignalZellenListe[0]) -
                                             (SignalTabelle[c.signal].ersteZelle - 1);
                    SignalBefehlPr(1, c.signal);
                    break;
                }
                case 2: {
                    const ButtonCell& c = TasterZellenListe[cell % TasterZellenListe.size()];
                    MausTreffer.TasterTeil = static_cast<int32_t>(&c - &TasterZellenListe[0]) -
                                             TasterTabelle[c.taster].ersteZelle + 1;
                    TasterBefehlPr(1, c.taster);
                    break;
                }
                default: {
                    const LedCell& c = LedZellenListe[cell % LedZellenListe.size()];
                    MausTreffer.LedTeil =
                        static_cast<int32_t>(&c - &LedZellenListe[0]) - LedTabelle[c.led].ersteZelle + 1;
                    LedBefehlPr(1, c.led);
                    break;
                }
            }
            installAnswers();
        });
    }
    void show(std::ostream& os) const override {
        static const char* kKinds[] = {"turnout", "signal", "push-button", "LED"};
        place.show(kind, os) << "Delete " << kKinds[kind] << " cell " << cell
                             << (whole ? " whole" : " one cell");
    }
    static void installAnswers();
};

void DeleteObject::installAnswers() {
    plat::setRequesterAnswerHook([](const plat::RequesterCall& c) {
        plat::RequesterAnswer a;
        if (c.kind == plat::RequesterKind::Message) {
            a.code = (c.flags & plat::MbYesNo) ? (answers.yes ? plat::IdYes : plat::IdNo) : plat::IdOk;
        } else if (c.kind == plat::RequesterKind::Colour) {
            a.code = plat::IdOk;  // a colour the cells never have
            a.colour = 0x123456;
        } else if (c.kind == plat::RequesterKind::Input && !answers.inputs.empty()) {
            a.text = answers.inputs.front();
            answers.inputs.pop_front();
            a.code = a.text.empty() ? plat::IdCancel : plat::IdOk;
        }
        return a;
    });
}

// Signal cell `cell` moved with the mouse to `target`.
// A new display cell: its place, its dialog (a number in use joins that display: the user
// leaves its data as the dialog shows it), its label.
// What a field of `limit` characters keeps of `text` typed into it: no character the field
// refuses (the file's separator), no more than its limit, and no blanks around it.
std::string typedInto(const std::string& text, int limit, const std::string& refused) {
    QString kept;
    for (const QChar c : QString::fromStdString(text))
        if (!QString::fromStdString(refused).contains(c)) kept += c;
    kept.truncate(limit);
    return plat::trimSpaces(kept.toStdString());
}

struct PlaceDisplay : Cmd {
    std::pair<int, int> p = *point();
    int number = *rc::gen::inRange(1, 5);
    // Each field at its limits: the widest its data holds and beyond its typing limit, empty,
    // blanks, the file's separators, letters where digits belong.
    std::string name = *rc::gen::element<std::string>("Ost", "West", "", "Gl 3", "Gleis7", "Gleis 12", " ",
                                                      "a,b", "Süd;%§", "€€€€€€");
    std::string text =
        *rc::gen::element<std::string>("Zug", "", "Halt", std::string(40, 'W'), std::string(45, 'x'),
                                       "Zug, 17:05", "a;b%c§d", "  Halt  ", "Ü €ß ÄÖ", ",");
    std::string timerText =
        *rc::gen::element<std::string>("0", "7", "255", "999", "1234", "", "x", "5a", "a5");
    // The timer field takes digits only: what is typed beside them is refused.
    int timer() const {
        std::string refused;
        for (const char c : timerText)
            if (c < '0' || c > '9') refused += c;
        return static_cast<int>(plat::parseIntPrefix(typedInto(timerText, 3, refused)));
    }
    void apply(Model& m) const override {
        if (!m.displays.count(number))
            m.displays[number] = {typedInto(name, 6, ","), typedInto(text, 40, ","), timer()};
    }
    void run(const Model& m, Sut&) const override {
        Feeder f;
        const bool isNew = !m.displays.count(number);
        f.then([this] { moveTo(p.first, p.second); });
        f.then([this] { clickAt(p.first, p.second); });
        std::vector<std::pair<int, std::string>> fields = {{797, std::to_string(number)}};
        if (isNew) fields.insert(fields.end(), {{798, name}, {799, text}, {800, timerText}});
        answerDialog(f, 48, fields, 829, 830);
        f.when([] { return !shown(48); }, [this] { moveTo(p.first, p.second - 12); });
        f.then([this] { clickAt(p.first, p.second - 12); });
        Model after = m;
        apply(after);
        runStep(after, f, [] { VAnzeigeModusStartenPr(); });
    }
    void show(std::ostream& os) const override {
        os << "PlaceDisplay " << number << " \"" << name << "\" \"" << text << "\" \"" << timerText
           << "\" at " << p.first << "," << p.second;
    }
};

struct DeleteDisplay : Cmd {
    int number = *rc::gen::inRange(1, 5);
    void checkPreconditions(const Model& m) const override { RC_PRE(m.displays.count(number) > 0u); }
    void apply(Model& m) const override { m.displays.erase(number); }
    void run(const Model& m, Sut&) const override {
        Feeder f;
        Model after = m;
        apply(after);
        runStep(after, f, [this] { VAnzeigeLoeschenPr(number); });
    }
    void show(std::ostream& os) const override { os << "DeleteDisplay " << number; }
};

struct PlaceText : Cmd {
    std::pair<int, int> p = *point();
    void run(const Model& m, Sut&) const override {
        Feeder f;
        f.then([this] { moveTo(p.first, p.second); });
        f.then([this] { clickAt(p.first, p.second); });
        answers.inputs = {"Bf " + std::to_string(p.first), ""};
        runStep(m, f, [] { GleisbildMenueAuswertenPr(21); });
        answers.inputs.clear();
    }
    void show(std::ostream& os) const override { os << "PlaceText at " << p.first << "," << p.second; }
};

struct DeleteText : Cmd {
    int index = *rc::gen::inRange(0, 50);
    void run(const Model& m, Sut&) const override {
        Feeder f;
        runStep(m, f, [this] {
            if (!TextListe.empty()) TextLoeschenPr(index % static_cast<int>(TextListe.size()));
        });
    }
    void show(std::ostream& os) const override { os << "DeleteText " << index; }
};

struct PlaceTurntable : Cmd {
    std::pair<int, int> p = *point();
    void run(const Model& m, Sut&) const override {
        Feeder f;
        f.then([this] { moveTo(p.first, p.second + 60); });
        f.then([this] { clickAt(p.first, p.second + 60); });
        answerDialog(f, 49, {{803, "7"}}, 832, 833);
        runStep(m, f, [] { DrehscheibeModusStartenPr(); });
    }
    void show(std::ostream& os) const override {
        os << "PlaceTurntable at " << p.first << "," << p.second + 60;
    }
};

// The printed step of one that placed its object first names that placing before itself.
template <class Place>
std::ostream& placedFirst(std::ostream& os, bool placed, const Place& place) {
    if (placed) place.show(os << "(");
    return os << (placed ? ") " : "");
}

// A turntable on the diagram, picked among those placed; with none there, one is placed first,
// so that a step on turntables always has one to act on.
int placedTurntable(const Model& m, Sut& s, const PlaceTurntable& place, int pick, bool& placed) {
    std::vector<int> da;
    for (int round = 0; round < 2 && da.empty(); ++round) {
        if (round == 1) {
            place.run(m, s);
            placed = true;
        }
        for (int n = 1; n <= 4; ++n)
            if (DrehscheibeTabelle[n].mitteX > 0) da.push_back(n);
    }
    return da.empty() ? 0 : da[static_cast<size_t>(pick) % da.size()];
}

struct DeleteTurntable : Cmd {
    int pick = *rc::gen::inRange(0, 1000);
    PlaceTurntable place;
    mutable bool placed = false;
    void run(const Model& m, Sut& s) const override {
        const int n = placedTurntable(m, s, place, pick, placed);
        if (n == 0) return;
        Feeder f;
        runStep(m, f, [n] { DrehscheibeLoeschenPr(n); });
    }
    void show(std::ostream& os) const override {
        placedFirst(os, placed, place) << "DeleteTurntable " << pick;
    }
};

// Segment `segment` of block b clicked as the user picks it, then deleted alone (the delete
// window's second button) or copied alone onto the band: the command acts on that segment. A
// click that finds another object there, or another segment over it, leaves nothing to check.
void oneSegmentCommand(const Model& m, int b, int segment, bool copy) {
    const int anzahl = BlockTabelle[b].segmentAnzahl;
    if (anzahl < (copy ? 1 : 2)) return;
    const int k = segment % anzahl;
    const auto erstes = BlockSegmentListe.begin() + BlockTabelle[b].ersterSegment;
    const std::vector<BlockSegmentEntry> lauf(erstes, erstes + anzahl);
    const BlockSegmentEntry s = lauf[static_cast<size_t>(k)];
    const int n = std::max(std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1)) / 5 / 2;
    const int cx = s.x1 / 5 + n * ((s.x2 > s.x1) - (s.x2 < s.x1));
    const int cy = s.y1 / 5 + n * ((s.y2 > s.y1) - (s.y2 < s.y1));
    MausTreffer = MausTrefferDaten{};
    ObjektUnterMausPr(5 * cx + 2, 5 * cy + 2, 0, 0);
    // A turntable over the track shows its popup at every hit test: the user closes it before
    // he goes on.
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    settleEvents();
    if (MausTreffer.Block != b || MausTreffer.BlockSegment != k + 1) return;
    Feeder f;
    if (copy) {
        std::vector<GummibandSegment> band;
        f.when([] { return AktuelleMeldung.find(T(160)) != std::string::npos; },
               [&band] {
                   band = GummibandListe;
                   escape();
               });
        runStep(m, f, [] { BlockKopierenPr(0, 0); });
        RC_ASSERT(band.size() == 1u);
        RC_ASSERT(band[0].x1 == s.x1 + 5 && band[0].y1 == s.y1 + 5);
        RC_ASSERT(band[0].x2 == s.x2 + 5 && band[0].y2 == s.y2 + 5);
        return;
    }
    f.when([] { return shown(30); }, [] { press(438); });
    runStep(m, f, [] { BlockLoeschenPr(0); });
    RC_ASSERT(BlockTabelle[b].segmentAnzahl == anzahl - 1);
    for (int i = 0, j = 0; i < anzahl; ++i) {
        if (i == k) continue;
        const BlockSegmentEntry& z =
            BlockSegmentListe[static_cast<size_t>(BlockTabelle[b].ersterSegment + j++)];
        RC_ASSERT(z.x1 == lauf[i].x1 && z.y1 == lauf[i].y1 && z.x2 == lauf[i].x2 && z.y2 == lauf[i].y2);
    }
}

// A one-segment command on any block.
struct OneSegment : Cmd {
    int pick = *rc::gen::inRange(0, 1000);
    int segment = *rc::gen::inRange(0, 3);
    bool copy = *rc::gen::arbitrary<bool>();
    void run(const Model& m, Sut&) const override {
        std::vector<int> bloecke;
        for (int b = 1; b <= 9; ++b)
            if (BlockTabelle[b].segmentAnzahl >= (copy ? 1 : 2)) bloecke.push_back(b);
        if (!bloecke.empty())
            oneSegmentCommand(m, bloecke[static_cast<size_t>(pick) % bloecke.size()], segment, copy);
    }
    void show(std::ostream& os) const override {
        os << (copy ? "CopyOneSegment " : "DeleteOneSegment ") << pick << " segment " << segment;
    }
};

// A new block from a drawn track of one to three segments, given its number in the block dialog;
// its label and arrow placing that start at once are ended with Esc. A taken number adds the
// track to that block; a user who goes on with the block just drawn draws it under a free
// number, and then one of its segments is deleted or copied alone.
struct PlaceBlock : Cmd {
    int x = 5 * *rc::gen::inRange(2, 100);
    int y = 5 * *rc::gen::inRange(2, 85);
    int length = 5 * *rc::gen::inRange(2, 30);
    int direction = *anyOf(0, 3);
    int segments = *anyOf(1, 4);  // each further segment turns: across, down, diagonal
    int number = *rc::gen::inRange(1, 9);
    int afterwards = *anyOf(0, 3);  // nothing, one segment deleted, one segment copied
    int segment = *rc::gen::inRange(0, 3);
    BusAddress adresse = *anAddress();
    // The track drawn joins a block on the diagram, a turnout's block where there is one, and
    // then the block's old track is cut: what stood on it goes with it.
    bool join = *rc::gen::element(false, false, true);
    mutable int used = 0;  // the number given, for the printed sequence
    void run(const Model& m, Sut&) const override {
        used = number;
        if (join && !WeicheZellenListe.empty()) {
            const int b = WeicheZellenListe[static_cast<size_t>(number) % WeicheZellenListe.size()].block;
            if (b >= 1 && b <= 9 && BlockTabelle[b].segmentAnzahl > 0) used = b;
        }
        if (join && BlockTabelle[used].segmentAnzahl <= 0) used = (number - 1) % 3 + 1;
        for (int i = 0; !join && afterwards > 0 && i < 9 && BlockTabelle[used].segmentAnzahl > 0; ++i)
            used = used % 9 + 1;
        const bool neu = BlockTabelle[used].segmentAnzahl <= 0;
        Feeder f;
        auto felder = addressFields(adresse, 659, 657, 658);
        felder.insert(felder.begin(), {655, std::to_string(used)});
        answerDialog(f, 29, felder, 668, 669);
        f.when([] { return !shown(29); }, [] { escape(); });
        f.then([] { escape(); });
        runStep(m, f, [this] {
            GummibandListe.clear();
            int ax = x, ay = y;
            for (int i = 0; i < segments; ++i) {
                const int d = (direction + i) % 3;
                const int dx = d == 1 ? 0 : length, dy = d == 0 ? 0 : length;
                GummibandListe.push_back({ax, ay, ax + dx, ay + dy, 1});
                ax += dx;
                ay += dy;
            }
            if (BlockEigenschaftenPr(0) == 0) GummibandListe.clear();
        });
        if (join && BlockTabelle[used].segmentAnzahl > 0)
            oneSegmentCommand(m, used, 0, false);
        else if (neu && afterwards > 0 && BlockTabelle[used].segmentAnzahl > 0)
            oneSegmentCommand(m, used, segment, afterwards == 2);
    }
    void show(std::ostream& os) const override {
        os << "PlaceBlock " << (used != 0 ? used : number) << " at " << x << "," << y << " length " << length
           << " direction " << direction << " segments " << segments << " on " << adresse.text();
        if (join)
            os << ", joining it, deleting its segment 0";
        else if (afterwards > 0)
            os << (afterwards == 1 ? ", deleting" : ", copying") << " its segment " << segment;
    }
};

struct MoveBlock : Cmd {
    int block = *rc::gen::inRange(1, 9);
    std::pair<int, int> target = *point();
    void run(const Model& m, Sut&) const override {
        Feeder f;
        f.then([this] { moveTo(target.first, target.second); });
        f.then([this] { clickAt(target.first, target.second); });
        runStep(m, f, [this] {
            if (BlockTabelle[block].segmentAnzahl < 1) return;
            MausTreffer.Block = block;
            BlockVerschiebenPr(0, 1);
        });
    }
    void show(std::ostream& os) const override {
        os << "MoveBlock " << block << " to " << target.first << "," << target.second;
    }
};

// Deleting a block: through its delete window (its turnouts go along), or marked with the
// rubber band with the window's boxes as they open (everything on it goes along).
struct DeleteBlock : Cmd {
    int block = *rc::gen::inRange(1, 9);
    bool marked = *rc::gen::arbitrary<bool>();
    void run(const Model& m, Sut&) const override {
        Feeder f;
        if (marked) {
            f.when([] { return shown(kBlockLoeschenFenster); }, [] { press(875); });
        } else {
            f.when([] { return shown(30); }, [] { press(436); });
        }
        const bool da = BlockTabelle[block].segmentAnzahl > 0;
        runStep(m, f, [this] {
            if (BlockTabelle[block].segmentAnzahl < 1) return;
            if (marked) {
                MarkierteObjektListe = {{ObjektTypBlock, static_cast<int16_t>(block)}};
                MarkierteBloeckeLoeschenPr();
            } else {
                MausTreffer.Block = block;
                BlockLoeschenPr(0);
            }
        });
        // Nothing left names the deleted block: a new block of its number is nobody's.
        if (!da || BlockTabelle[block].segmentAnzahl > 0) return;
        for (size_t s = 1; s < SignalTabelle.size() && s <= 9; ++s)
            if (SignalTabelle[s].ersterBlock == block || SignalTabelle[s].zweiterBlock == block)
                RC_FAIL("signal " + std::to_string(s) + " still names deleted block " +
                        std::to_string(block));
    }
    void show(std::ostream& os) const override {
        os << "DeleteBlock " << block << (marked ? " marked" : " window");
    }
};

struct Shift : Cmd {
    int direction = *anyOf(0, 4);
    int steps = *anyOf(1, 40);
    void run(const Model& m, Sut&) const override {
        static const int kD[4][2] = {{-5, 0}, {5, 0}, {0, -5}, {0, 5}};
        Feeder f;
        runStep(m, f, [this] {
            for (int i = 0; i < steps && diagramShiftStep(kD[direction][0], kD[direction][1]); ++i) {
            }
            editorRedraw();
        });
    }
    void show(std::ostream& os) const override { os << "Shift " << direction << " x" << steps; }
};

// A command that waits for a click, ended by Esc, a right click, or another tool or a palette's
// close box (refused) and then Esc.
struct PickEnded : Cmd {
    int command = *rc::gen::element(476, 474, 480, 496, 494, 514, 516, 518, 529, 533, 535, 546, 548, 592, 594,
                                    596, 598, 602, 608, 610, 612, 440, 442, 450);
    int how = *anyOf(0, 4);
    void run(const Model& m, Sut&) const override {
        Feeder f;
        if (how == 2)
            f.then([] {
                if (QAction* a = plat::toolBarAction(kEditorToolbar, 19)) a->trigger();
            });
        if (how == 3)
            f.then([] {
                if (plat::windowExists(kWeichenPalette))
                    plat::postEvent({plat::EventCloseWindow, kWeichenPalette, 0, 0, 0, 0});
                else if (QAction* a = plat::toolBarAction(kEditorToolbar, 18))
                    a->trigger();
            });
        f.then([this] {
            if (how == 1)
                clickAt(3, 440, Qt::RightButton);
            else
                escape();
        });
        runStep(m, f, [this] {
            MausTreffer = MausTrefferDaten{};
            GleisbildMenueAuswertenPr(command);
        });
    }
    void show(std::ostream& os) const override {
        static const char* kHow[] = {"Esc", "right click", "another tool, Esc", "palette close box, Esc"};
        os << "Pick " << command << " ended by " << kHow[how];
    }
};

// A tool chosen on the tool bar; the tools that start at once are ended with Esc; with a palette
// tool, its close box now and then.
struct ChooseTool : Cmd {
    int tool = *rc::gen::element(15, 16, 17, 18, 19, 20, 21, 24, 25);
    bool closeBox = *rc::gen::arbitrary<bool>();
    void run(const Model& m, Sut&) const override {
        Feeder f;
        f.then([] { escape(); });
        runStep(m, f, [this] {
            answers.inputs = {""};
            if (QAction* a = plat::toolBarAction(kEditorToolbar, tool)) a->trigger();
            for (int i = 0; i < 3; ++i) editorLoopStep(0);
            if (closeBox && (tool == 17 || tool == 18)) {
                plat::postEvent(
                    {plat::EventCloseWindow, tool == 17 ? kWeichenPalette : kSignalPalette, 0, 0, 0, 0});
                for (int i = 0; i < 3; ++i) editorLoopStep(0);
            } else if (switchLanguage && (tool == 17 || tool == 18)) {
                // The language switched while the palette is open: it follows.
                GleisbildMenueAuswertenPr(Sprache == 1 ? 30 : 29);
                settleEvents();
            }
            answers.inputs.clear();
        });
    }
    bool switchLanguage = *rc::gen::arbitrary<bool>();
    void show(std::ostream& os) const override {
        os << "Tool " << tool << (closeBox ? " closed" : switchLanguage ? ", language switched" : "");
    }
};

// The language switched, now and then with a palette open (its tool chosen before).
struct SwitchLanguage : Cmd {
    int palette = *anyOf(0, 3);  // none, the turnouts', the signals'
    void run(const Model& m, Sut&) const override {
        Feeder f;
        runStep(m, f, [this] {
            if (palette > 0) {
                if (QAction* a = plat::toolBarAction(kEditorToolbar, palette == 1 ? 17 : 18)) a->trigger();
                settleEvents();
            }
            GleisbildMenueAuswertenPr(Sprache == 1 ? 30 : 29);
        });
    }
    void show(std::ostream& os) const override {
        static const char* kPalettes[] = {"", " with the turnout palette open",
                                          " with the signal palette open"};
        os << "SwitchLanguage" << kPalettes[palette];
    }
};

std::string savedBytes() {
    RC_ASSERT(GleisbildDateiSchreibenPr() == DiagramWriteResult::Written);
    return readFile("Stellwerk/Folge.bws") + "\n--\n" + readFile("Stellwerk/Folge.drm");
}

struct SaveAndReopen : Cmd {
    void run(const Model& m, Sut&) const override {
        Feeder f;
        runStep(m, f, [] {
            GleisbildDateiName = "Stellwerk/Folge.bws";
            const std::string first = savedBytes();
            GleisbildGeaendert = 0;
            emptyDiagram();
            GleisbildEditorLadenPr("Stellwerk/Folge.bws");
            RC_ASSERT(GleisbildDateiName == "Stellwerk/Folge.bws");
            const std::string again = savedBytes();
            RC_ASSERT(first == again);
        });
    }
    void show(std::ostream& os) const override { os << "SaveAndReopen"; }
};

// The list windows opened among the steps; a click on a row acts on the object it names.
struct OpenList : Cmd {
    int list = *rc::gen::inRange(0, 6);
    void run(const Model& m, Sut&) const override {
        Feeder f;
        runStep(m, f,
                [this] { GleisbildMenueAuswertenPr(listviews::all()[static_cast<size_t>(list)].menuItem); });
    }
    void show(std::ostream& os) const override { os << "OpenList " << listviews::all()[list].name; }
};

struct ClickListRow : Cmd {
    int list = *rc::gen::inRange(0, 5);
    int row = *rc::gen::inRange(0, 8);
    void run(const Model& m, Sut&) const override {
        const listviews::ListView& l = listviews::all()[static_cast<size_t>(list)];
        if (!plat::windowExists(l.window) || row >= plat::countGadgetItems(l.gadget)) return;
        const int nummer = std::atoi(plat::gadgetItemText(l.gadget, row, 1).c_str());
        Feeder f;
        runStep(m, f, [&] {
            GleisbildFensterCallbackPr(l.window, plat::WmNotify, plat::NmClick,
                                       (static_cast<int64_t>(row) << 32) | l.gadget);
            for (int i = 0; i < 3; ++i) editorLoopStep(0);
        });
        if (l.window == kBlockListeFenster)
            RC_ASSERT(BlockListeLetzterBlock == nummer);
        else if (MarkiertesObjektNummer != 0)
            RC_ASSERT(MarkiertesObjektNummer == nummer);
    }
    void show(std::ostream& os) const override {
        os << "ClickListRow " << listviews::all()[list].name << " row " << row;
    }
};

// Typed into a random text field of a random open window (the settings window opened when none
// has one): that field holds what was typed, the letters the file cannot store left out, and
// nothing else changed.
struct TypeIntoField : Cmd {
    int pick = *rc::gen::inRange(0, 1000);
    std::string text =
        *rc::gen::element<std::string>("Bahn", "bDhV", "Łódź 7", "Gleis 12, Süd!", "ä ö ü ß €");
    static std::vector<QLineEdit*> fields() {
        std::vector<QLineEdit*> v;
        for (int w = 0; w <= 72; ++w) {
            if (!plat::windowExists(w)) continue;
            for (int nr : plat::windowGadgets(w)) {
                QWidget* g = plat::gadgetWidget(nr);
                if (!g || !g->isVisible() || !g->isEnabled()) continue;
                QLineEdit* e = qobject_cast<QLineEdit*>(g);
                if (auto* c = qobject_cast<QComboBox*>(g); c && c->isEditable()) e = c->lineEdit();
                if (e && !e->isReadOnly() && !e->validator()) v.push_back(e);
            }
        }
        return v;
    }
    void run(const Model& m, Sut&) const override {
        if (fields().empty()) {
            GleisbildMenueAuswertenPr(27);
            for (int i = 0; i < 5; ++i) editorLoopStep(0);
        }
        const std::vector<QLineEdit*> alle = fields();
        if (alle.empty()) return;
        QLineEdit* feld = alle[static_cast<size_t>(pick) % alle.size()];
        std::vector<QString> vorher;
        for (QLineEdit* e : alle) vorher.push_back(e->text());
        const int werkzeug = EditModus, band = static_cast<int>(GummibandListe.size()),
                  sperre = RichtungsSperre;
        // What the diagram file can store of it.
        QString soll;
        for (const QChar c : QString::fromStdString(text))
            if (plat::utf8ToCp1252(QString(c).toStdString()) != "?") soll += c;
        soll.truncate(plat::fieldMaxLength(feld));
        Feeder f;
        runStep(m, f, [&] {
            feld->setFocus();
            feld->selectAll();
            QTest::keyClick(feld, Qt::Key_Delete);
            guitest::typeText(feld, QString::fromStdString(text));
            for (int i = 0; i < 20; ++i) editorLoopStep(0);
        });
        RC_ASSERT(feld->text() == soll);
        for (size_t i = 0; i < alle.size(); ++i)
            if (alle[i] != feld) RC_ASSERT(alle[i]->text() == vorher[i]);
        RC_ASSERT(EditModus == werkzeug);
        RC_ASSERT(static_cast<int>(GummibandListe.size()) == band);
        RC_ASSERT(RichtungsSperre == sperre);
    }
    void show(std::ostream& os) const override { os << "TypeIntoField " << pick << " \"" << text << "\""; }
};

struct Help : Cmd {
    bool key = *rc::gen::arbitrary<bool>();
    void run(const Model& m, Sut&) const override {
        Feeder f;
        const int vorher = EditModus;
        runStep(m, f, [this] {
            if (key)
                QTest::keyClick(plat::windowWidget(kEditorFenster), Qt::Key_F1);
            else
                GleisbildMenueAuswertenPr(53);
            for (int i = 0; i < 3; ++i) editorLoopStep(0);
        });
        RC_ASSERT(EditModus == vorher);  // help changes no tool
    }
    void show(std::ostream& os) const override { os << "Help " << (key ? "F1" : "menu"); }
};

// A tool ended by Esc, an empty text or a palette's close box, now and then help (F1) asked
// for, then the language switched.
struct EndToolThenSwitch : Cmd {
    int tool = *rc::gen::element(17, 18, 19, 20, 21);
    bool help = *rc::gen::arbitrary<bool>();
    void run(const Model& m, Sut&) const override {
        Feeder f;
        runStep(m, f, [this] {
            answers.inputs = {""};
            if (QAction* a = plat::toolBarAction(kEditorToolbar, tool)) a->trigger();
            for (int i = 0; i < 3; ++i) editorLoopStep(0);
            if (tool == 17 || tool == 18)
                plat::postEvent(
                    {plat::EventCloseWindow, tool == 17 ? kWeichenPalette : kSignalPalette, 0, 0, 0, 0});
            else
                QTest::keyClick(plat::windowWidget(kEditorFenster), Qt::Key_Escape);
            settleEvents();
            answers.inputs.clear();
            // The tool the user ended stays ended: the select tool took over, and a language
            // switch keeps it.
            RC_ASSERT(toolDown(15));
            if (help) {
                QTest::keyClick(plat::windowWidget(kEditorFenster), Qt::Key_F1);
                settleEvents();
                RC_ASSERT(toolDown(15));
                RC_ASSERT(EditModus == 15);
            }
            GleisbildMenueAuswertenPr(Sprache == 1 ? 30 : 29);
            settleEvents();
            RC_ASSERT(toolDown(15));
            RC_ASSERT(!toolDown(tool));
        });
    }
    void show(std::ostream& os) const override {
        os << "EndToolThenSwitch " << tool << (help ? ", help between" : "");
    }
};

// A block renumbered in its dialog, mostly onto the detector bit of another block: the dialog
// refuses a taken bit, so no two blocks ever share one.
struct RenumberBlock : Cmd {
    int pick = *rc::gen::inRange(0, 1000);
    int numberPick = *rc::gen::inRange(0, 1000);        // among the free numbers
    bool taken = *rc::gen::element(false, true, true);  // another block's bit, else its own
    int otherPick = *rc::gen::inRange(0, 1000);
    mutable std::string gegeben;  // what the dialog was given, for the printed sequence
    void run(const Model& m, Sut&) const override {
        std::vector<int> bloecke;
        for (int b = 1; b <= 9; ++b)
            if (BlockTabelle[b].segmentAnzahl > 0) bloecke.push_back(b);
        if (bloecke.empty()) return;
        const int block = bloecke[static_cast<size_t>(pick) % bloecke.size()];
        std::vector<int> frei;
        for (int b = 1; b <= 9; ++b)
            if (BlockTabelle[b].segmentAnzahl <= 0) frei.push_back(b);
        if (frei.empty()) return;
        const int number = frei[static_cast<size_t>(numberPick) % frei.size()];
        int von = block;
        std::vector<int> andere;
        for (int b : bloecke)
            if (b != block && BlockTabelle[b].adresse >= 1 && BlockTabelle[b].bit >= 1) andere.push_back(b);
        if (taken && !andere.empty()) von = andere[static_cast<size_t>(otherPick) % andere.size()];
        const BlockDaten& a = BlockTabelle[von];
        const std::string bus = std::to_string(a.bus), adresse = std::to_string(a.adresse),
                          bit = std::to_string(a.bit);
        gegeben = std::to_string(block) + " to " + std::to_string(number) + " on " + bus + ":" + adresse +
                  ":" + bit + " (block " + std::to_string(von) + ")";
        Feeder f;
        answerDialog(f, 29, {{655, std::to_string(number)}, {657, adresse}, {658, bit}, {659, bus}}, 668,
                     669);
        f.when([] { return !shown(29); }, [] { escape(); });
        f.then([] { escape(); });
        runStep(m, f, [block] { BlockEigenschaftenPr(block); });
    }
    void show(std::ostream& os) const override {
        os << "RenumberBlock " << (gegeben.empty() ? std::to_string(pick) : gegeben);
    }
};

struct ReaddressTurntable : Cmd {
    int pick = *rc::gen::inRange(0, 1000);
    int address = *rc::gen::inRange(1, 30);
    PlaceTurntable place;
    mutable bool placed = false;
    void run(const Model& m, Sut& s) const override {
        const int n = placedTurntable(m, s, place, pick, placed);
        if (n == 0) return;
        Feeder f;
        answerDialog(f, 49, {{803, std::to_string(address)}}, 832, 833);
        runStep(m, f, [n] { DrehscheibeEigenschaftenPr(n, 1); });
    }
    void show(std::ostream& os) const override {
        placedFirst(os, placed, place) << "ReaddressTurntable " << pick << " to " << address;
    }
};

// A display's dialog: its colour buttons used, then cancelled or closed; the cell keeps its
// colours. With no display on the diagram, one is placed first.
struct CancelDisplayColours : Cmd {
    int pick = *rc::gen::inRange(0, 1000);
    bool closeBox = *rc::gen::arbitrary<bool>();
    PlaceDisplay place;
    mutable bool placed = false;
    void apply(Model& m) const override {
        if (m.displays.empty()) place.apply(m);
    }
    void run(const Model& m, Sut& s) const override {
        placed = m.displays.empty();
        if (placed) place.run(m, s);
        Model after = m;
        apply(after);
        auto it = after.displays.begin();
        std::advance(it, pick % static_cast<int>(after.displays.size()));
        const int number = it->first;
        int zelle = -1;
        for (size_t i = 0; i < VAnzeigeZellenListe.size(); ++i)
            if (VAnzeigeZellenListe[i].anzeige == number) zelle = static_cast<int>(i);
        if (zelle < 0) return;
        VAnzeigeZelleAktuell = zelle;
        const DisplayCell vorher = VAnzeigeZellenListe[static_cast<size_t>(zelle)];
        Feeder f;
        f.when([] { return shown(48); },
               [] {
                   for (int g : {820, 821, 822}) press(g);
               });
        f.then([this] {
            if (closeBox)
                plat::postEvent({plat::EventCloseWindow, 48, 0, 0, 0, 0});
            else
                press(830);
        });
        runStep(after, f, [number] { VAnzeigeEigenschaftenPr(number, 0); });
        const DisplayCell& c = VAnzeigeZellenListe[static_cast<size_t>(zelle)];
        RC_ASSERT(c.farbe1 == vorher.farbe1);
        RC_ASSERT(c.farbe2 == vorher.farbe2);
        RC_ASSERT(c.farbe3 == vorher.farbe3);
    }
    void show(std::ostream& os) const override {
        placedFirst(os, placed, place)
            << "CancelDisplayColours " << pick << (closeBox ? " close box" : " cancel");
    }
};

// A new, empty diagram: every open list shows it empty.
struct NewDiagram : Cmd {
    void apply(Model& m) const override { m.displays.clear(); }
    void run(const Model& m, Sut&) const override {
        Feeder f;
        Model after = m;
        apply(after);
        runStep(after, f, [] {
            answers.yes = true;
            GleisbildNeuPr();
        });
    }
    void show(std::ostream& os) const override { os << "NewDiagram"; }
};

// An object's dialog opened again: its name, its address or its number changed (a renumbering
// onto a free number), for a signal of a partner type its partner too.
struct EditObject : Cmd {
    int kind = *anyOf(0, 4);  // turnout, signal, push-button, LED
    int pick = *rc::gen::inRange(0, 1000);
    std::string name = *rc::gen::element<std::string>("", "W2", "Nord", "X");
    BusAddress adresse = *anAddress();
    bool renumber = *rc::gen::element(false, false, true);
    int partner = *rc::gen::inRange(0, 7);
    // A signal's first and second block: none, or one of the blocks' numbers.
    int ersterBlock = *rc::gen::inRange(0, 10), zweiterBlock = *rc::gen::inRange(0, 10);
    PlaceOfKind place;
    mutable int was = 0, to = 0;  // for the printed sequence
    void run(const Model& m, Sut& s) const override {
        // One of the kind is placed first when there is none.
        place.run(kind, m, s);
        struct Art {
            int fenster, ok, abbrechen, nummer, name, bus, adresse, bit;
        };
        static const Art kArten[4] = {{39, 706, 707, 694, 695, 699, 696, 698},
                                      {40, 751, 752, 734, 735, 738, 736, 737},
                                      {46, 823, 824, 782, 783, 786, 784, 785},
                                      {47, 826, 827, 792, 793, 796, 794, 795}};
        const Art& a = kArten[kind];
        std::vector<int> da, frei;
        for (int n = 1; n <= 9; ++n) {
            const int zellen = kind == 0   ? WeicheTabelle[n].zellenAnzahl
                               : kind == 1 ? SignalTabelle[n].zellenAnzahl
                               : kind == 2 ? TasterTabelle[n].zellenAnzahl
                                           : LedTabelle[n].zellenAnzahl;
            (zellen > 0 ? da : frei).push_back(n);
        }
        if (da.empty()) return;
        was = da[static_cast<size_t>(pick) % da.size()];
        to = renumber && !frei.empty() ? frei[static_cast<size_t>(pick) % frei.size()] : was;
        std::vector<std::pair<int, std::string>> felder = addressFields(adresse, a.bus, a.adresse, a.bit);
        felder.insert(felder.begin(), {a.nummer, std::to_string(to)});
        felder.push_back({a.name, name});
        if (kind == 1) {
            felder.push_back({749, std::to_string(partner)});
            felder.push_back({739, std::to_string(ersterBlock)});
            felder.push_back({740, std::to_string(zweiterBlock)});
        }
        Feeder f;
        answerDialog(f, a.fenster, felder, a.ok, a.abbrechen);
        runStep(m, f, [this] {
            MausTreffer.WeicheTeil = MausTreffer.SignalTeil = 0;
            MausTreffer.TasterTeil = MausTreffer.LedTeil = 1;
            switch (kind) {
                case 0:
                    WeicheEigenschaftenPr(was, 0);
                    break;
                case 1:
                    SignalEigenschaftenPr(was, 0);
                    break;
                case 2:
                    TasterEigenschaftenPr(was, 0, 0);
                    break;
                default:
                    LedEigenschaftenPr(was, 0);
                    break;
            }
        });
    }
    void show(std::ostream& os) const override {
        static const char* kKinds[] = {"turnout", "signal", "push-button", "LED"};
        place.show(kind, os) << "Edit " << kKinds[kind] << " "
                             << (was ? std::to_string(was) : "#" + std::to_string(pick)) << " as "
                             << (to ? to : was) << " \"" << name << "\" on " << adresse.text();
        if (kind == 1) os << " partner " << partner << " blocks " << ersterBlock << ", " << zweiterBlock;
    }
};

// An object of one kind placed on a set address, given another address in its dialog, and
// deleted whole: the three index changes every kind must make, met in every sequence that draws
// this step. A turnout now and then on its feedback address alone, a signal of a two-bit kind, a
// push-button now and then on a pattern of bits.
rc::Gen<BusAddress> aSetAddress() {
    return rc::gen::map(rc::gen::tuple(anyOf(0, 2), rc::gen::element(20, 21, 22, 40), anyOf(1, 8)),
                        [](const std::tuple<int, int, int>& t) {
                            return BusAddress{std::get<0>(t), std::get<1>(t), std::get<2>(t)};
                        });
}
struct ReaddressThenDelete : Cmd {
    int kind = *anyOf(0, 4);
    BusAddress first = *aSetAddress(), second = *aSetAddress();
    bool bare = *rc::gen::arbitrary<bool>();  // feedback only, or a pattern of bits
    PlaceOfKind place;
    EditObject edit;
    DeleteObject remove;
    mutable int number = 0;  // the object placed, for the printed sequence
    void run(const Model& m, Sut& s) const override {
        PlaceOfKind p = place;
        p.turnout.adresse = first;
        p.turnout.p = {5 * 40, kRows[first.bit % 3]};
        if (bare) p.turnout.adresse.adresse = 0;
        p.turnout.feedback = 30 + first.bit % 2;
        p.signal.adresse = first;
        p.signal.adresse.bit = std::min(first.bit, 7);
        p.signal.code = first.bit % 2 ? 39 + first.bit : 51 + first.bit % 4;
        p.cell.adresse = first;
        p.cell.muster = kind == 2 && bare ? "10XX0011" : "";
        const size_t vorher = cellsOfKind(kind);
        // Placed beside the others of its kind: PlaceOfKind places only on an empty diagram.
        if (kind == 0) {
            p.turnout.run(m, s);
        } else if (kind == 1) {
            p.signal.run(m, s);
        } else {
            p.cellOf(kind).run(m, s);
        }
        number = 0;
        if (cellsOfKind(kind) != vorher + 1) return;
        number = kind == 0 ? p.turnout.number : kind == 1 ? p.signal.number : p.cell.number;
        std::vector<int> da;
        for (int n = 1; n <= 9; ++n) {
            const int zellen = kind == 0   ? WeicheTabelle[n].zellenAnzahl
                               : kind == 1 ? SignalTabelle[n].zellenAnzahl
                               : kind == 2 ? TasterTabelle[n].zellenAnzahl
                                           : LedTabelle[n].zellenAnzahl;
            if (zellen > 0) da.push_back(n);
        }
        const auto at = std::find(da.begin(), da.end(), number);
        if (at == da.end()) return;
        EditObject e = edit;
        e.kind = kind;
        e.pick = static_cast<int>(at - da.begin());
        e.renumber = false;
        e.adresse = second;
        if (kind == 1) e.adresse.bit = std::min(second.bit, 7);
        if (kind == 2 && bare) e.adresse.bit = 0;
        e.partner = 0;
        e.run(m, s);
        DeleteObject d = remove;
        d.kind = kind;
        d.whole = true;
        d.cell = 0;
        for (size_t i = 0; i < cellsOfKind(kind); ++i) {
            const int owner = kind == 0   ? WeicheZellenListe[i].weiche
                              : kind == 1 ? SignalZellenListe[i].signal
                              : kind == 2 ? TasterZellenListe[i].taster
                                          : LedZellenListe[i].led;
            if (owner == number) {
                d.cell = static_cast<int>(i);
                break;
            }
        }
        d.run(m, s);
    }
    void show(std::ostream& os) const override {
        static const char* kKinds[] = {"turnout", "signal", "push-button", "LED"};
        os << "ReaddressThenDelete " << kKinds[kind] << " " << number << " from " << first.text() << " to "
           << second.text() << (bare ? " (feedback only / pattern)" : "");
    }
};

// The detector list's rows ticked and cleared as the mask says, then OK; the list is opened again
// at once (it closes with OK).
struct DetectorsOk : Cmd {
    int mask = *rc::gen::inRange(0, 64);
    bool second = *rc::gen::element(false, false, false, true);  // the second table's list
    void run(const Model& m, Sut&) const override {
        Feeder f;
        runStep(m, f, [this] {
            DrmListeFensterPr(second ? 0 : 1);
            for (int i = 0; i < 5; ++i) editorLoopStep(0);
            for (int r = 0; r < plat::countGadgetItems(843) && r < 6; ++r)
                plat::setGadgetItemState(843, r, (mask >> r) & 1);
            press(839);
            settleEvents();
            DrmListeFensterPr(1);
        });
    }
    void show(std::ostream& os) const override {
        os << "DetectorsOk " << (second ? "table 2 " : "") << "mask " << mask;
    }
};

// The bus change of one kind: the objects numbered 1..9 on the bus of one of them moved to
// another bus.
struct BusChange : Cmd {
    int kind = *anyOf(0, 5);  // blocks, turnouts, signals, push-buttons, LEDs
    int pick = *rc::gen::inRange(0, 1000);
    int step = *anyOf(1, 3);  // the new bus lies this many buses on
    bool switchLanguage = *rc::gen::element(false, false, true);
    bool leaveOpen = *rc::gen::element(false, false, false, true);
    mutable int used = -1, from = 0, to = 0;  // for the printed sequence
    void run(const Model& m, Sut&) const override {
        static const int kItems[5] = {470, 490, 509, 526, 543};
        // The kind drawn, or the next one that has objects on the diagram (blocks always have).
        std::vector<int> busse;
        for (int i = 0; i < 5 && busse.empty(); ++i) {
            used = (kind + i) % 5;
            for (int n = 1; n <= 9; ++n) {
                if (used == 0 && BlockTabelle[n].segmentAnzahl > 0) busse.push_back(BlockTabelle[n].bus);
                if (used == 1 && WeicheTabelle[n].zellenAnzahl > 0) busse.push_back(WeicheTabelle[n].bus);
                if (used == 2 && SignalTabelle[n].zellenAnzahl > 0) busse.push_back(SignalTabelle[n].bus);
                if (used == 3 && TasterTabelle[n].zellenAnzahl > 0) busse.push_back(TasterTabelle[n].bus);
                if (used == 4 && LedTabelle[n].zellenAnzahl > 0) busse.push_back(LedTabelle[n].bus);
            }
        }
        from = busse.empty() ? 0 : busse[static_cast<size_t>(pick) % busse.size()];
        to = (from + step) % 3;
        // The window is one the main loop answers: its fields are typed and its button pressed
        // as the loop runs.
        Feeder f;
        runStep(m, f, [this] {
            GleisbildMenueAuswertenPr(kItems[used]);
            for (int i = 0; i < 5; ++i) editorLoopStep(0);
            if (!shown(kFenster65)) return;
            if (switchLanguage) {
                // The language switched while the window is open: its texts follow, its fields stay.
                GleisbildMenueAuswertenPr(Sprache == 1 ? 30 : 29);
                settleEvents();
            }
            // Now and then the user leaves the window open for later.
            if (leaveOpen) return;
            typeInto(850, std::to_string(from));
            typeInto(851, std::to_string(to));
            typeInto(852, "1");
            typeInto(853, "9");
            press(854);
            settleEvents();
            // A range the dialog refuses leaves it open: its close box ends it.
            if (shown(kFenster65)) {
                plat::postEvent({plat::EventCloseWindow, kFenster65, 0, 0, 0, 0});
                settleEvents();
            }
        });
    }
    void show(std::ostream& os) const override {
        static const char* kKinds[] = {"blocks", "turnouts", "signals", "push-buttons", "LEDs"};
        os << "BusChange " << kKinds[used >= 0 ? used : kind] << " " << from << " -> " << to
           << (switchLanguage ? ", language switched" : "") << (leaveOpen ? ", left open" : "");
    }
};

// A new barrier placed with the barrier tool, with its switch on an address now and then.
struct PlaceBarrier : Cmd {
    std::pair<int, int> p = *point();
    bool schalter = *rc::gen::arbitrary<bool>();
    BusAddress adresse = *anAddress();
    void run(const Model& m, Sut&) const override {
        Feeder f;
        f.then([this] { moveTo(p.first, p.second + 40); });
        f.then([this] { clickAt(p.first, p.second + 40); });
        f.when([] { return shown(67); },
               [this] {
                   if (!schalter) press(806);
                   press(813);
               });
        f.then([] {
            if (shown(67)) press(814);
        });
        if (schalter) {
            f.then([this] { moveTo(p.first + 30, p.second + 70); });
            f.then([this] { clickAt(p.first + 30, p.second + 70); });
            answerDialog(f, 46, addressFields(adresse, 786, 784, 785), 823, 824);
        }
        runStep(m, f, [] {
            if (QAction* a = plat::toolBarAction(kEditorToolbar, 26)) a->trigger();
            for (int i = 0; i < 5; ++i) editorLoopStep(0);
        });
    }
    void show(std::ostream& os) const override {
        os << "PlaceBarrier at " << p.first << "," << p.second + 40;
        if (schalter) os << " with its switch on " << adresse.text();
    }
};

// A barrier deleted whole or one element of it (with the switch cell of that element), or only
// its switch.
struct DeleteBarrier : Cmd {
    int pick = *rc::gen::inRange(0, 1000);
    int how = *anyOf(0, 3);  // whole, one element, the switch
    // With no barrier on the diagram, one is placed first, its switch on a set address.
    PlaceBarrier place;
    BusAddress adresse = *aSetAddress();
    mutable bool placed = false;
    mutable int barrier = 0;
    static std::vector<int> barriers() {
        std::vector<int> da;
        for (int n = 1; n <= kMaxBarrier; ++n)
            if (SchrankeTabelle[n].elementAnzahl > 0) da.push_back(n);
        return da;
    }
    void run(const Model& m, Sut& s) const override {
        placed = barriers().empty();
        if (placed) {
            PlaceBarrier p = place;
            p.schalter = true;
            p.adresse = adresse;
            p.run(m, s);
        }
        const std::vector<int> da = barriers();
        if (da.empty()) return;
        barrier = da[static_cast<size_t>(pick) % da.size()];
        Feeder f;
        runStep(m, f, [this] {
            int gefragt = 0;
            plat::setRequesterAnswerHook([this, &gefragt](const plat::RequesterCall& c) {
                plat::RequesterAnswer a;
                a.code = c.kind != plat::RequesterKind::Message       ? plat::IdCancel
                         : (c.flags & plat::MbYesNo) != plat::MbYesNo ? plat::IdOk
                         : (gefragt++ == 0 || how == 0)               ? plat::IdYes
                                                                      : plat::IdNo;
                return a;
            });
            MausTreffer.Schranke = 0;
            SchrankeAktuellesElement = SchrankeTabelle[barrier].erstesElement;
            if (how == 2)
                SchrankeTasterLoeschenPr(barrier);
            else
                SchrankeLoeschenPr(barrier);
            DeleteObject::installAnswers();
        });
    }
    void show(std::ostream& os) const override {
        static const char* kHow[] = {"whole", "one element", "its switch"};
        if (placed) {
            PlaceBarrier p = place;
            p.schalter = true;
            p.adresse = adresse;
            os << "(";
            p.show(os);
            os << ") ";
        }
        os << "DeleteBarrier " << (barrier ? barrier : pick) << " " << kHow[how];
    }
};

// The editor started anew where the start reads nothing: Ctrl held, or the start diagram not
// loaded by itself, and the requester cancelled. Save (every question answered Yes, a requester
// cancelled) then writes no file the user did not see read or choose: the start diagram keeps
// its bytes.
struct StartThenSave : Cmd {
    bool ctrl = *rc::gen::arbitrary<bool>();
    void apply(Model& m) const override { m.displays.clear(); }
    void run(const Model& m, Sut&) const override {
        Model after = m;
        apply(after);
        const std::string start = plat::resolvePath(AutoLoadBWS);
        const std::string vorher = readFile(start);
        Feeder f;
        runStep(after, f, [this, &start, &vorher] {
            bool speichern = false;
            plat::setRequesterAnswerHook([&speichern](const plat::RequesterCall& c) {
                plat::RequesterAnswer a;
                if (c.kind == plat::RequesterKind::Message)
                    a.code = (c.flags & plat::MbYesNo) ? (speichern ? plat::IdYes : plat::IdNo) : plat::IdOk;
                return a;
            });
            const int8_t autoLaden = AutoLoadGP;
            initialDiagramName();
            emptyDiagram();
            if (ctrl) {
                QWidget probe;
                QTest::keyPress(&probe, Qt::Key_Control, Qt::ControlModifier);
                openStartDiagram();
                QTest::keyRelease(&probe, Qt::Key_Control);
            } else {
                AutoLoadGP = 0;
                openStartDiagram();
                AutoLoadGP = autoLaden;
            }
            GleisbildZellenAufbauenPr();
            editorRedraw();
            RC_ASSERT(GleisbildDateiName == std::string("Stellwerk\\Noname.bws"));
            // A file under the initial name, which was neither read nor chosen, is not written
            // over: Save asks for the name (the requester is cancelled).
            const std::string noname = plat::resolvePath(GleisbildDateiName);
            editortest::writeFile(noname, "an earlier diagram");
            speichern = true;
            GleisbildMenueAuswertenPr(9);
            DeleteObject::installAnswers();
            RC_ASSERT(readFile(start) == vorher);
            RC_ASSERT(readFile(noname) == std::string("an earlier diagram"));
        });
    }
    void show(std::ostream& os) const override {
        os << "StartThenSave, the start's requester cancelled" << (ctrl ? " (Ctrl held)" : "");
    }
};

// An older diagram imported: a block on each page it uses, and on those pages turnouts on its
// track, push-buttons, LEDs and displays, each with a label or without one (0, 0). Saved under
// the name the user gives. An object without a label has none after the import, on every page.
struct ImportOlder : Cmd {
    struct Objekt {
        int art = 0;  // turnout, push-button, LED, display
        int seite = 1;
        bool bezeichner = false;
    };
    std::vector<Objekt> objekte = *rc::gen::nonEmpty(rc::gen::container<std::vector<Objekt>>(rc::gen::map(
        rc::gen::tuple(rc::gen::inRange(0, 4), rc::gen::inRange(1, 5), rc::gen::arbitrary<bool>()),
        [](const std::tuple<int, int, bool>& t) {
            return Objekt{std::get<0>(t), std::get<1>(t), std::get<2>(t)};
        })));
    // Display n is the n-th display of the list, named after it.
    std::map<int, DisplayData> displays() const {
        std::map<int, DisplayData> d;
        int n = 0;
        for (const Objekt& o : objekte)
            if (o.art == 3 && n < 4) ++n, d[n] = {"A" + std::to_string(n), "T" + std::to_string(n), 0};
        return d;
    }
    void apply(Model& m) const override { m.displays = displays(); }
    std::string file() const {
        std::string s;
        std::set<int> seiten;
        for (const Objekt& o : objekte) seiten.insert(o.seite);
        for (int p : seiten)
            s += "1234, " + std::to_string(p) + ", " + std::to_string(p) + ", " + std::to_string(10 + p) +
                 ", 1, 0, 40, 0, 0, 0, 0, 0, 0,B" + std::to_string(p) + "\r\n 10, 20: 100, 20;\r\n";
        int zaehler[4] = {0, 0, 0, 0};
        for (const Objekt& o : objekte) {
            const int n = ++zaehler[o.art];
            const std::string p = std::to_string(o.seite), nr = std::to_string(n);
            const int gx = 10 + 8 * n;
            const std::string lx = o.bezeichner ? std::to_string(5 * gx) : "0",
                              ly = o.bezeichner ? std::to_string(5 * 30) : "0";
            switch (o.art) {
                case 0:
                    if (n > 7) break;
                    s += "1235, " + p + ", " + nr + ", 0, 0, 0, " + p + ", 0, 1, 0,W" + nr + ", 4, " +
                         std::to_string(gx + 1) + ", 21, " + lx + ", " + ly + ", 0\r\n";
                    break;
                case 1:
                    s += "1239, " + p + ", " + nr + ", " + std::to_string(gx) + ", 40, 12632256, 255, " + lx +
                         ", " + ly + "\r\n";
                    break;
                case 2:
                    s += "1248, " + p + ", " + nr + ", " + std::to_string(gx) + ", 50, 0, 65280, " + lx +
                         ", " + ly + "\r\n";
                    break;
                default:
                    if (n > 4) break;
                    s += "1243, " + p + ", " + nr + ", " + std::to_string(5 * gx) + ", 300, 0, " + lx + ", " +
                         ly + ", 0\r\n1246, " + nr + ",A" + nr + "\r\n1245, " + nr + ",T" + nr + "\r\n";
                    break;
            }
        }
        return s;
    }
    void run(const Model& m, Sut&) const override {
        Model after = m;
        apply(after);
        const std::string alt = probeFolder + "/Stellwerk/ALT.BWS";
        editortest::writeFile(alt, file());
        Feeder f;
        f.when([] { return shown(kImportFenster); }, [] { press(367); });
        runStep(after, f, [&alt] {
            plat::setRequesterAnswerHook([&alt](const plat::RequesterCall& c) {
                plat::RequesterAnswer a;
                if (c.kind == plat::RequesterKind::Message)
                    a.code = (c.flags & plat::MbYesNo) ? plat::IdYes : plat::IdOk;
                if (c.kind == plat::RequesterKind::OpenFile) a.code = plat::IdOk, a.text = alt;
                if (c.kind == plat::RequesterKind::SaveFile)
                    a.code = plat::IdOk, a.text = "Stellwerk/Folge.bws";
                return a;
            });
            GleisbildV2ImportierenPr();
            DeleteObject::installAnswers();
        });
        RC_ASSERT(GleisbildDateiName == plat::toProgramPath("Stellwerk/Folge.bws"));
        int zaehler[4] = {0, 0, 0, 0};
        for (const Objekt& o : objekte) {
            const int n = ++zaehler[o.art];
            if (o.bezeichner) continue;
            long x = -1, y = -1;
            if (o.art == 0 && n <= 7 && WeicheTabelle[n].zellenAnzahl > 0)
                x = WeicheZellenListe[WeicheTabelle[n].ersteZelle - 1].labelX,
                y = WeicheZellenListe[WeicheTabelle[n].ersteZelle - 1].labelY;
            if (o.art == 1 && TasterTabelle[n].zellenAnzahl > 0)
                x = TasterZellenListe[TasterTabelle[n].ersteZelle].labelX,
                y = TasterZellenListe[TasterTabelle[n].ersteZelle].labelY;
            if (o.art == 2 && LedTabelle[n].zellenAnzahl > 0)
                x = LedZellenListe[LedTabelle[n].ersteZelle].labelX,
                y = LedZellenListe[LedTabelle[n].ersteZelle].labelY;
            if (o.art == 3 && n <= 4)
                for (const DisplayCell& c : VAnzeigeZellenListe)
                    if (c.anzeige == n) x = c.labelX, y = c.labelY;
            if (x == -1 && y == -1) continue;
            if (x != 0 || y != 0)
                RC_FAIL("object " + std::to_string(n) + " of kind " + std::to_string(o.art) +
                        " without a label has one at " + std::to_string(x) + "," + std::to_string(y));
        }
    }
    void show(std::ostream& os) const override {
        static const char* kKinds[] = {"turnout", "push-button", "LED", "display"};
        os << "ImportOlder";
        for (const Objekt& o : objekte)
            os << " " << kKinds[o.art] << "@" << o.seite << (o.bezeichner ? "" : " (no label)");
    }
};

// Two turnouts coupled with the turnout menu's command, the second picked with a click; then,
// mostly, the first one's block deleted through its window, its turnouts with it.
struct CoupleTurnouts : Cmd {
    int first = *rc::gen::inRange(0, 1000), second = *rc::gen::inRange(0, 1000);
    bool deleteBlock = *rc::gen::element(false, true, true);
    PlaceTurnout place;
    mutable int w1 = 0, w2 = 0;
    void run(const Model& m, Sut& s) const override {
        std::vector<int> da;
        for (int round = 0; round < 3; ++round) {
            da.clear();
            for (int n = 1; n <= 9; ++n)
                if (WeicheTabelle[n].zellenAnzahl > 0 && WeicheTabelle[n].gekoppelteWeiche == 0)
                    da.push_back(n);
            if (da.size() >= 2) break;
            PlaceTurnout p = place;
            p.number = static_cast<int>(da.empty() ? 1 : da[0] % 7 + 1);
            p.p = {5 * (20 + 30 * round), kRows[round]};
            p.run(m, s);
        }
        if (da.size() < 2) return;
        w1 = da[static_cast<size_t>(first) % da.size()];
        da.erase(std::find(da.begin(), da.end(), w1));
        w2 = da[static_cast<size_t>(second) % da.size()];
        int cx = -1, cy = -1;
        for (int x = 0; x <= 300 && cx < 0; ++x)
            for (int y = 0; y <= 200 && cx < 0; ++y)
                if (const GridCell* z = gridCell(x, y); z && z->art == ObjektTypWeiche && z->nummer == w2)
                    cx = x, cy = y;
        if (cx < 0) return;
        Feeder f;
        f.when([] { return AktuelleMeldung.find(T(163)) != std::string::npos; },
               [cx, cy] { clickAt(5 * cx + 2, 5 * cy + 2); });
        f.then([] {
            if (AktuelleMeldung.find(T(163)) != std::string::npos) escape();
        });
        runStep(m, f, [this] {
            MausTreffer.WeicheTeil = 0;
            WeicheBefehlPr(0, 3, w1);
        });
        if (!deleteBlock || WeicheTabelle[w1].block == WeicheTabelle[w2].block) return;
        DeleteBlock d;
        d.block = WeicheTabelle[w1].block;
        d.marked = false;
        d.run(m, s);
    }
    void show(std::ostream& os) const override {
        os << "CoupleTurnouts " << w1 << " and " << w2
           << (deleteBlock ? ", the first one's block deleted" : "");
    }
};

// A signal given two of the blocks as its first and second block in its dialog, then one of
// them deleted, through its window or marked.
struct SignalBlocksThenBlockDeleted : Cmd {
    int pick1 = *rc::gen::inRange(0, 1000), pick2 = *rc::gen::inRange(0, 1000);
    bool second = *rc::gen::arbitrary<bool>();
    bool marked = *rc::gen::arbitrary<bool>();
    EditObject edit;
    mutable int b1 = 0, b2 = 0;
    void run(const Model& m, Sut& s) const override {
        std::vector<int> bloecke;
        for (int b = 1; b <= 9; ++b)
            if (BlockTabelle[b].segmentAnzahl > 0) bloecke.push_back(b);
        if (bloecke.empty()) return;
        b1 = bloecke[static_cast<size_t>(pick1) % bloecke.size()];
        b2 = bloecke[static_cast<size_t>(pick2) % bloecke.size()];
        // The first signal on the diagram keeps its address and partner: only its blocks change.
        edit.place.run(1, m, s);
        int signal = 0;
        for (int n = 9; n >= 1; --n)
            if (SignalTabelle[n].zellenAnzahl > 0) signal = n;
        if (signal == 0) return;
        const SignalDaten& sd = SignalTabelle[signal];
        EditObject e = edit;
        e.kind = 1;
        e.pick = 0;
        e.renumber = false;
        e.adresse = {sd.bus, sd.adresse, sd.bit};
        e.partner = sd.ersterPartner;
        e.ersterBlock = b1;
        e.zweiterBlock = b2;
        e.run(m, s);
        DeleteBlock d;
        d.block = second ? b2 : b1;
        d.marked = marked;
        d.run(m, s);
    }
    void show(std::ostream& os) const override {
        os << "SignalBlocksThenBlockDeleted: a signal given blocks " << b1 << " and " << b2 << ", block "
           << (second ? b2 : b1) << " deleted" << (marked ? " marked" : " through its window");
    }
};

// The turntables' control buttons and the barriers' switches as they stand: the push-button,
// LED, turnout and signal commands leave them alone.
std::string buttonsOfOtherTools() {
    std::ostringstream o;
    for (const ButtonCell& c : TasterZellenListe)
        if (c.taster > kMaxDiagramButton) o << c.taster << "@" << c.x << "," << c.y << " ";
    for (int n = kMaxDiagramButton + 1; n < static_cast<int>(TasterTabelle.size()); ++n)
        if (TasterTabelle[n].zellenAnzahl > 0) o << n << ":" << TasterTabelle[n].adresse << " ";
    for (const BarrierCell& c : SchrankeZellenListe)
        o << c.schranke << "s" << c.wert7 << "," << c.wert8 << " ";
    return o.str();
}

// A pick command of the turnout, signal, push-button or LED menu, and a click on a cell of any
// kind, a turntable's control button and a barrier's switch among them (one is placed first
// now and then). What opens is confirmed as it stands, a move put down where the pointer is,
// questions answered Yes; then the pick is ended.
struct PickOnCell : Cmd {
    int command = *rc::gen::element(474, 476, 480, 494, 496, 514, 516, 518, 520, 522, 529, 533, 535, 514, 516,
                                    518, 514, 516, 518);
    int target = *rc::gen::inRange(0, 1000);
    int first = *rc::gen::element(0, 1, 1, 2, 2);  // nothing, a turntable, a barrier with its switch first
    bool special = *rc::gen::element(false, true, true);  // a turntable's button or a barrier's switch
    PlaceTurntable turntable;
    PlaceBarrier barrier;
    mutable int art = 0, nummer = 0;
    void run(const Model& m, Sut& s) const override {
        if (first == 1 && DrehscheibeTabelle[1].mitteX <= 0) turntable.run(m, s);
        if (first == 2 && DeleteBarrier::barriers().empty()) {
            PlaceBarrier b = barrier;
            b.schalter = true;
            b.run(m, s);
        }
        std::vector<std::pair<int, int>> zellen;
        std::set<std::pair<int, int>> objekte;
        for (int x = 0; x <= 300; ++x)
            for (int y = 0; y <= 200; ++y)
                if (const GridCell* z = gridCell(x, y);
                    z && z->art >= 1 && z->nummer > 0 && objekte.insert({z->art, z->nummer}).second)
                    zellen.push_back({x, y});
        std::vector<std::pair<int, int>> besondere;
        for (const auto& [x, y] : zellen)
            if (gridCell(x, y)->art == ObjektTypTaster && gridCell(x, y)->nummer > kMaxDiagramButton)
                besondere.push_back({x, y});
        if (special && !besondere.empty()) zellen = besondere;
        if (zellen.empty()) return;
        const auto [cx, cy] = zellen[static_cast<size_t>(target) % zellen.size()];
        art = gridCell(cx, cy)->art;
        nummer = gridCell(cx, cy)->nummer;
        const std::string vorher = buttonsOfOtherTools();
        Feeder f;
        f.when([] { return AktuelleMeldung.find(T(163)) != std::string::npos; },
               [cx = cx, cy = cy] {
                   moveTo(5 * cx + 2, 5 * cy + 2);
                   clickAt(5 * cx + 2, 5 * cy + 2);
               });
        f.then([] {
            for (const auto& [w, ok] : {std::pair{39, 706}, {40, 751}, {46, 823}, {47, 826}})
                if (shown(w)) press(ok);
        });
        f.then([] {
            for (const auto& [w, cancel] : {std::pair{39, 707}, {40, 752}, {46, 824}, {47, 827}})
                if (shown(w)) press(cancel);
        });
        f.then([] { moveTo(400, 420); });
        f.then([] { clickAt(400, 420); });
        f.then([] { clickAt(3, 440, Qt::RightButton); });
        f.then([] { escape(); });
        runStep(m, f, [this] {
            MausTreffer = MausTrefferDaten{};
            GleisbildMenueAuswertenPr(command);
        });
        if (buttonsOfOtherTools() != vorher)
            RC_FAIL("command " + std::to_string(command) +
                    " changed a turntable's button or a barrier's switch:\n" + vorher + "\n" +
                    buttonsOfOtherTools());
    }
    void show(std::ostream& os) const override {
        os << (first == 1   ? "(a turntable placed) "
               : first == 2 ? "(a barrier with switch placed) "
                            : "")
           << "PickOnCell " << command << " on kind " << art << " number " << nummer;
    }
};

// A window opened and left open while the user goes on, now and then across a language switch:
// a palette with its tool chosen, the bus change window of one kind.
struct LeaveOpen : Cmd {
    int which = *rc::gen::element(0, 1, 2);  // the turnout palette, the signal palette, the bus change window
    int kind = *anyOf(0, 5);
    bool switchLanguage = *rc::gen::arbitrary<bool>();
    void run(const Model& m, Sut&) const override {
        static const int kItems[5] = {470, 490, 509, 526, 543};
        Feeder f;
        runStep(m, f, [this] {
            if (which < 2) {
                if (QAction* a = plat::toolBarAction(kEditorToolbar, which == 0 ? 17 : 18)) a->trigger();
            } else {
                GleisbildMenueAuswertenPr(kItems[kind]);
            }
            settleEvents();
            if (switchLanguage) GleisbildMenueAuswertenPr(Sprache == 1 ? 30 : 29);
        });
    }
    void show(std::ostream& os) const override {
        static const char* kWhich[] = {"the turnout palette", "the signal palette", "the bus change window"};
        os << "LeaveOpen " << kWhich[which];
        if (which == 2) os << " of kind " << kind;
        if (switchLanguage) os << ", language switched";
    }
};

// The settings window opened: left open, confirmed, cancelled, or left open across a
// language switch.
struct OpenSettings : Cmd {
    int how = *anyOf(0, 4);
    void run(const Model& m, Sut&) const override {
        Feeder f;
        runStep(m, f, [this] {
            if (!plat::windowExists(kEinstellungenFenster)) GleisbildMenueAuswertenPr(27);
            settleEvents();
            if (how == 1) press(118);
            if (how == 2) press(119);
            if (how == 3) GleisbildMenueAuswertenPr(Sprache == 1 ? 30 : 29);
            settleEvents();
        });
    }
    void show(std::ostream& os) const override {
        static const char* kHow[] = {"left open", "OK", "cancelled", "left open, language switched"};
        os << "OpenSettings " << kHow[how];
    }
};

// ---- the fixture ------------------------------------------------------------------------------

class EditorSequences : public editortest::EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(start());
        probeFolder = folder_;
        DeleteObject::installAnswers();
    }

    // Every sequence starts on the same small diagram: three straight blocks, the select tool.
    static void freshDiagram() {
        if (WeichenPaletteOffen) WeichenPaletteSchliessenPr(0);
        if (SignalPaletteOffen) SignalPaletteSchliessenPr(0);
        if (Sprache != 1) GleisbildSpracheWechselnPr(1, LanguageSwitch::FromMenu);
        for (const listviews::ListView& l : listviews::all())
            if (plat::windowExists(l.window)) plat::closeWindow(l.window);
        for (int w : {kDrmListeFenster, kFenster65})
            if (plat::windowExists(w)) plat::closeWindow(w);
        if (plat::windowExists(kEinstellungenFenster)) EinstellungenUebernehmenPr(0);
        emptyDiagram();
        GummibandListe.clear();
        GummibandAktiv = 0;
        for (int b = 1; b <= 3; ++b) {
            BlockTabelle[b].ersterSegment = static_cast<int32_t>(BlockSegmentListe.size());
            BlockTabelle[b].segmentAnzahl = 1;
            BlockSegmentEntry s;
            s.x1 = 50, s.x2 = 600;
            s.y1 = s.y2 = static_cast<int16_t>(kRows[b - 1]);
            s.block = static_cast<int16_t>(b);
            s.teil = 1;
            BlockSegmentListe.push_back(s);
            // Each on its own detector bit, registered as a read registers it.
            BlockTabelle[b].bus = 0;
            BlockTabelle[b].adresse = static_cast<int8_t>(10 + b);
            BlockTabelle[b].bit = 1;
            AdressEintragHinzufuegenPr(ObjektTypBlock, b, 0, 10 + b, 0);
        }
        GleisbildZellenAufbauenPr();
        BlockMarkenZellenAufbauenPr();
        TextModusAktiv = 0;
        // The list windows open beside the diagram from the start: every step is checked
        // against what they show.
        for (const listviews::ListView& l : listviews::all()) GleisbildMenueAuswertenPr(l.menuItem);
        DrmListeFensterPr(1);
        settleEvents();
        // The select tool, chosen on the tool bar as the user does.
        if (QAction* a = plat::toolBarAction(kEditorToolbar, 15)) a->trigger();
        settleEvents();
        editorRedraw();
        MausTreffer = MausTrefferDaten{};
    }
};

TEST_F(EditorSequences, EditsKeepWhatMustAlwaysHold) {
    const bool held = rc::check([] {
        freshDiagram();
        const auto steps = *rc::gen::resize(
            12, rc::state::gen::commands(
                    Model{},
                    rc::state::gen::execOneOfWithArgs<
                        PlaceTurnout, MoveTurnout, PlaceCell, MoveCell, DeleteObject, PlaceSignal, MoveSignal,
                        PlaceDisplay, DeleteDisplay, PlaceText, DeleteText, PlaceTurntable, DeleteTurntable,
                        PlaceBlock, MoveBlock, DeleteBlock, Shift, PickEnded, ChooseTool, SwitchLanguage,
                        SaveAndReopen, OpenList, ClickListRow, TypeIntoField, Help, EndToolThenSwitch,
                        RenumberBlock, ReaddressTurntable, CancelDisplayColours, NewDiagram, OneSegment,
                        EditObject, DetectorsOk, BusChange, PlaceBarrier, DeleteBarrier,
                        // Twice as likely: a block drawn in the sequence and then cut or copied
                        // one segment at a time, a block renumbered onto a taken address, and a
                        // turntable deleted. Three times: what gives objects their addresses and
                        // takes them away, in every dialog and deletion. Four times: a signal
                        // given blocks and one of them deleted, which needs three steps in a row.
                        PlaceBlock, RenumberBlock, DeleteTurntable, PlaceCell, EditObject, BusChange,
                        PlaceBarrier, DeleteBarrier, DetectorsOk, PlaceCell, EditObject, BusChange,
                        PlaceBarrier, DeleteBarrier, DetectorsOk, DeleteObject, DeleteObject, PlaceTurnout,
                        PlaceSignal, PlaceTurnout, PlaceSignal, SwitchLanguage, SwitchLanguage,
                        ReaddressThenDelete, ReaddressThenDelete, ReaddressThenDelete, StartThenSave,
                        ImportOlder, CoupleTurnouts, CoupleTurnouts, PickOnCell, PickOnCell, PickOnCell,
                        OpenSettings, PlaceDisplay, DeleteBlock, LeaveOpen, LeaveOpen, LeaveOpen, LeaveOpen,
                        ImportOlder, SignalBlocksThenBlockDeleted, SignalBlocksThenBlockDeleted,
                        SignalBlocksThenBlockDeleted, SignalBlocksThenBlockDeleted>()));
        Model model;
        Sut sut;
        rc::state::runAll(steps, model, sut);
    });
    EXPECT_TRUE(held);
    // The sequences reach every window a view fills.
    for (int w = 0; w <= 100; ++w)
        for (int g = -1; g <= 1000; ++g)
            if (views::shownByView(w, g)) {
                EXPECT_TRUE(seenWindows.count(w)) << "window " << w << " was never open after a step";
                break;
            }
}

}  // namespace

RXV_GUI_TEST_MAIN
