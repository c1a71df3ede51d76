// Random sequences of what a user does in the route editor, each step through the editor's own
// windows with real input, against a model of the routes: elements added from the menu and by
// clicks on the diagram, state rows, names, delays, the Rangierblock switch, moving, sorting and
// deleting elements, deleting parts of a route and every route, copying with and without state
// rows, language switches, writing the file and opening the layout again. After every step the
// routes in the editor are the model's, the route window shows them, and every route's first
// element is where its elements begin; a write, a reopen and a second write give the same routes
// and the same bytes. The route combo's list names every route as the table does; text typed
// into a field stays in that field alone, less the letters the route file cannot hold; the
// machine's clock starts now and then just before it turns over 2^31 or 2^32 milliseconds.
#include <QTimer>
#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "common/views.h"
#include "layout/cell_grid.h"
#include "platform/clock.h"
#include "platform/gui_test_access.h"
#include "platform/text.h"
#include "platform/utf8_text.h"
#include "tests/route_editor/route_editor_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/sequences.h"
#include "tests/support/typing.h"
#include "tests/support/view_coverage.h"

using routetest::RouteEditorTest;

namespace {

// ---- the model ---------------------------------------------------------------------------------

struct El {
    int kind = 0;
    int number = 0;
    std::string value;
    bool operator==(const El& o) const { return kind == o.kind && number == o.number && value == o.value; }
};

struct RowD {
    int kind = 0, object = 0, state = 0, bit = 0, bus = 0;
    std::string loco;
    bool operator==(const RowD& o) const {
        return kind == o.kind && object == o.object && state == o.state && bit == o.bit && bus == o.bus &&
               loco == o.loco;
    }
};

struct RouteD {
    std::string name;
    int delay = 0;
    int rangier = 0;
    std::vector<El> els[2];
    std::map<int, RowD> rows[2];
    bool empty() const {
        return name.empty() && delay == 0 && rangier == 0 && els[0].empty() && els[1].empty() &&
               rows[0].empty() && rows[1].empty();
    }
    bool operator==(const RouteD& o) const {
        return name == o.name && delay == o.delay && rangier == o.rangier && els[0] == o.els[0] &&
               els[1] == o.els[1] && rows[0] == o.rows[0] && rows[1] == o.rows[1];
    }
};
using Routes = std::map<int, RouteD>;

// An object of the sample layout a click on the diagram finds.
struct Clickable {
    int x = 0, y = 0, kind = 0, number = 0;
    std::vector<int> turnouts;  // a block's turnouts, in the order the editor offers them
    std::string name;           // a display's name, which its dialog's text field starts with
};

// What a row combo shows after a step that touched it.
enum class RowShown { Stored, Set };

struct Model {
    Routes routes;
    Routes saved;  // what the route file holds
    // The layout open: 0 the sample, 1 its copy under another name; the other one's routes.
    int layout = 0;
    Routes savedOther;
    int route = 1, tab = 0, lang = 1;
    // The form shows the empty route (a route chosen without activation elements), and what the
    // user changed on it since it was shown.
    bool formEmpty = false;
    bool touchedName = false, touchedDelay = false, touchedRangier = false;
    std::map<int, RowShown> touchedRows;
    std::map<int, std::string> typedRows;  // rows whose combo holds what the user typed into it
    std::shared_ptr<const std::vector<Clickable>> objects;
};

RouteD& at(Model& m, int r) {
    return m.routes[r];
}
const RouteD* find(const Model& m, int r) {
    const auto it = m.routes.find(r);
    return it == m.routes.end() ? nullptr : &it->second;
}
void tidy(Routes& routes) {
    for (auto it = routes.begin(); it != routes.end();)
        it = it->second.empty() ? routes.erase(it) : std::next(it);
}
void showRoute(Model& m, int r) {
    m.formEmpty = r == 0;
    m.touchedName = m.touchedDelay = m.touchedRangier = false;
    m.touchedRows.clear();
    m.typedRows.clear();
}
// After the routes changed, the form of the route it shows follows it as a view: it is shown
// anew when showing it anew would show something else (its elements, or its name, delay,
// Rangierblock switch or state rows); then what the user changed on it since is gone.
void follow(Model& m, const Model& before) {
    if (m.formEmpty) return;
    const RouteD none;
    const RouteD& x = find(before, m.route) ? *find(before, m.route) : none;
    const RouteD& y = find(m, m.route) ? *find(m, m.route) : none;
    if (x.els[m.tab] != y.els[m.tab] || x.name != y.name || x.delay != y.delay || x.rangier != y.rangier ||
        x.rows[m.tab] != y.rows[m.tab])
        showRoute(m, m.route);
}
int elementCount(const Model& m, int r, int tab) {
    const RouteD* d = find(m, r);
    return d ? static_cast<int>(d->els[tab].size()) : 0;
}

// ---- the editor as the user drives it ----------------------------------------------------------

// How a dialog ends: its OK button, the Return key, its close box, Esc, or its removal button.
enum class End { Ok, Return, Close, Esc, Remove };
const char* endName(End e) {
    return e == End::Ok       ? "OK"
           : e == End::Return ? "Return"
           : e == End::Close  ? "close box"
           : e == End::Esc    ? "Esc"
                              : "remove";
}
// The close box and Esc cancel a dialog alike.
bool cancels(End e) {
    return e == End::Close || e == End::Esc;
}

// The windows of the route editor that the sequences open (sampled after every step and as its
// dialogs show): each must be reached, so that every view and list in them is checked.
std::set<int>& windowsSeen() {
    static std::set<int> seen;
    return seen;
}
void noteOpenWindows() {
    for (const int w : plat::openWindows()) windowsSeen().insert(w);
}

struct DialogPlan {
    std::vector<std::pair<int, std::string>> fields;  // gadget, text typed
    int option = -1;                                  // option clicked, -1 none
    End end = End::Ok;
};

class Sut : public RouteEditorTest {
  public:
    using RouteEditorTest::chooseMenu;
    using RouteEditorTest::chooseRoute;
    using RouteEditorTest::chooseRowItem;
    using RouteEditorTest::chooseTab;
    using RouteEditorTest::clickGadget;
    using RouteEditorTest::clickWidget;
    using RouteEditorTest::dialog;
    using RouteEditorTest::loop;
    using RouteEditorTest::type;
    using RouteEditorTest::typeInto;
    void SetUp() override {
        RouteEditorTest::SetUp();
        yesNo = [this](const plat::RequesterCall& c) {
            if (answers.empty()) {
                unexpected.push_back(c.title + ": " + c.text);
                return plat::IdYes;
            }
            const int a = answers.front();
            answers.pop_front();
            return a;
        };
        dialog = [this](int window) {
            if (plans.empty() || window != kZustandFenster) {
                plat::postEvent(plat::Event{plat::EventCloseWindow, window, -1, 0, 0, 0});
                return;
            }
            noteOpenWindows();
            const DialogPlan p = plans.front();
            plans.pop_front();
            drive(p);
        };
        defaultDialog = dialog;
        // A value the state dialog refuses keeps it open: the user then closes it.
        onMessage = [](const plat::RequesterCall& c) {
            if (c.text.rfind(fsText(391), 0) == 0 && plat::windowExists(kZustandFenster))
                plat::postEvent(plat::Event{plat::EventCloseWindow, kZustandFenster, -1, 0, 0, 0});
        };
    }
    void TearDown() override {
        plat::setManualClock(false);
        RouteEditorTest::TearDown();
    }

