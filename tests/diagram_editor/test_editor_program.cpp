// The editor's start-up, its preferences and language, the furniture of its main window, the
// status line and clock, and its end.
#include <QAction>
#include <QRect>
#include <QRegularExpression>
#include <QTimer>
#include <set>

#include "diagram_editor/files.h"
#include "editors/window_title.h"
#include "layout/pages.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "tests/diagram_editor/editor_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/unreadable_file.h"
#include "tests/support/window_check.h"

using editortest::EditorTest;
using editortest::readFile;
using editortest::writeFile;

namespace {

class EditorProgram : public EditorTest {};

bool anyToolDown() {
    for (int t = 15; t <= 26; ++t)
        if (toolDown(t)) return true;
    return false;
}

TEST_F(EditorProgram, StartsWithoutItsPreferenceFileOnTheStartDiagram) {
    ASSERT_TRUE(start());
    EXPECT_TRUE(plat::windowVisible(kEditorFenster));
    EXPECT_TRUE(plat::menuExists(kEditorMenue));
    EXPECT_TRUE(plat::toolBarExists(kEditorToolbar));
    EXPECT_TRUE(plat::statusBarExists(kEditorStatus));
    EXPECT_FALSE(plat::windowExists(kStartFenster));
    // Seven fields: the clock in field 5 and nothing beyond field 6.
    EXPECT_EQ(plat::statusBarText(kEditorStatus, kFeldSeite),
              T(29) + " 1 " + T(30) + " " + std::to_string(SeitenAnzahl));
    // Image 1 is as large as the page layout.
    EXPECT_EQ(plat::imageWidth(kDiagrammBild), SeitenLayoutTabelle[SeitenLayout].breite);
    EXPECT_EQ(plat::imageHeight(kDiagrammBild), SeitenLayoutTabelle[SeitenLayout].hoehe);
    // The start diagram was loaded without a requester, and the caption names it.
    EXPECT_EQ(requesters(plat::RequesterKind::OpenFile), 0);
    EXPECT_EQ(GleisbildDateiName, "Stellwerk\\Bahnhof.bws");
    EXPECT_EQ(GleisbildGeladen, 1);
    EXPECT_EQ(plat::windowTitle(kEditorFenster),
              "   RX-VELON Client  " + T(40) + "          V4.22          Stellwerk\\Bahnhof.bws");
    EXPECT_FALSE(T(40).empty());
    // No tool is pressed: a left click on the drawing area does nothing.
    EXPECT_EQ(EditModus, 0);
    EXPECT_FALSE(anyToolDown());
    clickArea(100, 100);
    EXPECT_EQ(GleisbildGeaendert, 0);
    EXPECT_TRUE(toolDown(55));  // the grid is on
    EXPECT_TRUE(plat::menuItemState(kEditorMenue, 29));
}

TEST_F(EditorProgram, CtrlHeldOrAnEmptyStartFileOpensTheRequester) {
    {
        QWidget probe;
        QTest::keyPress(&probe, Qt::Key_Control, Qt::ControlModifier);
        ASSERT_TRUE(start());
        QTest::keyRelease(&probe, Qt::Key_Control);
    }
    EXPECT_EQ(requesters(plat::RequesterKind::OpenFile), 1);
    TearDown();
    SetUp();
    writeFile("Stellwerk/Bahnhof.bws", "");
    ASSERT_TRUE(start());
    EXPECT_EQ(requesters(plat::RequesterKind::OpenFile), 1);
}

// A start that reads nothing keeps the initial name: the title never names the start diagram,
// and Save never writes the start diagram's file with the empty diagram in memory, nor a file
// of the initial name that the user never saw read.
TEST_F(EditorProgram, AStartThatReadsNothingLeavesTheStartDiagramAlone) {
    enum Way { Cancelled, AutoLoadOff, EmptyFile, SignatureRefused, Unreadable };
    for (Way way : {Cancelled, AutoLoadOff, EmptyFile, SignatureRefused, Unreadable}) {
        SCOPED_TRACE(way);
        TearDown();
        SetUp();
        const std::string bahnhof = readFile("Stellwerk/Bahnhof.bws");
        if (way == EmptyFile) writeFile("Stellwerk/Bahnhof.bws", "");
        if (way == SignatureRefused) writeFile("Stellwerk/Bahnhof.bws", "RXV-GB-V2\r\n" + bahnhof.substr(11));
        if (way == Unreadable) testfiles::makeUnreadable("Stellwerk/Bahnhof.bws");
        if (way == AutoLoadOff) {
            std::string pref = readFile("RX_PREF_Alle_Client_V3.pref");
            pref.replace(pref.find("AutoLoadGP = 1"), 14, "AutoLoadGP = 0");
            writeFile("RX_PREF_Alle_Client_V3.pref", pref);
        }
        writeFile("Stellwerk/Noname.bws", "an earlier diagram");
        // (A file that cannot be read is kept as the link that stands for it.)
        const auto bahnhofNow = [way] {
            return way == Unreadable ? std::filesystem::read_symlink("Stellwerk/Bahnhof.bws").string()
                                     : readFile("Stellwerk/Bahnhof.bws");
        };
        const std::string vorher = bahnhofNow();
        // The requester is cancelled, the signature question answered No.
        answer = [](const plat::RequesterCall& c) {
            return c.kind == plat::RequesterKind::Message ? plat::IdNo : plat::IdCancel;
        };
        if (way == Cancelled) {
            QWidget probe;
            QTest::keyPress(&probe, Qt::Key_Control, Qt::ControlModifier);
            ASSERT_TRUE(start());
            QTest::keyRelease(&probe, Qt::Key_Control);
        } else {
            ASSERT_TRUE(start());
        }
        // The start diagram was only the requester's default.
        for (const plat::RequesterCall& c : calls_)
            if (c.kind == plat::RequesterKind::OpenFile) EXPECT_EQ(c.text, "Stellwerk\\Bahnhof.bws");
        EXPECT_EQ(GleisbildDateiName, "Stellwerk\\Noname.bws");
        loop();
        EXPECT_EQ(plat::windowTitle(kEditorFenster).find("Bahnhof"), std::string::npos);
        // Save with every question answered Yes: the requester asks for the name (and is
        // cancelled), and no file is written.
        answer = [](const plat::RequesterCall& c) {
            return c.kind == plat::RequesterKind::Message ? plat::IdYes : plat::IdCancel;
        };
        calls_.clear();
        GleisbildMenueAuswertenPr(9);
        loop();
        EXPECT_EQ(requesters(plat::RequesterKind::SaveFile), 1);
        EXPECT_EQ(bahnhofNow(), vorher);
        EXPECT_EQ(readFile("Stellwerk/Noname.bws"), "an earlier diagram");
    }
}

TEST_F(EditorProgram, PreferenceFileAsATable) {
    struct Fall {
        const char* file;
        int sprache;
        int modus;
        bool palette;
    };
    const Fall faelle[] = {
        {"[Sprache]\r\nSprache = 0\r\n[ActIcon]\r\nBDM-ActIcon = 16\r\n", 1, 16, false},
        {"[Sprache]\r\nSprache = 2\r\n[ActIcon]\r\nBDM-ActIcon = 17\r\n", 2, 17, true},
        // A hand-edited exit is not carried out: it counts as the select tool.
        {"[Sprache]\r\nSprache = 1\r\n[ActIcon]\r\nBDM-ActIcon = 84\r\n", 1, 15, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.file);
        writeFile("RX_PREF_Brendamor_Client_V3.pref", f.file);
        ASSERT_TRUE(start());
        EXPECT_EQ(Sprache, f.sprache);
        EXPECT_EQ(EditModus, f.modus);
        EXPECT_TRUE(toolDown(f.modus));
        EXPECT_EQ(plat::windowExists(kWeichenPalette), f.palette);
        EXPECT_TRUE(exits_.empty());
        EXPECT_FALSE(editorEnded);
        TearDown();
        SetUp();
    }
}

// A palette's first opening hides nothing of the diagram: beside the main window when the screen
// has room there. A place the user gives it later, over the drawing area too, is where it opens
// again.
TEST_F(EditorProgram, APaletteOpensBesideTheDiagramFirstAndWhereTheUserPutItLater) {
    ASSERT_TRUE(start());
    plat::moveWindow(kEditorFenster, 0, 0);
    plat::resizeWindow(kEditorFenster, plat::screenWidth() / 2, plat::screenHeight() / 2);
    loop();
    for (const auto& [fenster, oeffnen] : {std::pair{kWeichenPalette, &WeichenPaletteOeffnenPr},
                                           std::pair{kSignalPalette, &SignalPaletteOeffnenPr}}) {
        SCOPED_TRACE(fenster);
        ASSERT_TRUE(hasStandardPlaceSize(FensterGeometrieTabelle[fenster]));
        oeffnen();
        ASSERT_TRUE(plat::windowExists(fenster));
        EXPECT_GE(plat::windowX(fenster), plat::windowX(kEditorFenster) + plat::windowWidth(kEditorFenster));
        plat::moveWindow(fenster, 40, 150);
        loop();
        const int x = plat::windowX(fenster), y = plat::windowY(fenster);
        (fenster == kWeichenPalette ? WeichenPaletteSchliessenPr : SignalPaletteSchliessenPr)(0);
        oeffnen();
        ASSERT_TRUE(plat::windowExists(fenster));
        EXPECT_EQ(plat::windowX(fenster), x);
        EXPECT_EQ(plat::windowY(fenster), y);
        plat::closeWindow(fenster);
        loop();
    }
}

// A palette that never had a place of its own opens at the drawing area's top right corner, not
// at the standard place every unused record is given; one left open at the end keeps the place
// the user moved it to.
TEST_F(EditorProgram, APaletteFirstOpensOnTheDrawingAreaAndKeepsItsPlaceOverTheEnd) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(hasStandardPlaceSize(FensterGeometrieTabelle[kWeichenPalette]));
    WeichenPaletteOeffnenPr();
    ASSERT_TRUE(plat::windowExists(kWeichenPalette));
    const int mainLeft = plat::windowX(kEditorFenster);
    EXPECT_GT(plat::windowX(kWeichenPalette), mainLeft + plat::windowWidth(kEditorFenster) / 2);
    EXPECT_GT(plat::windowY(kWeichenPalette), plat::windowY(kEditorFenster));

