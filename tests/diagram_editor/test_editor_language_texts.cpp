// The track-diagram editor's texts: every number its code can show is in both language files,
// the messages that get values have their slots, and the texts of its windows, list headers,
// popups and boxes mean what they are for.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/language.h"
#include "common/shared_preferences.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/files.h"
#include "diagram_editor/import_v2.h"
#include "diagram_editor/tools/tools.h"
#include "diagram_editor/value_lists.h"
#include "diagram_editor/view.h"
#include "layout/cell_grid.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/paths.h"
#include "tests/diagram_editor/editor_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/language_texts.h"
#include "tests/support/meaning_table.h"
#include "tests/support/window_check.h"

namespace {

// The order matters to the tests below: index 0 is the German file and index 1 the English one,
// and the comparison of the two files' numbers takes them by these indexes.
const std::vector<std::string> kFiles = {"data/Brendamor_V4.Lang_DE", "data/Brendamor_V4.Lang_EN"};

// Describes to the collector where text numbers stand in the editor's source: in calls, in tables,
// in ranges and in expressions it cannot resolve. The scan works on source text, so a new helper
// or table that carries text numbers needs an entry here, or its numbers are not looked up in the
// language files. Function, table and file names are given as strings, so renaming one in the
// editor means changing it here too.
langtest::TextScan editorScan() {
    // Paths are relative to the source folder. A name without an extension stands for a whole
    // folder, while the two layout entries pick single files out of theirs.
    langtest::TextScan scan;
    // The editor's own code, the shared editor code it runs, and what of layout/ it shows.
    scan.sources = {"diagram_editor", "editors", "layout/diagram_writer.cpp", "layout/pages.cpp"};
    // The settings texts have a file of their own; the title of the other programs is theirs.
    scan.excluded = {"editors/settings_takeover.cpp", "editors/window_title.cpp"};
    // The trailing slash makes this the folder of the tools. It limits the entries for common
    // names such as "tip" or "infoBox" to calls made there, so that a function of the same name
    // elsewhere is not read as one that takes a text number.
    const std::vector<std::string> tools = {"diagram_editor/tools/"};
    // The two files that have a "refuse" taking a text number; each also has a kTexte table listed
    // further down.
    const std::vector<std::string> buttonsAndLeds = {"diagram_editor/tools/button_tools.cpp",
                                                     "diagram_editor/tools/led_tools.cpp"};
    // Each entry gives a function, the position of the argument that is a text number, counted
    // from 0, and the files in which the entry holds. So "paletteWindow" with 3 means its fourth
    // argument. A function with two such arguments is listed twice, as "tip" is for positions 1
    // and 2 and "fieldWithin" for 0 and 2. T and languageText need neither position nor files.
    scan.functions = {{"T"},
                      {"languageText"},
                      {"t",
                       0,
                       {"diagram_editor/files.cpp", "diagram_editor/value_lists.cpp",
                        "diagram_editor/import_v2.cpp", "editors/diagram_open.cpp", "diagram_editor/tools/"}},
                      {"textNumber", 0, {"editors/diagram_open.cpp"}},
                      {"paletteWindow", 3, {"diagram_editor/edit_modes.cpp"}},
                      {"paletteTexts", 2, {"diagram_editor/edit_modes.cpp"}},
                      {"withNumbers", 0, tools},
                      {"withTexts", 0, tools},
                      {"meldungText", 0, tools},
                      {"objectLine", 0, tools},
                      {"infoBox", 0, tools},
                      {"errorBox", 0, tools},
                      {"askYesNo", 0, tools},
                      {"nameAcceptable", 0, tools},
                      {"tip", 1, tools},
                      {"tip", 2, tools},
                      {"fieldWithin", 0, tools},
                      {"fieldWithin", 2, tools},
                      {"buildDialog", 0, {"diagram_editor/tools/button_tools.cpp"}},
                      {"refuse", 0, buttonsAndLeds}};
    // Each entry gives a file, a table in it and the columns that hold text numbers, counted from
    // 0. For kArtWerte these are the second and third values of a row. Inserting a column into one
    // of these tables shifts the positions, so the entry has to move with it. Tables without a
    // column list, such as kTypText and kTexte, have no column picked out.
    scan.tables = {{"diagram_editor/bus_change.cpp", "kArtWerte", {1, 2}},
                   {"diagram_editor/furniture.cpp", "kKnoepfe", {3}},
                   {"diagram_editor/furniture.cpp", "kTitel", {0}},
                   {"diagram_editor/list_windows.cpp", "arten", {5}},
                   {"diagram_editor/list_windows.cpp", "kBlockSpalten", {0}},
                   {"diagram_editor/list_windows.cpp", "kWeicheSpalten", {0}},
                   {"diagram_editor/list_windows.cpp", "kSignalSpalten", {0}},
                   {"diagram_editor/list_windows.cpp", "kTasterSpalten", {0}},
                   {"diagram_editor/list_windows.cpp", "kLedSpalten", {0}},
                   {"diagram_editor/list_windows.cpp", "kAdressSpalten", {0}},
                   {"diagram_editor/menu_dispatch.cpp", "kWerkzeuge", {1}},
                   {"diagram_editor/tools/signal_tools.cpp", "kTypText"},
                   {"diagram_editor/tools/signal_tools.cpp", "kText", {0, 1}},
                   {"diagram_editor/tools/turnout_tools.cpp", "kAktionen", {0, 1, 2}},
                   {"diagram_editor/tools/turnout_tools.cpp", "kFelder", {3, 8, 9}},
                   {"diagram_editor/tools/signal_tools.cpp", "kFelder", {3, 8, 9}},
                   {"diagram_editor/tools/button_tools.cpp", "kTexte"},
                   {"diagram_editor/tools/led_tools.cpp", "kTexte"}};
    // Numbers that the code reaches by calculation, so no literal shows them. Both ends belong to
    // the range: 1005 to 1007 covers three texts, and 1009 to 1009 covers one.
    scan.ranges = {{29, 30, "the page words of the status bar"},
                   {1005, 1007, "what ends a command that waits (WaitHint)"},
                   {1009, 1009, "what ends a command that only Esc ends (WaitHint)"}};
    // The reason shared by the entries whose argument is only a parameter handed on: the real
    // numbers are picked up where that function is called.
    const std::string calls = "the calls of the function";
    // Uses whose argument is not a plain number, each with its file, the expression and where its
    // numbers are collected instead. The expression is written with its spaces taken out, as
    // "conststd::string&vorlage" shows, so an entry has to follow that form to match. The test on
    // text numbers checks these against the uses it finds, which makes a new indirect use
    // something to be explained here and not passed over.
    scan.indirect = {
        {"diagram_editor/bus_change.cpp", "w.titel", "kArtWerte"},
        {"diagram_editor/bus_change.cpp", "w.bezeichnung", "kArtWerte"},
        {"diagram_editor/edit_modes.cpp", "titleText", "paletteWindow's callers"},
        {"diagram_editor/edit_modes.cpp", "titelText", "paletteTexts' callers"},
        {"diagram_editor/files.cpp", "n", calls},
        {"diagram_editor/import_v2.cpp", "n", calls},
        {"diagram_editor/value_lists.cpp", "n", calls},
        {"diagram_editor/startup.cpp", "n", "the calls of languageText"},
        {"diagram_editor/bus_change.cpp", "statusVorherText", "the status line's message found again"},
        {"editors/diagram_open.cpp", "n", calls},
        {"editors/diagram_open.cpp", "textNumber(42)", "textNumber's arguments"},
        {"editors/diagram_open.cpp", "textNumber(44)", "textNumber's arguments"},
        {"editors/diagram_open.cpp", "textNumber(45)", "textNumber's arguments"},
        {"editors/diagram_open.cpp", "textNumber(1008)", "textNumber's arguments"},
        {"layout/pages.cpp", "pageTextFirst", "range of page words"},
        {"layout/pages.cpp", "pageTextSecond", "range of page words"},
        {"diagram_editor/furniture.cpp", "number()", "the menu specifications, read below"},
        {"diagram_editor/furniture.cpp", "k.tip", "kKnoepfe"},
        {"diagram_editor/furniture.cpp", "t.text", "kTitel"},
        {"diagram_editor/list_windows.cpp", "a.titel", "arten"},
        {"diagram_editor/list_windows.cpp", "a.spalten[i].text", "the column tables"},
        {"diagram_editor/list_windows.cpp", "kAdressSpalten[i].text", "kAdressSpalten"},
        {"diagram_editor/menu_dispatch.cpp", "w.text", "kWerkzeuge"},
        {"diagram_editor/tools/button_tools.cpp", "titelText", "buildDialog's callers"},
        {"diagram_editor/tools/button_tools.cpp", "textNr", "refuse's callers"},
        {"diagram_editor/tools/led_tools.cpp", "textNr", "refuse's callers"},
        {"diagram_editor/tools/object_dialogs.cpp", "n", calls},
        {"diagram_editor/tools/object_dialogs.cpp", "textNr", calls},
        {"diagram_editor/tools/object_dialogs.cpp", "titleNr", calls},
        {"diagram_editor/tools/object_dialogs.cpp", "labelNr", calls},
        {"diagram_editor/tools/object_mechanics.cpp", "textNr", calls},
        {"diagram_editor/tools/object_mechanics.cpp", "T(textNr)", calls},
        {"diagram_editor/tools/object_mechanics.cpp", "conststd::string&vorlage",
         "meldungText with a text given"},
        {"diagram_editor/tools/tools.h", "conststd::string&vorlage", "meldungText with a text given"},
        {"diagram_editor/tools/signal_tools.cpp", "kText[aktion][0]", "kText"},
        {"diagram_editor/tools/signal_tools.cpp", "kText[aktion][1]", "kText"},
        {"diagram_editor/tools/turnout_tools.cpp", "a.text1", "kAktionen"},
        {"diagram_editor/tools/turnout_tools.cpp", "a.text2", "kAktionen"},
        {"diagram_editor/tools/turnout_tools.cpp", "a.prompt", "kAktionen"},
        {"diagram_editor/tools/object_dialogs.cpp", "r.captionText", "kFelder"},
        {"diagram_editor/tools/object_dialogs.cpp", "r.tipTitle", "kFelder"},
        {"diagram_editor/tools/object_dialogs.cpp", "r.tipText", "kFelder"},
        {"diagram_editor/tools/object_mechanics.cpp", "wartenText", "WaitHint's texts"}};
    // Adds six entries that differ only in the field name, for example "k.text.wort" and
    // "k.text.loeschFrage". The shared header reads these fields from the kTexte tables, which are
    // listed above for the push-button and the LED tools.
    for (const char* f :
         {"wort", "bezeichnerWort", "pickText", "bezeichnerPickText", "loeschFrage", "ganzFrage"})
        scan.indirect.push_back(
            {"diagram_editor/tools/cell_objects.h", std::string("k.text.") + f, "kTexte"});
    return scan;
}

// The menu bar and the popups are built from specifications in the form of the menu tables,
// "item/text" and "sub text: [...]"; their text numbers stand in strings the collector skips.
std::map<int, std::string> menuTextNumbers() {
    // If the file cannot be read, the text stays empty and so does the map returned. The caller's
    // check on the number of menu texts then fails, so a moved file does not pass as one without
    // menus.
    std::ifstream in(std::string(RXV_SOURCE_DIR) + "/diagram_editor/furniture.cpp");
    std::stringstream all;
    all << in.rdbuf();
    // The regex iterators keep positions inside the string they search, so the text needs a named
    // variable that outlives the loops. A temporary from all.str() would leave them pointing at
    // freed memory. The same holds for spec below.
    const std::string code = all.str();
    std::map<int, std::string> numbers;
    const std::regex literal(R"x("([^"]*)")x");
    // Two forms in one pattern. In "12/345" group 1 is the item 12 and group 2 the text 345; in
    // "sub 67" groups 1 and 2 stay unmatched and group 3 holds the text 67. The loop below
    // therefore asks whether group 2 matched to tell the two apart, and leaves the item number
    // unused.
    const std::regex item(R"((\d+)/(\d+)|sub (\d+))");
    for (auto l = std::sregex_iterator(code.begin(), code.end(), literal); l != std::sregex_iterator(); ++l) {
        const std::string spec = (*l)[1];
        // One literal can hold a whole menu, so it is searched for every match and not only the
        // first. emplace keeps the entry already there when a text number comes again, so the
        // place reported for it is the first in the file.
        for (auto m = std::sregex_iterator(spec.begin(), spec.end(), item); m != std::sregex_iterator(); ++m)
            numbers.emplace(std::stoi((*m)[2].matched ? (*m)[2].str() : (*m)[3].str()),
                            "diagram_editor/furniture.cpp menu \"" + (*m)[0].str() + "\"");
    }
    return numbers;
}

// Joins two sources of numbers, the calls and tables found by the scan and the menu
// specifications, before it checks the language files. The menu numbers have to be put in before
// expectTextsPresent, or a menu text absent from a language file would go unnoticed.
TEST(EditorLanguageTexts, EveryTextNumberTheEditorCanShowIsInBothLanguageFiles) {
    const langtest::TextScan scan = editorScan();
    langtest::Collected used = langtest::collectTextNumbers(scan);
    const std::map<int, std::string> menus = menuTextNumbers();
    // The two lower bounds, here and after the merge, keep the test from passing on nothing: if a
    // pattern or a path no longer fits the sources, few or no numbers are collected and the checks
    // that follow would have little to complain about.
    EXPECT_GT(menus.size(), 150u);
    used.numbers.insert(menus.begin(), menus.end());
    EXPECT_GT(used.numbers.size(), 400u);
    langtest::expectIndirectUsesNamed(used, scan);
    langtest::expectTextsPresent(used, kFiles);
    // Beyond the numbers in use, the two files are compared with each other, so that a text added
    // to one language alone is noticed even if no code shows it yet.
    langtest::expectSameNumbers(kFiles[0], kFiles[1]);
}

TEST(EditorLanguageTexts, MessagesWithValuesHaveTheirSlots) {
    // Texts that get values put in at "#": as many slots as values, in both languages.
    const std::vector<std::pair<int, int>> slotCounts = {
        {256, 1}, {293, 1}, {295, 1}, {296, 2}, {297, 2}, {298, 1}, {299, 2}, {369, 1}, {370, 1},
        {371, 2}, {372, 2}, {373, 1}, {374, 2}, {375, 2}, {376, 1}, {377, 1}, {380, 2}, {381, 1},
        {382, 1}, {391, 2}, {400, 3}, {401, 2}, {476, 1}, {477, 2}, {478, 1}, {479, 1}, {540, 1},
        {541, 2}, {542, 1}, {543, 1}, {590, 1}, {591, 1}, {612, 1}, {640, 1}, {641, 2}, {642, 1},
        {643, 1}, {644, 1}, {687, 2}, {785, 1}, {786, 1}, {787, 2}, {789, 1}, {790, 1}, {791, 1},
        {792, 2}, {176, 1}, {976, 1}, {983, 2}, {990, 3}, {991, 1}};
    // Both languages are held to the same table. The entry {400, 3}, for instance, asks for
    // exactly three "#" in text 400 of the German file and again in the English one; one too many
    // fails just as one too few does.
    for (const std::string& file : kFiles) {
        const std::map<int, std::string> texts = langtest::readLanguageFile(file);
        for (const auto& s : slotCounts) {
            const auto it = texts.find(s.first);
            // This has to be an ASSERT, because the next check reads through the iterator. A text
            // that is absent ends the whole test here, so later entries and the second file are
            // then not looked at.
            ASSERT_NE(it, texts.end()) << file << ": text " << s.first;
            EXPECT_EQ(std::count(it->second.begin(), it->second.end(), '#'), s.second)
                << file << ": text " << s.first << " \"" << it->second << "\"";
        }
    }
}

// A picture of what the user sees, for looking at the texts: build folder, editor_texts/.
void snapshot(QWidget* w, const std::string& name) {
    // Null is an expected input: showPopupAt passes whatever popup Qt has active, which may be
    // none. The picture is simply left out then.
    if (!w) return;
    meaning::settleEvents(20);
    // The pictures are an aid for the eye and not part of the checks: the result of save is not
    // looked at, so a picture that could not be written fails no test.
    const std::string dir = std::string(QT_TESTCASE_BUILDDIR) + "/editor_texts";
    std::filesystem::create_directories(dir);
    // The language prefix keeps the two runs apart. Popup 5 is written as de_popup_5.png in the
    // German run and as en_popup_5.png in the English one; without it the second run would
    // overwrite the first.
    w->grab().save(QString::fromStdString(dir + "/" + (Sprache == 2 ? "en_" : "de_") + name + ".png"));
}
void snapshotWindow(int window, const std::string& name) {
    snapshot(plat::windowWidget(window), name);
}

// Shows popup `popup` by hit tests at the points given, until one of them shows it; its title
// entry then holds what the user saw. False when none did.
bool showPopupAt(int popup, const std::vector<std::pair<int, int>>& points) {
    // Several points are tried because one point may belong to more than one object, and the hit
    // test can then show the popup of another kind. An empty list of points gives false, so a kind
    // that the diagram does not contain is reported by the caller.
    for (const auto& [x, y] : points) {
        // gezeigtePopups grows with every popup shown. Its length before the hit test marks where
        // the new entries begin, so a popup shown for an earlier point or kind cannot be mistaken
        // for this one.
        const size_t vorher = gezeigtePopups.size();
        ObjektUnterMausPr(x, y, 1, 0);
        for (size_t i = vorher; i < gezeigtePopups.size(); ++i)
            if (gezeigtePopups[i].popup == popup) {
                snapshot(QApplication::activePopupWidget(), "popup_" + std::to_string(popup));
                return true;
            }
    }
    return false;
}

// The middle of every grid cell of a kind (numbers from..to), as hit-test points.
std::vector<std::pair<int, int>> gridCells(int art, int from = 1, int to = 32767) {
    // The search stops at 400 points, which both loop conditions test: the inner one ends the
    // column and the outer one the whole search. The hit test runs once per point, so this bounds
    // the work on a large diagram.
    std::vector<std::pair<int, int>> out;
    for (int x = 0; x < kCellGridSize && out.size() < 400; ++x)
        for (int y = 1; y < kCellGridSize && out.size() < 400; ++y) {
            // A cell covers 5 by 5 units of the drawing, so column 10 spans 50 to 54 and its
            // middle is 10 * 5 + 2 = 52. The number range is needed because one kind can serve
            // several popups: kind 9 is split by the caller at 9500 between push-buttons and the
            // turntable.
            const GridCell& c = GleisbildZellenTabelle[x][y];
            if (c.art == art && c.nummer >= from && c.nummer <= to) out.push_back({x * 5 + 2, y * 5 + 2});
        }
    return out;
}

// Gives the points where a block mark is stored; word 0 feeds the popup of block labels and word 1
// that of block arrows. The offset is 1 and not 2 as in gridCells, so the point lies near the
// corner of the cell: column 10 gives 51. There is no limit on the number of points here.
std::vector<std::pair<int, int>> markCells(int word) {
    std::vector<std::pair<int, int>> out;
    for (int x = 0; x < kCellGridSize; ++x)
        for (int y = 1; y < kCellGridSize; ++y)
            if (BlockMarkenZellenTabelle[x][y][word] != 0) out.push_back({x * 5 + 1, y * 5 + 1});
    return out;
}

// Turns each element of a list into one point, in list order. What the point is depends on the
// function passed in, so lists with different element types can share this as long as the function
// returns a pair of ints.
template <class List, class Point>
std::vector<std::pair<int, int>> pointsOf(const List& list, Point point) {
    std::vector<std::pair<int, int>> out;
    for (const auto& e : list) out.push_back(point(e));
    return out;
}

// Every object kind of the sample diagram under the mouse, each with its popup.
void showEveryPopup() {
    // Makes a function that aims just inside a label: one unit right of its left edge and dy below
    // its stored y. The inner function takes any cell type with labelX and labelY. Turnouts,
    // signals and push-buttons use a dy of 0, LEDs and displays one of 5.
    const auto labelAt = [](int dy) {
        return [dy](const auto& c) { return std::make_pair(c.labelX + 1, c.labelY + dy); };
    };
    std::vector<std::pair<int, int>> drehscheiben, drehscheibenBezeichner;
    // Ends at the first number outside the capacity, which keeps the table access within bounds. A
    // turntable that is not in the diagram still gives its points; that does no harm, since
    // showPopupAt just goes on to the next one.
    for (int d = 1; d <= kMaxTurntable && turntableInCapacity(d); ++d) {
        drehscheiben.push_back({DrehscheibeTabelle[d].mitteX, DrehscheibeTabelle[d].mitteY});
        drehscheibenBezeichner.push_back(
            {DrehscheibeTabelle[d].zeichenWert3 + 2, DrehscheibeTabelle[d].zeichenWert4 + 2});
    }
    // Pairs each popup number with the places where it may appear. The numbers are those used by
    // the "popups" rows of the meaning table below, so a popup added there needs a line here, or
    // it is not shown before its title is looked up.
    const struct {
        int popup;
        std::vector<std::pair<int, int>> points;
    } kinds[] = {
        {5, gridCells(1)},
        {7, markCells(0)},
        {8, markCells(1)},
        {9, gridCells(4)},
        {10, pointsOf(WeicheZellenListe, labelAt(0))},
        {12, gridCells(7)},
        {13, pointsOf(SignalZellenListe, labelAt(0))},
        {15, gridCells(9, 1, 9500)},
        {16, pointsOf(TasterZellenListe, labelAt(0))},
        {18, gridCells(12)},
        {19, pointsOf(LedZellenListe, labelAt(5))},
        {21, pointsOf(TextListe, [](const TextDaten& t) { return std::make_pair(t.x, t.y + 5); })},
        {23, pointsOf(SymbolListe, [](const SymbolDaten& s) { return std::make_pair(s.x + 1, s.y + 1); })},
        {27, pointsOf(VAnzeigeZellenListe,
                      [](const DisplayCell& c) { return std::make_pair(c.x + 2, c.y + 3); })},
        {29, pointsOf(VAnzeigeZellenListe, labelAt(5))},
        {30, drehscheiben},
        {32, drehscheibenBezeichner},
        {33, gridCells(9, 9501, 9520)},
        {34,
         pointsOf(SchrankeZellenListe, [](const BarrierCell& c) { return std::make_pair(c.x + 2, c.y); })},
    };
    // An EXPECT and not an ASSERT, so one kind that cannot be found is named by its popup number
    // while the others are still shown.
    for (const auto& k : kinds) EXPECT_TRUE(showPopupAt(k.popup, k.points)) << "popup " << k.popup;
}

// Runs steps on the windows of a tool that waits in a loop of its own: each step once its
// window is open.
void whenOpen(int window, std::function<void()> step) {
    // Has to be called before the modal call it serves, since that call does not return until its
    // window is left. The timer fires inside the window's own event loop. It goes on polling every
    // 20 ms until the window exists, so use it only for a window that the next call really opens.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, window, step] {
        if (!plat::windowExists(window)) return;
        // The timer is stopped before the step runs, because a step may process events itself and
        // would otherwise be started again from within. deleteLater is used since this code runs
        // inside the timer's own signal, where deleting it at once would destroy the object still
        // in use.
        timer->stop();
        timer->deleteLater();
        step();
    });
    timer->start(20);
}

// The editor started in its installation folder (the shipped data) once per language.
class EditorMeanings : public editortest::EditorTest {
  protected:
    // Builds what the meaning check drives: how to start the editor in a language, how to stop it,
    // and a set of named scenes that bring windows or boxes up. The names in p.open are the first
    // argument of the rows in the test below, so both have to be changed together. p.start holds a
    // pointer to the fixture, so the result must not outlive it.
    meaning::Program program() {
        meaning::Program p;
        p.start = [this](int language) {
            // The language is chosen through the settings file, as for a user, so it has to be
            // written before start() runs. The check on Sprache afterwards makes sure that the
            // editor really took it over.
            editortest::writeFile(GleisbildEinstellungsDatei,
                                  "[Sprache]\r\nSprache = " + std::to_string(language) +
                                      "\r\n[ActIcon]\r\nBDM-ActIcon = 15\r\n");
            // Both language runs share one process, so what the first left in global state is
            // reset here: the shared preferences, the mark for a changed diagram and the list of
            // recent files.
            resetSharedPreferences();
            GleisbildGeaendert = 0;
            LetzteDateienListe.clear();
            // The sample diagram loads at start; its objects give every popup.
            return start() && Sprache == language && BlockTabelle[1].segmentAnzahl > 0;
        };
        // Undoes a run so that the next language starts from closed windows. The clock thread is
        // stopped first, and the window callback is taken away only after the windows are closed.
        // Scenes with modal windows close their own, which is why those windows are not in the
        // list.
        p.stop = [] {
            stopClockThread();
            for (int w : {kBlockListeFenster, kDrmListeFenster, kWeicheListeFenster, kSignalListeFenster,
                          kTasterListeFenster, kLedListeFenster, kAdressListeFenster, kFenster65,
                          kWeichenPalette, kSignalPalette, kStartFenster, kEditorFenster})
                if (plat::windowExists(w)) plat::closeWindow(w);
            plat::setWindowCallback({});
            meaning::settleEvents();
        };
        p.open["popups"] = [] { showEveryPopup(); };
        // Block drawing with nothing open: Esc and a right click leave the tool waiting, so its
        // line says what ends it. The pointer tool ends it afterwards.
        p.open["block tool"] = [] {
            // The test turns the editor's loop by hand. Ten steps after each input let the tool
            // react to the click, to Esc and to the right button one after the other, so that the
            // line read at the end is the one left after all three.
            const auto steps = [] {
                for (int i = 0; i < 10; ++i) editorLoopStep(5);
            };
            wincheck::clickToolBarButton(kEditorToolbar, 16);
            steps();
            QTest::keyClick(plat::windowWidget(kEditorFenster), Qt::Key_Escape);
            steps();
            QTest::mouseClick(plat::gadgetWidget(kZeichenBildGadget), Qt::RightButton, Qt::NoModifier,
                              QPoint(3, 3));
            steps();
        };
        // The import's options and the marked blocks' deletion are modal: read while open, then left.
        p.open["import"] = [] {
            // The window is gone by the time the scene returns, so its texts are stored while it
            // is open; the windowTexts rows of this scene rely on that. Storing has to come before
            // the click that leaves the window.
            whenOpen(kImportFenster, [] {
                meaning::keepWindowTexts(kImportFenster);
                snapshotWindow(kImportFenster, "import");
                QTest::mouseClick(plat::gadgetWidget(366), Qt::LeftButton);
            });
            GleisbildV2OptionenPr();
        };
        p.open["marked blocks"] = [] {
            // The mark is set directly in the list instead of by the mouse. The dialog is then
            // left by closing its window and not by its delete button, as the later scenes still
            // need block 1.
            MarkierteObjektListe = {{1, 1}};
            whenOpen(kBlockLoeschenFenster, [] {
                meaning::keepWindowTexts(kBlockLoeschenFenster);
                snapshotWindow(kBlockLoeschenFenster, "marked_blocks");
                plat::windowWidget(kBlockLoeschenFenster)->close();
            });
            MarkierteBloeckeLoeschenPr();
        };
        // The call returns with the list still open, and the scene leaves it so: title and column
        // headers are read from the live window afterwards. The other list scenes work the same
        // way, and p.stop closes them all.
        p.open["block list"] = [] {
            BlockListeFensterPr(1);
            snapshotWindow(kBlockListeFenster, "block_list");
        };
        p.open["turnout list"] = [] {
            WeicheListeFensterPr(1);
            snapshotWindow(kWeicheListeFenster, "turnout_list");
        };
        p.open["signal list"] = [] {
            SignalListeFensterPr(1);
            snapshotWindow(kSignalListeFenster, "signal_list");
        };
        p.open["push-button list"] = [] {
            TasterListeFensterPr(1);
            snapshotWindow(kTasterListeFenster, "push_button_list");
        };
        p.open["LED list"] = [] {
            LedListeFensterPr(1);
            snapshotWindow(kLedListeFenster, "LED_list");
        };
        p.open["address list"] = [] {
            AdressListeFensterPr();
            snapshotWindow(kAdressListeFenster, "address_list");
        };
        // The 2 picks the turnouts among the kinds whose bus can be changed; the rows for this
        // scene expect the word for turnouts in the title and beside the number.
        p.open["bus change"] = [] {
            BusWechselFensterPr(2);
            snapshotWindow(kFenster65, "bus_change");
        };
        // Opens the dialog itself and so does not depend on the scene before it. The two bus
        // fields get different numbers, 0 and 1, and NummernWaehlerPr then leads to the question
        // whose title and text are checked.
        p.open["bus change question"] = [] {
            BusWechselFensterPr(2);
            plat::setGadgetText(850, "0");
            plat::setGadgetText(851, "1");
            NummernWaehlerPr();
        };
        // The argument is not the number of the list: 1 opens detector list 1 and 0 opens detector
        // list 2, as the expected titles show.
        p.open["detector list 1"] = [] {
            DrmListeFensterPr(1);
            snapshotWindow(kDrmListeFenster, "detector_list");
        };
        p.open["detector list 2"] = [] { DrmListeFensterPr(0); };
        // Opens list 1 again before confirming, because the scene before it showed list 2. The
        // confirmation changes the diagram, which the exit scene has to undo before it can ask its
        // own question.
        p.open["detector list taken"] = [] {
            DrmListeFensterPr(1);
            DrmListeOkPr();
        };
        // Asks about the very address that block 1 holds, so the conflict arises without a second
        // object being set up. Block 1 is known to be in the diagram, since p.start fails without
        // its segments.
        p.open["block address in use"] = [] {
            const BlockDaten& b = BlockTabelle[1];
            AdresseBelegtPruefenPr(uint8_t(b.bus), int16_t(b.adresse), uint8_t(b.bit), 1);
        };
        // Works like the block scene with turnout 1 of the sample diagram. Here the box is a
        // question, as the row with "Use it all the same" expects, and no longer a plain notice
        // that the address is used.
        p.open["turnout address in use"] = [] {
            const WeicheDaten& w = WeicheTabelle[1];
            AdresseBelegtPruefenPr(uint8_t(w.bus), int16_t(w.adresse), uint8_t(w.bit), 0);
        };
        p.open["turnout palette"] = [] {
            WeichenPaletteOeffnenPr();
            snapshotWindow(kWeichenPalette, "turnout_palette");
        };
        p.open["signal palette"] = [] {
            SignalPaletteOeffnenPr();
            snapshotWindow(kSignalPalette, "signal_palette");
        };
        // The block dialog titles its boxes with its own title: number 0 is refused in one.
        p.open["block dialog"] = [] {
            // The picture is taken before the number is changed, so it shows the dialog as it
            // opens. Number 0 in field 655 is refused on OK (668), which leaves the dialog open;
            // the click on 669, 200 ms later, ends it. Without that second click
            // BlockEigenschaftenPr would not return and the test would hang.
            whenOpen(29, [] {
                snapshotWindow(29, "block_dialog");
                plat::setGadgetText(655, "0");
                QTest::mouseClick(plat::gadgetWidget(668), Qt::LeftButton);
                QTimer::singleShot(200, [] { QTest::mouseClick(plat::gadgetWidget(669), Qt::LeftButton); });
            });
            BlockEigenschaftenPr(1);
        };
        // A new signal of a kind with partners: the frame over the two number fields names them.
        p.open["signal dialog"] = [] {
            // The symbol has to be chosen before the dialog opens, because a new signal, number 0,
            // takes its kind from it. The texts are stored first and the dialog is then cancelled
            // with 752, so no signal is added to the diagram.
            GewaehltesSymbol = 51;
            whenOpen(40, [] {
                meaning::keepWindowTexts(40);
                QTest::mouseClick(plat::gadgetWidget(752), Qt::LeftButton);
            });
            SignalEigenschaftenPr(0, 0);
        };
        // Backspace and Delete while a track is open, and a tool chosen then: the boxes say
        // what takes back the open track and what the two keys take back after it.
        p.open["delete while drawing"] = [] {
            // Builds an open track by hand: a finished piece from (10, 10) to (50, 10) and a
            // second entry that starts where the first ends and has no end yet. The list and the
            // flag are both set and both cleared again, so that no later scene finds a track still
            // being drawn.
            GummibandListe = {{10, 10, 50, 10, 1}, {50, 10, 0, 0, 0}};
            GummibandAktiv = 1;
            GummibandTastePr(plat::VkDelete);
            GummibandListe.clear();
            GummibandAktiv = 0;
        };
        p.open["tool while drawing"] = [] {
            GummibandListe = {{10, 10, 50, 10, 1}, {50, 10, 0, 0, 0}};
            GummibandAktiv = 1;
            // Command 18 chooses another tool while the track is still open, which brings up the
            // box instead of the tool. The state is cleared afterwards as in the scene before.
            GleisbildMenueAuswertenPr(18);
            GummibandListe.clear();
            GummibandAktiv = 0;
        };
        p.open["exit with unwatched detector blocks"] = [] {
            // Sets up the one case the question is about: block 1 is watched, but no address on
            // any bus carries the flag of detector list 1. Clearing the whole table avoids having
            // to work out which entry belongs to the block.
            BlockTabelle[1].drmOption = 1;
            for (int bus = 0; bus < kBusCount; ++bus)
                for (int a = 0; a < kDetectorAddresses; ++a) Drm1Tabelle[bus][a][0] = 0;
            rememberSavedDiagram();  // the detector list's OK above changed the diagram
            // With the diagram marked as unchanged, the exit has no reason to ask about saving
            // first, and the question about the detector blocks is the one that appears.
            GleisbildGeaendert = false;
            GleisbildBeendenPr();
        };
        return p;
    }
};

// Every window title, list header, popup title and box title of the editor holds a word its
// meaning requires, in German and in English.
TEST_F(EditorMeanings, WindowTextsMeanWhatTheyAreFor) {
    using namespace meaning;
    // Each row names a scene from program(), the place to look at and the word required there in
    // German and then in English. Header columns count from 0, as the detector list shows. A
    // popup's title entry is usually its number times 1000, so popup 5 has 5000; popup 33 is the
    // exception with 620. A row for a new window needs a scene that opens it.
    checkMeanings(
        program(),
        {
            // Popup titles of the hit test.
            menuItem("popups", 5, 5000, "Block", "Block"),
            menuItem("popups", 7, 7000, "Blockbezeichner", "Block label"),
            menuItem("popups", 8, 8000, "Blockpfeil", "Block arrow"),
            menuItem("popups", 9, 9000, "Weiche", "Turnout"),
            menuItem("popups", 10, 10000, "Bezeichner von Weiche", "Label of Turnout"),
            menuItem("popups", 12, 12000, "Signal", "Signal"),
            menuItem("popups", 13, 13000, "Bezeichner von Signal", "Label of Signal"),
            menuItem("popups", 15, 15000, "Taster", "Push-button"),
            menuItem("popups", 16, 16000, "von Taster", "of Push-button"),
            menuItem("popups", 18, 18000, "LED", "LED"),
            menuItem("popups", 19, 19000, "von LED", "of LED"),
            menuItem("popups", 21, 21000, "Text", "Text"),
            menuItem("popups", 23, 23000, "Grafiksymbol", "Graphic symbol"),
            menuItem("popups", 27, 27000, "Anzeige", "Display"),
            menuItem("popups", 29, 29000, "Bezeichner von Anzeige", "Label of Display"),
            menuItem("popups", 30, 30000, "Drehscheibe", "Turntable"),
            menuItem("popups", 32, 32000, "Drehscheibenbezeichner", "Turntable label"),
            menuItem("popups", 33, 620, "Drehscheibe", "Turntable"),
            menuItem("popups", 34, 34000, "Schranke", "Barrier"),
            // Block drawing waiting for its start point.
            status("block tool", kEditorStatus, kFeldMeldung, "Anfangspunkt anklicken",
                   "click the start point"),
            status("block tool", kEditorStatus, kFeldMeldung, "anderes Werkzeug beendet",
                   "another tool ends"),
            // The import's options and the deletion of marked blocks.
            title("import", kImportFenster, "Import", "import"),
            windowTexts("import", kImportFenster, "Seitenbreite", "Page width"),
            windowTexts("import", kImportFenster, "Seitenhöhe", "Page height"),
            windowTexts("import", kImportFenster, "Bus für Blöcke", "Bus for blocks"),
            windowTexts("import", kImportFenster, "Bus für Taster", "Bus for push buttons"),
            windowTexts("import", kImportFenster, "Abbrechen", "Cancel"),
            title("marked blocks", kBlockLoeschenFenster, "Markierte Blöcke", "marked blocks"),
            windowTexts("marked blocks", kBlockLoeschenFenster, "Mit den Blöcken", "with the blocks"),
            windowTexts("marked blocks", kBlockLoeschenFenster, "Weichen", "Turnouts"),
            windowTexts("marked blocks", kBlockLoeschenFenster, "Taster", "Push buttons"),
            windowTexts("marked blocks", kBlockLoeschenFenster, "immer gelöscht", "always deleted"),
            windowTexts("marked blocks", kBlockLoeschenFenster, "Löschen", "Delete"),
            // The object list windows.
            title("block list", kBlockListeFenster, "Blockliste", "Block list"),
            header("block list", 842, 1, "Nr", "No"),
            header("block list", 842, 2, "Kürzel", "Short"),
            header("block list", 842, 3, "Adresse", "Address"),
            header("block list", 842, 4, "Bit", "Bit"),
            header("block list", 842, 5, "Bus", "Bus"),
            header("block list", 842, 6, "DRM", "DRM"),
            header("block list", 842, 7, "Wert", "Value"),
            header("block list", 842, 8, "Vmax", "Vmax"),
            header("block list", 842, 9, "Name", "Name"),
            title("turnout list", kWeicheListeFenster, "Weichenliste", "Turnout list"),
            header("turnout list", 844, 1, "Nr", "No"),
            header("turnout list", 844, 2, "Name", "Name"),
            header("turnout list", 844, 3, "Bus", "Bus"),
            header("turnout list", 844, 4, "Adresse", "Address"),
            header("turnout list", 844, 5, "Bit", "Bit"),
            header("turnout list", 844, 6, "RM", "Fb"),
            header("turnout list", 844, 7, "Antrieb", "Drive"),
            header("turnout list", 844, 8, "Invers", "Invert"),
            header("turnout list", 844, 9, "Zellen", "Cells"),
            header("turnout list", 844, 10, "Partner", "Partner"),
            header("turnout list", 844, 11, "Block", "Block"),
            title("signal list", kSignalListeFenster, "Signalliste", "Signal list"),
            header("signal list", 845, 1, "Nr", "No"),
            header("signal list", 845, 4, "Adresse", "Address"),
            header("signal list", 845, 6, "Typ", "Kind"),
            header("signal list", 845, 10, "Partner 2", "Partner 2"),
            title("push-button list", kTasterListeFenster, "Tasterliste", "Push-button list"),
            header("push-button list", 846, 6, "Muster 1", "Pattern 1"),
            header("push-button list", 846, 8, "Muster 3", "Pattern 3"),
            header("push-button list", 846, 9, "Haltezeit", "Hold time"),
            header("push-button list", 846, 10, "Gruppe", "Group"),
            title("LED list", kLedListeFenster, "LED-Liste", "LED list"),
            header("LED list", 847, 1, "Nr", "No"),
            header("LED list", 847, 5, "Bit", "Bit"),
            title("address list", kAdressListeFenster, "Adressliste", "Address list"),
            header("address list", 848, 1, "Bus", "Bus"),
            header("address list", 848, 2, "Adresse", "Address"),
            header("address list", 848, 3, "Bit", "Bit"),
            header("address list", 848, 4, "Typ", "Kind"),
            header("address list", 848, 5, "Nr", "No"),
            header("address list", 848, 6, "Name", "Name"),
            gadget("address list", 9660, "Bus", "Bus"),
            gadget("address list", 841, "Alle", "All"),
            // The bus-change dialog and its question.
            title("bus change", kFenster65, "Bus wechseln", "Change bus"),
            title("bus change", kFenster65, "Weichen", "turnouts"),
            gadget("bus change", 9650, "Alter Bus", "Old bus"),
            gadget("bus change", 9651, "Neuer Bus", "New bus"),
            gadget("bus change", 9652, "Weiche", "Turnout"),
            gadget("bus change", 854, "Bus wechseln", "Change bus"),
            box("bus change question", "Bus wechseln", "Change bus"),
            boxText("bus change question", "Weichen", "turnouts"),
            // The detector list.
            title("detector list 1", kDrmListeFenster, "DRM-Liste 1", "Detector list 1"),
            header("detector list 1", 843, 0, "DRM 1", "DRM 1"),
            header("detector list 1", 843, 1, "Adresse", "Address"),
            header("detector list 1", 843, 2, "Bus", "Bus"),
            header("detector list 1", 843, 3, "Blöcke", "Blocks"),
            gadget("detector list 1", 839, "OK", "OK"),
            title("detector list 2", kDrmListeFenster, "DRM-Liste 2", "Detector list 2"),
            header("detector list 2", 843, 0, "DRM 2", "DRM 2"),
            box("detector list taken", "Melderliste", "Detector list"),
            boxText("detector list taken", "übernommen", "taken over"),
            // The address-conflict boxes.
            box("block address in use", "Adresskonflikt", "Address conflict"),
            boxText("block address in use", "Block", "Block"),
            boxText("block address in use", "belegt", "used"),
            box("turnout address in use", "Weiche", "turnout"),
            boxText("turnout address in use", "Weiche", "Turnout"),
            boxText("turnout address in use", "Trotzdem verwenden", "Use it all the same"),
            // The palettes and the block dialog.
            title("turnout palette", kWeichenPalette, "Weichen", "Turnouts"),
            title("signal palette", kSignalPalette, "Signale", "Signals"),
            box("block dialog", "Block", "Block"),
            boxText("block dialog", "Nummer 0", "Number 0"),
            windowTexts("signal dialog", 40, "Partnersignale", "Partner signals"),
            windowTexts("signal dialog", 40, "2. Partner", "2nd partner"),
            // Last: the exit asks about detector blocks and then ends the editor.
            boxText("delete while drawing", "Entf", "Delete"),
            boxText("delete while drawing", "offene Gleis", "open track"),
            boxText("tool while drawing", "offene Gleis", "open track"),
            boxText("tool while drawing", "Entf", "Delete"),
            box("exit with unwatched detector blocks", "DRM-Melder", "Loco-number detectors"),
            boxText("exit with unwatched detector blocks", "DRM-Liste", "detector list"),
        });
}

}  // namespace

RXV_GUI_TEST_MAIN