    void drive(const DialogPlan& p) {
        for (const auto& [gadget, text] : p.fields) type(gadget, text);
        if (p.option >= 0) clickWidget(kGadOption1 + p.option);
        switch (p.end) {
            case End::Ok:
                clickWidget(kGadOk);
                break;
            case End::Remove:
                clickWidget(kGadEntfernen);
                break;
            case End::Return:
                QTest::keyClick(plat::windowWidget(kZustandFenster), Qt::Key_Return);
                break;
            case End::Close:
                plat::postEvent(plat::Event{plat::EventCloseWindow, kZustandFenster, -1, 0, 0, 0});
                break;
            case End::Esc:
                QTest::keyClick(plat::windowWidget(kZustandFenster), Qt::Key_Escape);
                // Were Esc not taken, the dialog goes on to its OK once the queue is empty: the
                // routes then differ from the model's instead of the dialog waiting for ever.
                QTimer::singleShot(0, [] {
                    if (plat::windowExists(kZustandFenster)) clickWidget(kGadOk);
                });
                break;
        }
    }

    bool begin(uint64_t clockStart) {
        // The sample under another name: a second layout to open.
        for (const char* ext : {".bws", ".drm", ".fs"})
            std::filesystem::copy_file(folder_ + "/Stellwerk/Bahnhof" + ext,
                                       folder_ + "/Stellwerk/Kopie" + ext,
                                       std::filesystem::copy_options::overwrite_existing);
        plat::setManualClock(true, clockStart);
        if (!start()) return false;
        loop();
        return true;
    }

    // A click on the diagram once the half second after the last element has passed.
    void click(int x, int y) {
        plat::advanceManualClock(600);
        clickDiagram(x, y);
    }

    void selectRow(int row) {
        auto* t = static_cast<QTreeWidget*>(
            plat::gadgetWidget(aktuellerTab() == 0 ? kGadListeAkt : kGadListeDeakt));
        QTreeWidgetItem* it = t->topLevelItem(row);
        t->scrollToItem(it);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualItemRect(it).center());
        loop();
    }

    std::deque<int> answers;
    std::vector<std::string> unexpected;  // questions asked once the planned answers ran out
    std::deque<DialogPlan> plans;
    std::function<void(int)> defaultDialog;
    std::string written;  // the bytes of the last write
    std::vector<plat::RequesterCall>& calls() { return calls_; }
    std::string layoutPath(int layout = 0) const {
        return folder_ + (layout == 0 ? "/Stellwerk/Bahnhof.bws" : "/Stellwerk/Kopie.bws");
    }
    void setOpenFile(const std::string& f) { openFile_ = f; }
};

// The routes as the editor holds them.
Routes snapshot() {
    Routes out;
    for (int r = 1; r <= 999; ++r) {
        const FahrstrasseDaten& fs = FahrstrasseTabelle[r];
        RouteD d;
        d.name = fs.name;
        d.delay = fs.verzoegerung;
        d.rangier = fs.rangierFlag;
        for (int tab = 0; tab <= 1; ++tab) {
            for (const FahrstrassenElementDaten& e : elementList(tab))
                if (e.fahrstrasse == r) d.els[tab].push_back({e.art, e.nummer, e.wert});
            for (const FahrstrassenZustandDaten& z : stateList(tab))
                if (z.fahrstrasse == r) {
                    RC_ASSERT(d.rows[tab].count(z.zeile) == 0u);
                    d.rows[tab][z.zeile] = {z.art, z.objekt, z.zustand, z.sxBit, z.sxBus, z.lokName};
                }
        }
        if (!d.empty()) out[r] = d;
    }
    return out;
}

std::string describe(const Routes& routes) {
    std::ostringstream o;
    for (const auto& [r, d] : routes) {
        o << r << " '" << d.name << "' " << d.delay << (d.rangier ? " R" : "") << "\n";
        for (int tab = 0; tab <= 1; ++tab) {
            o << "  " << tab << ":";
            for (const El& e : d.els[tab]) o << " " << e.kind << "/" << e.number << "=" << e.value;
            for (const auto& [row, z] : d.rows[tab])
                o << " [" << row << " " << z.kind << "/" << z.object << "=" << z.state << " " << z.bit << ","
                  << z.bus << " " << z.loco << "]";
            o << "\n";
        }
    }
    return o.str();
}

FahrstrassenZustandDaten asRow(int r, int row, const RowD& z) {
    FahrstrassenZustandDaten out;
    out.fahrstrasse = static_cast<int16_t>(r);
    out.zeile = static_cast<int16_t>(row);
    out.art = static_cast<int16_t>(z.kind);
    out.objekt = static_cast<int16_t>(z.object);
    out.zustand = static_cast<uint8_t>(z.state);
    out.sxBit = static_cast<uint8_t>(z.bit);
    out.sxBus = static_cast<uint8_t>(z.bus);
    out.lokName = z.loco;
    return out;
}