    plat::moveWindow(kWeichenPalette, 123, 234);
    loop();
    const int x = plat::windowX(kWeichenPalette), y = plat::windowY(kWeichenPalette);
    GleisbildBeendenPr();
    ASSERT_EQ(exits_.size(), 1u);
    const std::string shared = readFile("RX_PREF_Alle_Client_V3.pref");
    const std::string nr = std::to_string(kWeichenPalette);
    EXPECT_NE(shared.find("WPos" + nr + "X = " + std::to_string(x) + "\r\n"), std::string::npos) << x;
    EXPECT_NE(shared.find("WPos" + nr + "Y = " + std::to_string(y) + "\r\n"), std::string::npos) << y;
}

// The list windows, opened from their menu items without a place of their own yet, each open on a
// spot of its own below the bars, none on another's; one the user moved and closed opens where he
// left it.
TEST_F(EditorProgram, EachListWindowOpensOnItsOwnPlace) {
    ASSERT_TRUE(start());
    const std::pair<int, int> listen[] = {{48, kBlockListeFenster},  {49, kWeicheListeFenster},
                                          {50, kSignalListeFenster}, {51, kTasterListeFenster},
                                          {52, kLedListeFenster},    {47, kAdressListeFenster},
                                          {468, kDrmListeFenster}};
    const auto menu = [this](int item) {
        QAction* a = plat::menuItemAction(kEditorMenue, item);
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
        loop();
    };
    std::set<std::pair<int, int>> orte;
    for (const auto& [item, fenster] : listen) {
        SCOPED_TRACE(fenster);
        ASSERT_TRUE(hasStandardPlaceSize(FensterGeometrieTabelle[fenster]));
        menu(item);
        ASSERT_TRUE(plat::windowExists(fenster));
        EXPECT_TRUE(orte.insert({plat::windowX(fenster), plat::windowY(fenster)}).second);
        EXPECT_GE(plat::windowY(fenster), editorBarsBottom());
    }
    plat::moveWindow(kWeicheListeFenster, 140, 260);
    loop();
    const int x = plat::windowX(kWeicheListeFenster), y = plat::windowY(kWeicheListeFenster);
    plat::windowWidget(kWeicheListeFenster)->close();
    loop();
    ASSERT_FALSE(plat::windowExists(kWeicheListeFenster));
    menu(49);
    EXPECT_EQ(plat::windowX(kWeicheListeFenster), x);
    EXPECT_EQ(plat::windowY(kWeicheListeFenster), y);
    for (const auto& l : listen) plat::closeWindow(l.second);
    loop();
}

// A palette's title stays whole in a window manager's title bar, which sets its own icon,
// buttons and margins beside the caption (under openbox a bar 133 pixels wide leaves 29 for
// the caption), in both languages.
TEST_F(EditorProgram, APalettesTitleIsNotCutInTheTitleBar) {
    ASSERT_TRUE(start());
    for (int sprache : {1, 2}) {
        GleisbildSpracheWechselnPr(static_cast<int8_t>(sprache));
        loop();
        for (const auto& [fenster, oeffnen] : {std::pair{kWeichenPalette, &WeichenPaletteOeffnenPr},
                                               std::pair{kSignalPalette, &SignalPaletteOeffnenPr}}) {
            SCOPED_TRACE(fenster);
            oeffnen();
            ASSERT_TRUE(plat::windowExists(fenster));
            EXPECT_TRUE(wincheck::titleFitsTitleBar(fenster)) << plat::windowTitle(fenster);
            plat::closeWindow(fenster);
            loop();
        }
    }
}

// The bus change window's title, which names the kind of object, stays whole in the title bar
// too, in both languages and after a switch with the window open; its gadgets stay inside.
TEST_F(EditorProgram, TheBusChangeTitleIsNotCutInTheTitleBar) {
    ASSERT_TRUE(start());
    const auto fits = [] {
        EXPECT_TRUE(wincheck::titleFitsTitleBar(kFenster65)) << plat::windowTitle(kFenster65);
        for (int g = 9650; g <= 9653; ++g) {
            const QRect r = plat::gadgetWidget(g)->geometry();
            EXPECT_TRUE(r.left() >= 0 && r.right() < plat::windowWidth(kFenster65)) << g;
        }
    };
    for (int art : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(art);
        GleisbildMenueAuswertenPr(29);  // German
        BusWechselFensterPr(art);
        ASSERT_TRUE(plat::windowExists(kFenster65));
        fits();
        GleisbildMenueAuswertenPr(30);  // English, with the window open
        fits();
        plat::closeWindow(kFenster65);
        BusWechselFensterPr(art);
        fits();
        plat::closeWindow(kFenster65);
        loop();
    }
    GleisbildSpracheWechselnPr(1);
}