// What holds after every step.
void checkEditor(const Model& m) {
    const Routes now = snapshot();
    RC_ASSERT(describe(now) == describe(m.routes));
    // A route's first element is where its elements begin, and they stand together.
    for (int r = 1; r <= 999; ++r)
        for (int tab = 0; tab <= 1; ++tab) {
            const ListRef<FahrstrassenElementDaten>& first = firstElementRef(r, tab);
            const int count = elementCount(m, r, tab);
            RC_ASSERT(static_cast<bool>(first) == (count > 0));
            if (count > 0) RC_ASSERT(static_cast<int>(routeElements(r, tab).size()) == count);
            const ListRef<FahrstrassenZustandDaten>& row = firstRowRef(r, tab);
            if (row) RC_ASSERT(row->fahrstrasse == r);
        }
    // The route window shows the route chosen, in the tab chosen.
    const int r = m.route, tab = m.tab;
    RC_ASSERT(aktuelleFahrstrasse() == r);
    RC_ASSERT(aktuellerTab() == tab);
    const RouteD none;
    const RouteD& d = find(m, r) ? *find(m, r) : none;
    const int list = tab == 0 ? kGadListeAkt : kGadListeDeakt;
    const int n = m.formEmpty ? 0 : static_cast<int>(d.els[tab].size());
    RC_ASSERT(plat::gadgetText(kGadAnzahl) == (m.formEmpty ? std::string() : std::to_string(n)));
    RC_ASSERT(plat::countGadgetItems(list) == 64);
    for (int i = 0; i < 64; ++i) {
        const std::string position = plat::gadgetItemText(list, i, 3);
        if (i < n)
            RC_ASSERT(position == "       " + plat::threeDigits(r) + "/" + plat::zeroPad(i + 1, 2));
        else
            RC_ASSERT(plat::trimBlanks(plat::gadgetItemText(list, i, 0)).empty());
    }
    const bool shows = !m.formEmpty;
    RC_ASSERT(plat::gadgetText(kGadName) == (shows || m.touchedName ? d.name : std::string()));
    RC_ASSERT(plat::gadgetText(kGadVerzoegerung) == shownTenths(shows || m.touchedDelay ? d.delay : 0));
    RC_ASSERT(plat::gadgetState(kGadRangierblock) == (shows || m.touchedRangier ? d.rangier : 0));
    const int firstRow = tab == 0 ? kGadZeileAktErste : kGadZeileDeaktErste;
    for (int row = 1; row <= 16; ++row) {
        const std::string text = plat::gadgetText(firstRow + row - 1);
        if (const auto typed = m.typedRows.find(row); typed != m.typedRows.end()) {
            RC_ASSERT(text == typed->second);
            continue;
        }
        const auto touched = m.touchedRows.find(row);
        const auto stored = d.rows[tab].find(row);
        if (touched != m.touchedRows.end() && touched->second == RowShown::Set) {
            RC_ASSERT(!text.empty());
            continue;
        }
        const bool showsStored = shows || touched != m.touchedRows.end();
        RC_ASSERT(text == (showsStored && stored != d.rows[tab].end()
                               ? stateRowText(asRow(r, row, stored->second), tab)
                               : std::string()));
    }
    // The route combo's list names every route as the table does now.
    RC_ASSERT(plat::countGadgetItems(kGadFahrstrasse) == 999);
    for (int n = 1; n <= 999; ++n) {
        const RouteD* named = find(m, n);
        RC_ASSERT(plat::gadgetItemText(kGadFahrstrasse, n - 1) ==
                  std::to_string(n) + ",       " + (named ? named->name : std::string()));
    }
}

using Cmd = rc::state::Command<Model, Sut>;

// A step the user takes; afterwards the editor holds and shows what the model says.
struct Step : Cmd {
    void run(const Model& m, Sut& s) const final {
        s.unexpected.clear();
        act(m, s);
        // A question the model does not expect is a fault even when Yes leads where it should.
        if (!s.unexpected.empty()) RC_FAIL("asked beyond the model: " + s.unexpected.front());
        Model next = m;
        apply(next);
        checkEditor(next);
        // Every open view shows what showing it anew would show.
        const std::vector<std::string> stale = views::differences();
        if (!stale.empty()) RC_FAIL("a view does not follow its data: " + stale.front());
        // Read from the screen, not from the views' own list: a list, combo or title no view fills.
        const std::vector<std::string> unviewed = viewcheck::unviewed([](const std::string& title) {
            for (int n = 0; n < kFsTextAnzahl; ++n)
                if (title == fsText(n)) return true;
            return title.empty();
        });
        if (!unviewed.empty()) RC_FAIL("shown by no view: " + unviewed.front());
        noteOpenWindows();
    }
    virtual void act(const Model& m, Sut& s) const = 0;
};

// Routes the steps work on: a few, so that they meet, and the last.
rc::Gen<int> routeNumber() {
    return rc::gen::weightedOneOf<int>({{9, rc::gen::inRange(1, 10)}, {1, rc::gen::just(999)}});
}

// A text of `alphabet`'s characters (inside a step's generation).
std::string textOf(const std::string& alphabet, int minLength, int maxLength) {
    const int letters = static_cast<int>(plat::utf8Length(alphabet));
    const std::vector<int> picks = *rc::gen::container<std::vector<int>>(
        static_cast<size_t>(*rc::gen::inRange(minLength, maxLength + 1)), rc::gen::inRange(0, letters));
    std::string s;
    for (int i : picks) s += plat::utf8Mid(alphabet, static_cast<size_t>(i), 1);
    return s;
}

// What the user types into a number field: mostly a number in its range, now and then one at or
// just beyond its limits, nothing, or letters where digits belong. Only digits in range are taken.
struct NumberText {
    std::string text;
    bool valid = false;
    int value = 0;
};
NumberText numberText(int lo, int hi) {
    NumberText n;
    switch (*rc::gen::weightedOneOf<int>(
        {{10, rc::gen::just(0)}, {2, rc::gen::just(1)}, {1, rc::gen::just(2)}, {2, rc::gen::just(3)}})) {
        case 0:
            n.value = *rc::gen::inRange(lo, hi + 1);
            n.valid = true;
            break;
        case 1:
            n.value = *rc::gen::element(lo, hi);
            n.valid = true;
            break;
        case 2:
            n.value = lo > 0 ? *rc::gen::element(lo - 1, hi + 1) : hi + 1;
            break;
        default:
            n.text = *rc::gen::element<std::string>("", "ab", "y", "1a", " ");
            return n;
    }
    n.text = std::to_string(n.value);
    return n;
}
std::ostream& operator<<(std::ostream& os, const NumberText& n) {
    return os << "'" << n.text << "'";
}

// With letters the route file's code page cannot hold (Ł, ź, Ω): they are refused as typed.
// Early in the alphabet: short sequences pick from its start.
const std::string kLetters =
    "A\xC5\x81"
    "b\xC5\xBA"
    "cd\xCE\xA9"
    "eFgxyz019 \xC3\xA4\xC3\xB6\xC3\x9F-";

// What a field keeps of `typed`: the letters the route file can hold.
std::string kept(const std::string& typed) {
    return guitest::keptOf(QString::fromStdString(typed)).toStdString();
}

End pickEnd(bool withRemove = false) {
    if (withRemove)
        return *rc::gen::element(End::Ok, End::Ok, End::Return, End::Close, End::Esc, End::Remove);
    return *rc::gen::element(End::Ok, End::Ok, End::Ok, End::Return, End::Close, End::Esc);
}

// ---- steps -------------------------------------------------------------------------------------

struct ChooseRoute : Step {
    int r = *routeNumber();
    void apply(Model& m) const override {
        m.route = r;
        showRoute(m, elementCount(m, r, 0) > 0 ? r : 0);
    }
    void act(const Model&, Sut& s) const override {
        s.chooseRoute(r);
        s.loop();
    }
    void show(std::ostream& os) const override { os << "choose route " << r; }
};

struct ChooseTab : Step {
    int tab;
    explicit ChooseTab(const Model& m) : tab(1 - m.tab) {}
    void checkPreconditions(const Model& m) const override { RC_PRE(tab != m.tab); }
    void apply(Model& m) const override {
        m.tab = tab;
        showRoute(m, m.route);
    }
    void act(const Model&, Sut& s) const override { s.chooseTab(tab); }
    void show(std::ostream& os) const override { os << "tab " << tab; }
};