// The marked blocks' deletion window names its command in the title bar whole, in both
// languages, with its check boxes and button inside.
TEST_F(EditorProgram, TheMarkedBlocksDeletionTitleIsNotCutInTheTitleBar) {
    ASSERT_TRUE(start());
    for (int menu : {29, 30}) {  // German, English
        SCOPED_TRACE(menu);
        GleisbildMenueAuswertenPr(menu);
        MarkierteObjektListe = {{1, 1}};
        bool gesehen = false;
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, &gesehen] {
            if (!plat::windowExists(kBlockLoeschenFenster)) return;
            timer->stop();
            timer->deleteLater();
            gesehen = true;
            EXPECT_TRUE(wincheck::titleFitsTitleBar(kBlockLoeschenFenster))
                << plat::windowTitle(kBlockLoeschenFenster);
            for (int g = 870; g <= 875; ++g) {
                const QRect r = plat::gadgetWidget(g)->geometry();
                EXPECT_TRUE(r.left() >= 0 && r.right() < plat::windowWidth(kBlockLoeschenFenster)) << g;
            }
            plat::windowWidget(kBlockLoeschenFenster)->close();
        });
        timer->start(20);
        MarkierteBloeckeLoeschenPr();
        EXPECT_TRUE(gesehen);
    }
    GleisbildSpracheWechselnPr(1);
}

// Lists open across a switch to English and back are as wide, column by column, as lists
// opened in English: a German title's width does not stay behind, so a list that fits its
// window in either language does not gain a scroll bar by a switch.
TEST_F(EditorProgram, ListsOpenAcrossASwitchAreAsWideAsListsOpenedInTheLanguage) {
    ASSERT_TRUE(start());
    // Menu item, list gadget: the address, block, turnout, signal, push-button, LED and detector lists.
    const std::pair<int, int> lists[] = {{47, 848}, {48, 842}, {49, 844}, {50, 845},
                                         {51, 846}, {52, 847}, {468, 843}};
    const auto widths = [&lists] {
        std::vector<std::vector<int>> all;
        for (const auto& [item, gadget] : lists) {
            std::vector<int> w;
            if (auto* t = qobject_cast<QTreeWidget*>(plat::gadgetWidget(gadget)))
                for (int c = 0; c < t->columnCount(); ++c) w.push_back(t->columnWidth(c));
            all.push_back(w);
        }
        return all;
    };
    GleisbildMenueAuswertenPr(30);  // English
    for (const auto& [item, gadget] : lists) GleisbildMenueAuswertenPr(item);
    loop();
    const std::vector<std::vector<int>> english = widths();
    ASSERT_FALSE(english.front().empty());
    GleisbildMenueAuswertenPr(29);  // German, with the lists open
    loop();
    GleisbildMenueAuswertenPr(30);  // and back
    loop();
    EXPECT_EQ(widths(), english);
    GleisbildSpracheWechselnPr(1);
}

TEST_F(EditorProgram, RecentFilesShowEightNumberedItemsAndSkipBlanks) {
    std::string file = "[Dateien]\r\n";
    for (int k = 1; k <= 10; ++k)
        file += std::to_string(k) + " = " + (k == 2 ? "   " : "D" + std::to_string(k)) + "\r\n";
    file += "0 = Null\r\n";
    writeFile("RX_PREF_Brendamor_Client_V3.pref", file);
    ASSERT_TRUE(start());
    // The nine names of the file, and in front the start diagram the start-up opened.
    ASSERT_EQ(LetzteDateienListe.size(), 10u);
    EXPECT_EQ(LetzteDateienListe.front(), "Stellwerk\\Bahnhof.bws");
    EXPECT_EQ(plat::menuItemText(kEditorMenue, 855), "1   Stellwerk\\Bahnhof.bws");
    EXPECT_EQ(plat::menuItemText(kEditorMenue, 856), "2   D1");
    EXPECT_EQ(plat::menuItemText(kEditorMenue, 857), "3   D3");
    EXPECT_EQ(plat::menuItemText(kEditorMenue, 862), "8   D8");
    EXPECT_EQ(plat::menuItemAction(kEditorMenue, 863), nullptr);
    // A separator line stands between the exit item and the first recent file.
    QAction* exit = plat::menuItemAction(kEditorMenue, 84);
    ASSERT_NE(exit, nullptr);
    QMenu* title = nullptr;
    for (QObject* o : exit->associatedObjects())
        if ((title = qobject_cast<QMenu*>(o))) break;
    ASSERT_NE(title, nullptr);
    const QList<QAction*> items = title->actions();
    const qsizetype at = items.indexOf(exit);
    ASSERT_LT(at + 2, items.size());
    EXPECT_TRUE(items[at + 1]->isSeparator());
    EXPECT_EQ(items[at + 2], plat::menuItemAction(kEditorMenue, 855));
}