struct Language : Step {
    int lang;
    explicit Language(const Model& m) : lang(m.lang == 1 ? 2 : 1) {}
    void checkPreconditions(const Model& m) const override { RC_PRE(lang != m.lang); }
    void apply(Model& m) const override {
        m.lang = lang;
        showRoute(m, m.route);
    }
    void act(const Model&, Sut& s) const override { s.chooseMenu(kMenuSpracheErste + lang - 1); }
    void show(std::ostream& os) const override { os << "language " << lang; }
};

struct Rename : Step {
    // A name of blanks alone is no name: the file keeps none.
    std::string name = [] {
        const std::string n = textOf(kLetters, 0, 14);
        return plat::trimBlanks(kept(n)).empty() ? std::string() : n;
    }();
    void apply(Model& m) const override {
        at(m, m.route).name = kept(name);
        m.touchedName = true;
        tidy(m.routes);
    }
    void act(const Model&, Sut& s) const override {
        auto* edit = static_cast<QLineEdit*>(plat::gadgetWidget(kGadName));
        edit->setFocus();
        edit->selectAll();
        if (name.empty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            Sut::typeInto(edit, name);
        s.loop();
    }
    void show(std::ostream& os) const override { os << "rename '" << name << "'"; }
};

struct DelayStep : Step {
    bool up = *rc::gen::arbitrary<bool>();
    int count = *rc::gen::inRange(1, 4);
    void apply(Model& m) const override {
        RouteD& d = at(m, m.route);
        // The spin steps within 1..99 (tenths); at its end a key does nothing.
        int v = std::max(m.formEmpty && !m.touchedDelay ? 0 : d.delay, 1);
        for (int i = 0; i < count; ++i) {
            if (up ? v >= 99 : v <= 1) continue;
            v += up ? 1 : -1;
            d.delay = v;
            m.touchedDelay = true;
        }
        tidy(m.routes);
    }
    void act(const Model&, Sut& s) const override {
        QWidget* spin = plat::gadgetWidget(kGadVerzoegerung);
        spin->setFocus();
        for (int i = 0; i < count; ++i) {
            QTest::keyClick(spin, up ? Qt::Key_Up : Qt::Key_Down);
            s.loop();
        }
    }
    void show(std::ostream& os) const override { os << "delay " << (up ? "up" : "down") << " x" << count; }
};

// A random text typed into a random text field of the route window (the name or a state row of
// the tab shown): the field holds what the route file can keep of it, and nothing else changes.
struct TypeIntoField : Step {
    int row = *rc::gen::inRange(0, 17);  // 0: the name field
    // A leading letter that no row choice begins with, so that a row's text opens no dialog.
    std::string text = "x" + textOf(kLetters, 0, 10);
    void apply(Model& m) const override {
        if (row == 0) {
            at(m, m.route).name = kept(text);
            m.touchedName = true;
            tidy(m.routes);
        } else {
            m.typedRows[row] = kept(text);
        }
    }
    void act(const Model& m, Sut& s) const override {
        const int gadget =
            row == 0 ? kGadName : (m.tab == 0 ? kGadZeileAktErste : kGadZeileDeaktErste) + row - 1;
        QWidget* w = plat::gadgetWidget(gadget);
        if (auto* c = qobject_cast<QComboBox*>(w)) w = c->lineEdit();
        RC_ASSERT(w != nullptr);
        w->setFocus();
        static_cast<QLineEdit*>(w)->selectAll();
        Sut::typeInto(w, text);
        s.loop();
        RC_ASSERT(plat::gadgetText(gadget) == kept(text));
    }
    void show(std::ostream& os) const override {
        os << "type '" << text << "' into " << (row ? "row " : "the name")
           << (row ? std::to_string(row) : "");
    }
};

// The route combo's list opened and a route picked from it by a click: the list names each
// route as the table does, and the click shows the route its row names.
struct PickFromRouteList : Step {
    int r = *routeNumber();
    void apply(Model& m) const override {
        m.route = r;
        showRoute(m, elementCount(m, r, 0) > 0 ? r : 0);
    }
    void act(const Model& m, Sut& s) const override {
        auto* c = static_cast<QComboBox*>(plat::gadgetWidget(kGadFahrstrasse));
        c->showPopup();
        QAbstractItemView* view = c->view();
        const QModelIndex at = view->model()->index(r - 1, 0);
        const RouteD* named = find(m, r);
        RC_ASSERT(at.data().toString().toStdString() ==
                  std::to_string(r) + ",       " + (named ? named->name : std::string()));
        view->scrollTo(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(at).center());
        if (c->view()->isVisible()) c->hidePopup();
        s.loop();
    }
    void show(std::ostream& os) const override { os << "pick route " << r << " from the list"; }
};

struct ToggleRangier : Step {
    void apply(Model& m) const override {
        RouteD& d = at(m, m.route);
        d.rangier = (m.formEmpty && !m.touchedRangier ? 0 : d.rangier) ? 0 : 1;
        m.touchedRangier = true;
        tidy(m.routes);
    }
    void act(const Model&, Sut& s) const override { s.clickGadget(kGadRangierblock); }
    void show(std::ostream& os) const override { os << "Rangierblock switch"; }
};

// An element from the menu: another route, an SX address, a pause, a loco, a sound. What the user
// types is drawn here; what it gives depends on the list it goes into.
struct MenuElement : Step {
    int kind = *rc::gen::element(16, 18, 19, 20, 34);
    // The route (16), the SX address (18) or the speed step (20).
    NumberText number = numberText(kind == 18 ? 1 : kind == 20 ? 0 : 1, kind == 18 ? 111 : 999);
    int option = *rc::gen::inRange(-1, 2);
    NumberText bit = numberText(1, 8), bus = numberText(0, 8), value = numberText(0, 1);
    int hundredths = *rc::gen::inRange(0, 3000);  // a pause, now and then finer than the file keeps
    // Now and then a pause typed with letters and signs around its digits, which is no number.
    bool notANumber = *rc::gen::arbitrary<bool>();
    std::string name = kind == 34 ? textOf("abcxyz019 _-", 1, 12) + ".wav" : textOf(kLetters, 1, 17);
    End end = pickEnd();

    void checkPreconditions(const Model& m) const override { RC_PRE(elementCount(m, m.route, m.tab) < 60); }