TEST_F(EditorProgram, EndInToolTwentyFiveWritesTheGroupWithoutKeyAndTheNextStartSelects) {
    ASSERT_TRUE(start());
    // With all four turntables in use tool 25 places none and stays the active tool.
    for (int n = 1; n <= 4; ++n) DrehscheibeTabelle[n].mitteX = 100 * n;
    clickTool(25);
    EXPECT_TRUE(toolDown(25));
    GleisbildBeendenPr();
    ASSERT_EQ(exits_.size(), 1u);
    const std::string prefs = readFile("RX_PREF_Brendamor_Client_V3.pref");
    EXPECT_NE(prefs.find("[ActIcon]"), std::string::npos);
    EXPECT_EQ(prefs.find("BDM-ActIcon"), std::string::npos);
    EXPECT_EQ(startedPrograms().size(), 1u);
    TearDown();
    SetUp();
    writeFile("RX_PREF_Brendamor_Client_V3.pref", prefs);
    ASSERT_TRUE(start());
    EXPECT_EQ(EditModus, 15);
    EXPECT_TRUE(toolDown(15));
}

// The page field and the status line's message are shown again in the new language.
TEST_F(EditorProgram, TheLanguageSwitchReachesTheStatusBarsPageAndMessageFields) {
    ASSERT_TRUE(start());
    StatusMeldungPr(T(31));
    const std::string german = plat::statusBarText(kEditorStatus, kFeldSeite);
    const std::string germanMessage = T(31);
    GleisbildMenueAuswertenPr(30);  // English
    ASSERT_EQ(Sprache, 2);
    const std::string english = plat::statusBarText(kEditorStatus, kFeldSeite);
    EXPECT_NE(english, german);
    EXPECT_EQ(english, T(29) + " 1 " + T(30) + " " + std::to_string(SeitenAnzahl));
    EXPECT_NE(T(31), germanMessage);
    EXPECT_EQ(plat::statusBarText(kEditorStatus, kFeldMeldung), T(31));
    GleisbildSpracheWechselnPr(1);
}

TEST_F(EditorProgram, LanguageFileRulesAndSwitch) {
    writeFile("Brendamor_V4.Lang_DE",
              "12,  kurz  \r\n812,  lang  \r\nohne Komma\r\n0,null\r\n1500,weit\r\n40,Editor\r\n");
    editorEntryTables();
    ASSERT_TRUE(GleisbildSpracheLesenPr());
    EXPECT_EQ(T(12), "kurz");
    EXPECT_EQ(T(812), "  lang  ");
    EXPECT_EQ(T(1500), "");
    // A missing line keeps the text it had.
    writeFile("Brendamor_V4.Lang_DE", "13,neu\r\n");
    ASSERT_TRUE(GleisbildSpracheLesenPr());
    EXPECT_EQ(T(12), "kurz");

    std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/Brendamor_V4.Lang_DE",
                               "Brendamor_V4.Lang_DE", std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(start());
    // The message shown and the one a command restores come back in the new language.
    StatusMeldungPr(T(112));
    StatusMeldungPr(T(101));
    GleisbildMenueAuswertenPr(30);
    editorViewsFollow();
    EXPECT_EQ(Sprache, 2);
    EXPECT_EQ(plat::statusBarText(kEditorStatus, kFeldMeldung), T(101));
    StatusMeldungPr(VorigeMeldung);
    EXPECT_EQ(plat::statusBarText(kEditorStatus, kFeldMeldung), T(112));
    EXPECT_EQ(plat::menuItemText(kEditorMenue, 3), "Open");
    EXPECT_NE(plat::windowTitle(kEditorFenster).find("Brendamor track-diagram editor"), std::string::npos);
    EXPECT_TRUE(plat::menuItemState(kEditorMenue, 30));
    EXPECT_FALSE(plat::menuItemState(kEditorMenue, 29));

    // A language without its file is not offered, and choosing it changes nothing: the editor
    // goes on with its unsaved work.
    std::filesystem::remove("Brendamor_V4.Lang_FR");
    EXPECT_FALSE(plat::menuItemAction(kEditorMenue, 32)->isEnabled());
    GleisbildMenueAuswertenPr(32);
    EXPECT_EQ(messagesContaining("Language file not found"), 0);
    EXPECT_TRUE(exits_.empty());
    EXPECT_EQ(Sprache, 2);

    // The reader ends the editor at once when its file is missing, without writing preferences,
    // as at start.
    std::filesystem::remove("Brendamor_V4.Lang_DE");
    Sprache = 1;
    EXPECT_FALSE(GleisbildSpracheLesenPr());
    EXPECT_EQ(messagesContaining("Language file not found: Brendamor_V4.Lang_DE"), 1);
    EXPECT_EQ(exits_.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists("RX_PREF_Brendamor_Client_V3.pref"));
    settle(200);
    EXPECT_FALSE(std::filesystem::exists("started.log"));
}