    DialogPlan plan(const Model& m) const {
        DialogPlan p;
        p.end = end;
        switch (kind) {
            case 16:
                p.option = option;
                p.fields = {{kGadFeld1, number.text}};
                break;
            case 18:
                p.fields = {{kGadFeld1, number.text},
                            {kGadFeld2, bus.text},
                            {kGadSxBit, bit.text},
                            {kGadSxWert, value.text}};
                break;
            case 19: {
                const std::string seconds = std::to_string(hundredths / 100) + (m.lang == 1 ? "," : ".") +
                                            plat::zeroPad(hundredths % 100, 2);
                p.fields = {{kGadFeld1, notANumber ? "ab" + seconds + "!" : seconds}};
                break;
            }
            case 20:
                p.fields = {{kGadFeld1, name}, {kGadFeld2, number.text}};
                break;
            default:
                p.fields = {{kGadFeld1, name}};
                break;
        }
        return p;
    }
    // The element the dialog gives, if any.
    bool element(const Model& m, El& e) const {
        e.kind = kind;
        const std::string trimmed = plat::trimBlanks(kept(name));
        bool valid = !cancels(end);
        switch (kind) {
            case 16:
                e.number = number.value;
                // A deactivation list only releases other routes.
                e.value = m.tab == 1 || option == 1 ? "0" : "1";
                return valid && number.valid;
            case 18:
                e.number = number.value;
                e.value = std::to_string(bit.value) + "%" + std::to_string(bus.value) + "%" +
                          std::to_string(value.value);
                return valid && number.valid && bit.valid && bus.valid && value.valid;
            case 19:
                e.number = hundredths * 10;
                return valid && !notANumber && e.number % (m.tab == 1 ? 1000 : 100) == 0;
            case 20:
                e.number = number.value;
                e.value = trimmed;
                return valid && number.valid && plat::utf8Length(trimmed) <= 15;
            default:
                e.value = trimmed;
                return valid && plat::utf8Length(trimmed) <= 15;
        }
    }
    void apply(Model& m) const override {
        const Model before = m;
        El e;
        if (element(m, e)) at(m, m.route).els[m.tab].push_back(e);
        // The empty form gives way to the route; a route shown follows its elements.
        if (m.formEmpty)
            showRoute(m, m.route);
        else
            follow(m, before);
    }
    void act(const Model& m, Sut& s) const override {
        s.plans = {plan(m)};
        const int item = kind == 16   ? kMenuFahrstrasse
                         : kind == 18 ? kMenuSxAdresse
                         : kind == 19 ? kMenuPause
                         : kind == 20 ? kMenuLok
                                      : kMenuSound;
        s.chooseMenu(item);
        RC_ASSERT(s.plans.empty());
        RC_ASSERT(!plat::windowExists(kZustandFenster));
    }
    void show(std::ostream& os) const override {
        os << "menu element " << kind << ": number " << number << " option " << option << " bit/bus/value "
           << bit << bus << value << " pause " << (notANumber ? "ab" : "") << hundredths << "/100 name '"
           << name << "' " << endName(end);
    }
};

// A click on an object of the diagram, with the answers and the dialogs that follow it: drawn here
// as the user's choices, played out on the route as it then is.
struct DiagramClick : Step {
    Clickable object;
    bool yes = *rc::gen::arbitrary<bool>();  // the first question
    std::vector<bool> offers;                // a block's turnouts taken
    std::vector<int> options;                // the dialogs' options (-1 none clicked)
    std::vector<End> ends;                   // how the dialogs end
    std::string text = textOf(kLetters, 1, 16);
    NumberText position = numberText(0, 47);

    explicit DiagramClick(const Model& m) {
        RC_PRE(!m.objects->empty());
        object = *rc::gen::elementOf(*m.objects);
        const size_t dialogs = std::max<size_t>(object.turnouts.size(), 1);
        for (size_t i = 0; i < object.turnouts.size(); ++i) offers.push_back(*rc::gen::arbitrary<bool>());
        for (size_t i = 0; i < dialogs; ++i) {
            options.push_back(*rc::gen::inRange(-1, object.kind == 7 ? 4 : 2));
            ends.push_back(pickEnd(object.kind == 4));
        }
    }
    void checkPreconditions(const Model& m) const override { RC_PRE(elementCount(m, m.route, m.tab) < 55); }