TEST_F(EditorProgram, StatusTextSwapsBackAndTheClockShowsTheTime) {
    ASSERT_TRUE(start());
    StatusMeldungPr("eins");
    StatusMeldungPr("zwei");
    StatusMeldungPr(VorigeMeldung);
    EXPECT_EQ(AktuelleMeldung, "eins");
    StatusMeldungPr(VorigeMeldung);
    EXPECT_EQ(AktuelleMeldung, "zwei");
    settle(50);
    EXPECT_EQ(plat::statusBarText(kEditorStatus, kFeldMeldung), "zwei");
    QElapsedTimer t;
    t.start();
    while (plat::statusBarText(kEditorStatus, kFeldUhr).empty() && t.elapsed() < 3000) settle(20);
    EXPECT_TRUE(QRegularExpression("^ \\d\\d:\\d\\d:\\d\\d$")
                    .match(QString::fromStdString(plat::statusBarText(kEditorStatus, kFeldUhr)))
                    .hasMatch())
        << plat::statusBarText(kEditorStatus, kFeldUhr);
    stopClockThread();
    EXPECT_FALSE(clockThreadRunning());
}

TEST_F(EditorProgram, EndAsksOnlyAboutChangesAndUnwatchedDetectors) {
    ASSERT_TRUE(start());
    for (auto& b : BlockTabelle) b.drmOption = 0;
    rememberSavedDiagram();  // the diagram as read
    // Changed: No keeps the editor running.
    GleisbildGeaendert = 1;
    answer = [](const plat::RequesterCall&) { return plat::IdNo; };
    GleisbildBeendenPr();
    EXPECT_TRUE(exits_.empty());
    EXPECT_EQ(messagesContaining(T(18)), 1);

    // Opening or importing another diagram asks about dropping the changes, not about ending.
    calls_.clear();
    EXPECT_FALSE(changesMayBeDropped());
    EXPECT_EQ(messagesContaining(T(1011)), 1);
    EXPECT_EQ(messagesContaining(T(18)), 0);

    // A change the main loop has not compared yet (a tool's loop ends straight into the end) is
    // asked about all the same.
    GleisbildGeaendert = 0;
    calls_.clear();
    WeicheTabelle[1].name += "x";
    GleisbildBeendenPr();
    EXPECT_TRUE(exits_.empty());
    EXPECT_EQ(messagesContaining(T(18)), 1);
    rememberSavedDiagram();

    // Two blocks with the detector option and no flag: only the lower one is asked about;
    // Yes posts the message that opens the detector list and the editor runs on.
    GleisbildGeaendert = 0;
    calls_.clear();
    int gefunden = 0;
    for (int b = 1; b < static_cast<int>(BlockTabelle.size()) && gefunden < 2; ++b) {
        if (BlockTabelle[b].segmentAnzahl == 0) continue;
        BlockTabelle[b].drmOption = 1;
        Drm1Tabelle[BlockTabelle[b].bus][static_cast<uint8_t>(BlockTabelle[b].adresse)][0] = 0;
        ++gefunden;
    }
    ASSERT_EQ(gefunden, 2);
    rememberSavedDiagram();
    answer = [](const plat::RequesterCall&) { return plat::IdYes; };
    GleisbildBeendenPr();
    EXPECT_TRUE(exits_.empty());
    EXPECT_EQ(messagesContaining(drmHinweis()), 1);
    plat::Event e;
    EXPECT_TRUE(guitest::waitFor(
        [](const plat::Event& ev) {
            return ev.kind == plat::EventMessage && ev.type == plat::WmFensterMeldung && ev.lParam == 29;
        },
        &e));
    EXPECT_EQ(e.lParam, 29);

    // No: no further block is asked about; the end writes both preference files and starts
    // the launcher.
    calls_.clear();
    answer = [](const plat::RequesterCall&) { return plat::IdNo; };
    std::filesystem::remove("RX_PREF_Alle_Client_V3.pref");
    GleisbildBeendenPr();
    EXPECT_EQ(messagesContaining(drmHinweis()), 1);
    ASSERT_EQ(exits_.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists("RX_PREF_Alle_Client_V3.pref"));
    EXPECT_TRUE(std::filesystem::exists("RX_PREF_Brendamor_Client_V3.pref"));
    EXPECT_FALSE(clockThreadRunning());
    const auto started = startedPrograms();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], "Fenwarly.exe|");
}