    // The boxes answered, the dialogs driven, and what becomes of the route's list.
    struct Flow {
        std::vector<int> answers;
        std::vector<DialogPlan> plans;
        int removeAt = -1, changeAt = -1;
        std::string changeTo;
        std::vector<El> added;
    };
    Flow flow(const Model& m) const {
        Flow f;
        const RouteD* d = find(m, m.route);
        int present = -1;
        if (d)
            for (size_t i = 0; i < d->els[m.tab].size() && present < 0; ++i)
                if (d->els[m.tab][i].kind == object.kind && d->els[m.tab][i].number == object.number)
                    present = static_cast<int>(i);
        const int n = object.number;
        const auto answer = [&f](bool a) { f.answers.push_back(a ? plat::IdYes : plat::IdNo); };
        const End end = ends[0] == End::Remove && (object.kind != 4 || present < 0) ? End::Ok : ends[0];
        switch (object.kind) {
            case 1: {
                // On tab 1 a block is only said to belong to activation lists: nothing is asked.
                if (present < 0 && m.tab != 0) break;
                answer(yes);
                if (present >= 0) {
                    if (yes) f.removeAt = present;
                    break;
                }
                if (!yes) break;
                std::vector<El> turnouts;
                for (size_t i = 0; i < object.turnouts.size(); ++i) {
                    answer(offers[i]);
                    if (!offers[i]) continue;
                    DialogPlan p;
                    p.option = options[i];
                    p.end = ends[i] == End::Remove ? End::Ok : ends[i];
                    f.plans.push_back(p);
                    if (!cancels(p.end))
                        turnouts.push_back({4, object.turnouts[i], p.option == 1 ? "1" : "0"});
                }
                f.added.push_back({1, n, ""});
                f.added.insert(f.added.end(), turnouts.begin(), turnouts.end());
                break;
            }
            case 4: {
                DialogPlan p;
                p.option = options[0];
                p.end = end;
                f.plans.push_back(p);
                if (present >= 0) {
                    const std::string current = d->els[m.tab][present].value;
                    if (end == End::Remove || end == End::Return) {
                        f.removeAt = present;
                    } else if (end == End::Ok) {
                        f.changeAt = present;
                        f.changeTo = p.option == 0 ? "0" : p.option == 1 ? "1" : current != "0" ? "1" : "0";
                    }
                } else if (!cancels(end)) {
                    f.added.push_back({4, n, p.option == 1 ? "1" : "0"});
                }
                break;
            }
            case 17: {
                DialogPlan p;
                p.fields = {{kGadFeld2, text}};
                p.end = end;
                f.plans.push_back(p);
                // The field starts with the display's name, selected: a letter typed replaces it, a
                // refused one leaves it.
                const std::string value = plat::trimBlanks(kept(text).empty() ? object.name : kept(text));
                if (!cancels(end) && plat::utf8Length(value) <= 15) f.added.push_back({17, n, value});
                break;
            }
            default: {
                if (present >= 0) {
                    answer(yes);
                    if (yes) f.removeAt = present;
                    break;
                }
                DialogPlan p;
                p.end = end;
                std::string value;
                if (object.kind == 23) {
                    p.fields = {{kGadFeld2, position.text}};
                    if (position.valid) value = std::to_string(position.value);
                } else {
                    p.option = options[0];
                    const int o = std::max(p.option, 0);
                    value = object.kind == 7    ? std::to_string(o)
                            : object.kind == 35 ? (o == 0 ? "0" : "1")
                                                : (o == 0 ? "1" : "0");
                }
                f.plans.push_back(p);
                const bool fits = (object.kind != 9 && object.kind != 12) || n <= 999;
                if (!cancels(end) && fits && !value.empty()) f.added.push_back({object.kind, n, value});
                break;
            }
        }
        return f;
    }
    void apply(Model& m) const override {
        const Flow f = flow(m);
        const Model before = m;
        std::vector<El>& els = at(m, m.route).els[m.tab];
        if (f.removeAt >= 0) els.erase(els.begin() + f.removeAt);
        if (f.changeAt >= 0) els[static_cast<size_t>(f.changeAt)].value = f.changeTo;
        els.insert(els.end(), f.added.begin(), f.added.end());
        tidy(m.routes);
        if (m.formEmpty)
            showRoute(m, m.route);
        else
            follow(m, before);
    }
    void act(const Model& m, Sut& s) const override {
        const Flow f = flow(m);
        s.answers.assign(f.answers.begin(), f.answers.end());
        s.plans.assign(f.plans.begin(), f.plans.end());
        s.click(object.x, object.y);
        RC_ASSERT(s.answers.empty());
        RC_ASSERT(s.plans.empty());
        RC_ASSERT(!plat::windowExists(kZustandFenster));
    }
    void show(std::ostream& os) const override {
        os << "click " << object.kind << "/" << object.number << (yes ? " yes" : " no") << " offers";
        for (bool o : offers) os << (o ? " 1" : " 0");
        os << " options";
        for (int o : options) os << " " << o;
        os << " ends";
        for (End e : ends) os << " " << endName(e);
        os << " text '" << text << "' position " << position;
    }
};

// A state row chosen in its combo and entered in the dialog, or cleared.
struct SetRow : Step {
    int row = *rc::gen::inRange(1, 17);
    int item = *rc::gen::element(87, 88, 89, 90, 91, 92, 93, 94, 95, 96);
    DialogPlan plan;
    RowD value;
    bool stores = false;
    explicit SetRow(const Model& m) {
        (void)m;
        plan.end = *rc::gen::element(End::Ok, End::Ok, End::Ok, End::Ok, End::Ok, End::Close, End::Esc);
        const bool bad =
            *rc::gen::weightedOneOf<bool>({{12, rc::gen::just(false)}, {1, rc::gen::just(true)}});
        switch (item) {
            case 87:
            case 88:
            case 89:
            case 90:
            case 91:
            case 94: {
                const int kinds[] = {1, 4, 7, 9, 12};
                value.kind = item == 94 ? 35 : kinds[item - 87];
                const int count = value.kind == 1   ? blockCount
                                  : value.kind == 4 ? turnoutCount
                                  : value.kind == 7 ? signalCount
                                                    : 999;
                value.object = bad ? count + 1 : *rc::gen::inRange(1, std::min(count, 40) + 1);
                const int options = value.kind == 7 ? 4 : 2;
                plan.option = *rc::gen::inRange(-1, options);
                const int o = std::max(plan.option, 0);
                value.state = value.kind == 7 ? o + 1 : (o == 0 ? 2 : 1);
                // Now and then letters where the number belongs: refused, as a name there is.
                const bool letters =
                    *rc::gen::weightedOneOf<bool>({{8, rc::gen::just(false)}, {1, rc::gen::just(true)}});
                plan.fields = {{kGadFeld1, letters ? std::string("ab") : std::to_string(value.object)}};
                stores = !bad && !letters;
                break;
            }
            case 92: {
                value.kind = 20;
                const std::string name = textOf(kLetters, 1, 12);
                value.loco = plat::trimBlanks(kept(name));
                const NumberText number = numberText(0, 999);
                value.object = number.value;
                plan.fields = {{kGadFeld1, name}, {kGadFeld2, number.text}};
                const int room = 15 - 3 - (row >= 10 ? 2 : 1);
                stores = number.valid && !value.loco.empty() &&
                         static_cast<int>(plat::utf8Length(value.loco)) <= room;
                break;
            }
            case 93: {
                value.kind = 18;
                const NumberText address = numberText(1, 111), bit = numberText(1, 8), bus = numberText(0, 8),
                                 state = numberText(0, 1);
                value.object = address.value;
                value.bit = bit.value;
                value.bus = bus.value;
                value.state = state.value;
                plan.fields = {{kGadFeld1, address.text},
                               {kGadFeld2, bus.text},
                               {kGadSxBit, bit.text},
                               {kGadSxWert, state.text}};
                stores = address.valid && bit.valid && bus.valid && state.valid;
                break;
            }
            case 95: {
                value.kind = 23;
                value.object = *rc::gen::inRange(1, bad ? 6 : 5);
                const NumberText position = numberText(0, 48);
                value.state = position.value;
                plan.fields = {{kGadFeld1, std::to_string(value.object)}, {kGadFeld2, position.text}};
                stores = value.object <= 4 && position.valid;
                break;
            }
            default:
                break;
        }
        if (cancels(plan.end)) stores = false;
    }
    void apply(Model& m) const override {
        auto& rows = at(m, m.route).rows[m.tab];
        m.typedRows.erase(row);
        if (item == 96) {
            rows.erase(row);
            m.touchedRows[row] = RowShown::Stored;
        } else if (stores) {
            rows[row] = value;
            m.touchedRows[row] = RowShown::Set;
        } else {
            m.touchedRows[row] = RowShown::Stored;
        }
        tidy(m.routes);
    }
    void act(const Model& m, Sut& s) const override {
        s.plans = {plan};
        if (item == 96) s.plans.clear();
        s.chooseRowItem((m.tab == 0 ? kGadZeileAktErste : kGadZeileDeaktErste) + row - 1, item);
        s.loop();
        RC_ASSERT(!plat::windowExists(kZustandFenster));
    }
    void show(std::ostream& os) const override {
        os << "row " << row << " item " << item << ":";
        for (const auto& f : plan.fields) os << " " << f.first << "='" << f.second << "'";
        os << " option " << plan.option << " " << endName(plan.end);
    }
};

// A row of the list chosen, then moved up or down, or deleted.
struct RowButton : Step {
    int row;
    int button = *rc::gen::element(kGadHoch, kGadRunter, kGadElementLoeschen);
    bool yes = *rc::gen::arbitrary<bool>();
    explicit RowButton(const Model& m) {
        const int n = elementCount(m, m.route, m.tab);
        row = *rc::gen::inRange(0, std::max(n, 1) + 1);
    }
    void apply(Model& m) const override {
        std::vector<El>& els = at(m, m.route).els[m.tab];
        const int shown = m.formEmpty ? 0 : static_cast<int>(els.size());
        if (row < shown) {
            // Up always chooses another row (none after the first), down and delete change the
            // elements when they move or delete one: the form is shown anew.
            if (button == kGadHoch) {
                if (row > 0) std::swap(els[static_cast<size_t>(row)], els[static_cast<size_t>(row) - 1]);
                showRoute(m, m.route);
            } else if (button == kGadRunter) {
                if (row + 1 < shown && row < 63) {
                    std::swap(els[static_cast<size_t>(row)], els[static_cast<size_t>(row) + 1]);
                    showRoute(m, m.route);
                }
            } else if (yes) {
                els.erase(els.begin() + row);
                showRoute(m, m.route);
            }
        }
        tidy(m.routes);
    }
    void act(const Model&, Sut& s) const override {
        s.answers = {yes ? plat::IdYes : plat::IdNo};
        s.selectRow(row);
        s.clickGadget(button);
        s.answers.clear();
    }
    void show(std::ostream& os) const override {
        os << (button == kGadHoch     ? "up"
               : button == kGadRunter ? "down"
                                      : "delete")
           << " row " << row << (button == kGadElementLoeschen ? (yes ? " yes" : " no") : "");
    }
};

struct Sort : Step {
    void apply(Model& m) const override {
        std::vector<El>& els = at(m, m.route).els[m.tab];
        if (els.empty()) {
            tidy(m.routes);
            return;
        }
        const auto group = [](const El& e) {
            return e.kind == 1 ? 0 : e.kind == 4 ? 1 : e.kind == 7 ? 2 : 3;
        };
        const Model before = m;
        std::stable_sort(els.begin(), els.end(),
                         [&](const El& a, const El& b) { return group(a) < group(b); });
        follow(m, before);
    }
    void act(const Model&, Sut& s) const override { s.clickGadget(kGadSortieren); }
    void show(std::ostream& os) const override { os << "sort"; }
};

// The delete-route dialog with its four switches.
struct DeleteParts : Step {
    std::array<bool, 4> off;
    bool yes = *rc::gen::arbitrary<bool>();
    bool esc = !yes && *rc::gen::arbitrary<bool>();  // No given by Esc
    DeleteParts() {
        for (bool& b : off)
            b = *rc::gen::weightedOneOf<bool>({{3, rc::gen::just(false)}, {1, rc::gen::just(true)}});
    }
    void apply(Model& m) const override {
        RouteD& d = at(m, m.route);
        if (d.els[m.tab].empty() || !yes) {
            tidy(m.routes);
            return;
        }
        const Model before = m;
        if (!off[0]) d.els[0].clear();
        if (!off[1]) d.els[1].clear();
        d.name.clear();
        d.delay = 0;
        if (!off[2]) d.rows[0].clear();
        if (!off[3]) d.rows[1].clear();
        tidy(m.routes);
        follow(m, before);
    }
    void act(const Model&, Sut& s) const override {
        s.dialog = [this](int window) {
            noteOpenWindows();
            for (int i = 0; i < 4; ++i)
                if (off[static_cast<size_t>(i)]) Sut::clickWidget(kGadLoeschAkt + i);
            if (esc) {
                QTest::keyClick(plat::windowWidget(window), Qt::Key_Escape);
                QTimer::singleShot(0, [window] {
                    if (plat::windowExists(window)) Sut::clickWidget(kGadLoeschJa);
                });
            } else {
                Sut::clickWidget(yes ? kGadLoeschJa : kGadLoeschNein);
            }
        };
        s.clickGadget(kGadFahrstrasseLoeschen);
        s.dialog = s.defaultDialog;
        RC_ASSERT(!plat::windowExists(kLoeschFenster));
    }
    void show(std::ostream& os) const override {
        os << "delete parts, off:";
        for (bool b : off) os << (b ? " 1" : " 0");
        os << (yes ? " yes" : esc ? " Esc" : " no");
    }
};

struct DeleteAll : Step {
    bool yes = *rc::gen::weightedOneOf<bool>({{1, rc::gen::just(true)}, {3, rc::gen::just(false)}});
    void apply(Model& m) const override {
        if (!yes) return;
        m.routes.clear();
        showRoute(m, 0);
    }
    void act(const Model&, Sut& s) const override {
        s.answers = {yes ? plat::IdYes : plat::IdNo};
        s.chooseMenu(kGadFahrstrasseLoeschen);
        RC_ASSERT(s.answers.empty());
    }
    void show(std::ostream& os) const override { os << "delete all " << (yes ? "yes" : "no"); }
};

struct Copy : Step {
    // The source field starts with the route shown; the user may type another, mostly a route that
    // has elements to copy.
    bool typedSource;
    int typed;
    int target = *routeNumber();
    std::array<bool, 3> on{*rc::gen::arbitrary<bool>(), *rc::gen::arbitrary<bool>(),
                           *rc::gen::arbitrary<bool>()};
    bool byReturn = *rc::gen::arbitrary<bool>();
    bool overwrite = *rc::gen::weightedOneOf<bool>({{3, rc::gen::just(true)}, {1, rc::gen::just(false)}});
    explicit Copy(const Model& m) {
        std::vector<int> withElements;
        for (const auto& [r, d] : m.routes)
            if (!d.els[0].empty()) withElements.push_back(r);
        typedSource = *rc::gen::weightedOneOf<bool>({{1, rc::gen::just(true)}, {2, rc::gen::just(false)}});
        typed = withElements.empty() || *rc::gen::inRange(0, 4) == 0 ? *routeNumber()
                                                                     : *rc::gen::elementOf(withElements);
    }

    int source(const Model& m) const { return typedSource ? typed : m.route; }
    bool copies(const Model& m) const {
        const int s = source(m);
        return s != target && elementCount(m, s, 0) > 0 && (elementCount(m, target, 0) == 0 || overwrite);
    }
    void apply(Model& m) const override {
        if (!copies(m)) return;
        const RouteD s = at(m, source(m));
        RouteD& t = at(m, target);
        t.name = s.name;
        t.delay = s.delay;
        t.els[0] = s.els[0];
        if (on[1]) t.els[1] = s.els[1];
        if (on[0]) t.rows[0] = s.rows[0];
        if (on[2]) t.rows[1] = s.rows[1];
        tidy(m.routes);
        m.route = target;
        showRoute(m, target);
    }
    void act(const Model& m, Sut& s) const override {
        s.chooseMenu(kMenuKopieren);
        RC_ASSERT(plat::windowExists(kKopierFenster));
        noteOpenWindows();
        RC_ASSERT(plat::gadgetText(kGadQuelle) == std::to_string(m.route));
        if (typedSource) Sut::type(kGadQuelle, std::to_string(typed));
        Sut::type(kGadZiel, std::to_string(target));
        for (int i = 0; i < 3; ++i)
            if (!on[static_cast<size_t>(i)]) Sut::clickWidget(459 + i);
        s.answers = {overwrite ? plat::IdYes : plat::IdNo};
        if (byReturn)
            QTest::keyClick(plat::gadgetWidget(kGadZiel), Qt::Key_Return);
        else
            Sut::clickWidget(kGadKopieren);
        s.loop();
        RC_ASSERT(plat::windowExists(kKopierFenster) == !copies(m));
        if (plat::windowExists(kKopierFenster)) s.clickGadget(kGadKopierenSchliessen);
        s.answers.clear();
    }
    void show(std::ostream& os) const override {
        os << "copy " << (typedSource ? std::to_string(typed) : std::string("the route shown")) << " onto "
           << target << " rows/deact/rows " << on[0] << on[1] << on[2] << (byReturn ? " Return" : " button")
           << (overwrite ? " yes" : " no");
    }
};

// Written; the layout opened again; written again: the same routes and the same bytes.
struct WriteAndReopen : Step {
    void apply(Model& m) const override {
        m.saved = m.routes;
        showRoute(m, m.route);
    }
    void act(const Model& m, Sut& s) const override {
        const size_t calls = s.calls().size();
        s.clickGadget(kGadSchreiben);
        RC_ASSERT(s.calls().size() == calls);  // nothing refused, nothing asked
        const std::string path = routeFilePathOnDisk();
        const std::string first = routetest::readFile(path);
        s.setOpenFile(s.layoutPath(m.layout));
        s.chooseMenu(kMenuOeffnen);
        RC_ASSERT(s.calls().size() == calls + 1);  // the file requester only
        s.clickGadget(kGadSchreiben);
        RC_ASSERT(routetest::readFile(path) == first);
        s.written = first;
    }
    void show(std::ostream& os) const override { os << "write, open again, write"; }
};

// The layout opened again without writing: the routes are the file's.
struct ReopenUnwritten : Step {
    void apply(Model& m) const override {
        m.routes = m.saved;
        showRoute(m, m.route);
    }
    void act(const Model& m, Sut& s) const override {
        s.answers = {plat::IdYes};
        s.setOpenFile(s.layoutPath(m.layout));
        s.chooseMenu(kMenuOeffnen);
        s.answers.clear();
    }
    void show(std::ostream& os) const override { os << "open again unwritten"; }
};

// The other layout opened (the sample's copy under another name, or the sample again), unwritten
// routes given up: its routes are those its route file holds; the windows name the new files.
struct OtherLayout : Step {
    void apply(Model& m) const override {
        std::swap(m.saved, m.savedOther);
        m.routes = m.saved;
        m.layout = 1 - m.layout;
        showRoute(m, m.route);
    }
    void act(const Model& m, Sut& s) const override {
        s.answers = {plat::IdYes};
        s.setOpenFile(s.layoutPath(1 - m.layout));
        s.chooseMenu(kMenuOeffnen);
        s.answers.clear();
        RC_ASSERT(GleisbildDateiName.find(m.layout == 0 ? "Kopie" : "Bahnhof") != std::string::npos);
    }
    void show(std::ostream& os) const override { os << "open the other layout unwritten"; }
};

// Every object of the layout a click on the diagram finds, once each.
std::vector<Clickable> clickables() {
    std::vector<Clickable> out;
    std::set<std::pair<int, int>> seen;
    auto take = [&](int x, int y) {
        const int kind = FahrstrasseObjektSuchenPr(x, y);
        if (kind == 0 || !seen.insert({kind, FsGefundenesObjekt}).second) return;
        Clickable c{x, y, kind, FsGefundenesObjekt, {}, {}};
        if (kind == ObjektTypVAnzeige) c.name = VAnzeigeTabelle[c.number].name;
        if (kind == 1)
            for (int t = 1; t < static_cast<int>(WeicheTabelle.size()) && t <= kMaxTurnouts; ++t)
                if (WeicheTabelle[t].block == c.number && WeicheTabelle[t].zellenAnzahl >= 1)
                    c.turnouts.push_back(t);
        out.push_back(c);
    };
    for (int cx = 0; cx <= kMaxCell; ++cx)
        for (int cy = 1; cy <= kMaxCell; ++cy)
            if (GleisbildZellenTabelle[cx][cy].art != 0) take(cx * 5 + 2, cy * 5 + 2);
    for (const DisplayCell& d : VAnzeigeZellenListe) take(d.x + d.breite / 2, d.y + d.hoehe / 2);
    for (int t = 1; t <= kMaxTurntable; ++t)
        if (DrehscheibeTabelle[t].mitteX > 0)
            take(DrehscheibeTabelle[t].mitteX, DrehscheibeTabelle[t].mitteY);
    return out;
}

}  // namespace