TEST_F(EditorProgram, UnchangedDiagramWithoutDetectorBlocksEndsWithoutQuestion) {
    ASSERT_TRUE(start());
    for (auto& b : BlockTabelle) b.drmOption = 0;
    rememberSavedDiagram();  // the diagram as read
    calls_.clear();
    GleisbildBeendenPr();
    EXPECT_EQ(requesters(plat::RequesterKind::Message), 0);
    EXPECT_EQ(exits_.size(), 1u);
}

TEST_F(EditorProgram, TitleWithEmptyProgramName) {
    editorEntryTables();
    brendamor::KurzTextTabelle[40].clear();
    EXPECT_EQ(FensterTitelPr(), "RX-VELON Client            V4.22");
    EXPECT_EQ(FensterTitelMitBlankPr("X"), " RX-VELON Client  X          V4.22");
}

TEST_F(EditorProgram, MissingIconsGiveNoMessage) {
    std::filesystem::remove_all("Common");
    ASSERT_TRUE(start());
    EXPECT_EQ(IconDrucker, 0);
    EXPECT_EQ(requesters(plat::RequesterKind::Message), 0);
    TearDown();
    SetUp();
    ASSERT_TRUE(start());
    EXPECT_GT(IconDrucker, 0);
    EXPECT_GT(IconDiskette, 0);
}

// A language chosen in the menu whose file is there but cannot be read: the error is shown and
// the editor runs on in the language it had, with its texts; that language is stored at the end.
TEST_F(EditorProgram, AnUnreadableLanguageFileChosenInTheMenuKeepsTheEditorRunning) {
    ASSERT_TRUE(start());
    ASSERT_EQ(Sprache, 1);
    const std::string offnen = plat::menuItemText(kEditorMenue, 3);
    const std::string titel = plat::windowTitle(kEditorFenster);
    testfiles::makeUnreadable(SprachDateiTabelle[2][0]);
    QAction* english = plat::menuItemAction(kEditorMenue, 30);
    ASSERT_NE(english, nullptr);
    ASSERT_TRUE(english->isEnabled());
    english->trigger();
    loop();
    EXPECT_EQ(messagesContaining("Language file not found: " + SprachDateiTabelle[2][0]), 1);
    EXPECT_TRUE(exits_.empty());
    EXPECT_FALSE(editorEnded.load());
    EXPECT_EQ(Sprache, 1);
    EXPECT_EQ(plat::menuItemText(kEditorMenue, 3), offnen);
    EXPECT_EQ(plat::windowTitle(kEditorFenster), titel);
    EXPECT_TRUE(plat::menuItemState(kEditorMenue, 29));
    EXPECT_FALSE(plat::menuItemState(kEditorMenue, 30));
    GleisbildBeendenPr();
    ASSERT_EQ(exits_.size(), 1u);
    EXPECT_NE(readFile("RX_PREF_Brendamor_Client_V3.pref").find("Sprache = 1\r\n"), std::string::npos);
}

}  // namespace

RXV_GUI_TEST_MAIN