RC_GTEST_FIXTURE_PROP(Sut, RouteEditingSequences, ()) {
    // The machine's clock: a while after its start, or just before it passes 2^31 or 2^32
    // milliseconds, so that the half-second click lock and other waits span the turn.
    const uint64_t clockStart =
        *rc::gen::element<uint64_t>(1000000, (uint64_t(1) << 31) - 3000, (uint64_t(1) << 32) - 3000);
    RC_ASSERT(begin(clockStart));
    Model m;
    m.routes = snapshot();
    m.saved = m.routes;
    m.savedOther = m.routes;  // the copy holds the sample's routes
    m.objects = std::make_shared<const std::vector<Clickable>>(clickables());
    RC_ASSERT(!m.objects->empty());
    checkEditor(m);
    const auto steps = rc::state::gen::execOneOfWithArgs<
        ChooseRoute, PickFromRouteList, ChooseTab, Language, Rename, TypeIntoField, DelayStep, ToggleRangier,
        MenuElement, MenuElement, DiagramClick, DiagramClick, SetRow, SetRow, SetRow, RowButton, RowButton,
        Sort, DeleteParts, DeleteAll, Copy, Copy, Copy, WriteAndReopen, ReopenUnwritten, OtherLayout>();
    // At most about 40 steps: each is a user's action through the windows, and a failure is shrunk
    // by playing its sequence again and again.
    const auto sequence = *rc::gen::scale(0.4, rc::state::gen::commands(m, steps));
    rc::state::runAll(sequence, m, *this);
}

// The sequences above reach every window of the route editor, so that the check of its views
// and of what no view fills looks into each of them.
TEST(RouteEditingSequencesReach, EveryWindow) {
    if (windowsSeen().empty()) GTEST_SKIP() << "the sequences did not run";
    for (const int w :
         {kDiagrammFenster, kFahrstrasseFenster, kZustandFenster, kLoeschFenster, kKopierFenster})
        EXPECT_EQ(windowsSeen().count(w), 1u) << "window " << w << " was never opened";
}

RXV_GUI_TEST_MAIN
