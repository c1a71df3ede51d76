// Every window of the track-diagram editor as a user sees it, in German and English, with the
// sample layout open; Esc in the settings window closes it without taking its values.
#include <QImage>
#include <QRect>
#include <QTest>
#include <fstream>
#include <functional>
#include <iostream>
#include <utility>

#include "common/desk_preferences.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "tests/diagram_editor/editor_test_install.h"
#include "tests/diagram_editor/editor_windows.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/window_check.h"

using editortest::EditorTest;

namespace {

void showTabOf(int gadget);

class EditorWindows : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        plat::setScreenSizeForTests(wincheck::kScreenWidth, wincheck::kScreenHeight);
    }
    void TearDown() override {
        plat::setScreenSizeForTests(0, 0);
        EditorTest::TearDown();
    }

    wincheck::Program program() {
        wincheck::Program p;
        p.name = "diagram_editor";
        p.buttonsInWindowFont = true;
        p.mainWindow = kEditorFenster;
        p.strict = true;
        p.runUntil =
            wincheck::loopUntil([](int ms) { editorLoopStep(ms); }, [] { return editorEnded.load(); });
        p.realRequesters = wincheck::realOr([this] {
            plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
                calls_.push_back(c);
                plat::RequesterAnswer a;
                a.code = answer(c);
                // The import of an old layout asks for its file first.
                if (c.kind == plat::RequesterKind::OpenFile && c.pattern.find("*.BWS") != std::string::npos &&
                    c.text.find("Stellwerk") != std::string::npos) {
                    a.code = plat::IdOk;
                    a.text = c.text + "ALT.BWS";
                }
                return a;
            });
        });
        return p;
    }

    void startIn(int language) {
        std::ofstream("RX_PREF_Brendamor_Client_V3.pref", std::ios::binary)
            << "[Sprache]\r\nSprache = " << language << "\r\n";
        ASSERT_TRUE(start());
        ASSERT_EQ(Sprache, language);
        ASSERT_FALSE(SignalZellenListe.empty());  // the sample layout is open
    }

    // The settings window opened and its default buttons of the background and free blocks
    // pressed: their colours change at once, for the previews.
    void previewDefaultColours() {
        wincheck::chooseMenuItem(kEditorMenue, 27);
        loop();
        ASSERT_TRUE(plat::windowExists(kSettingsWindow));
        showTabOf(127);
        wincheck::clickGadget(127);
        wincheck::clickGadget(128);
        loop();
    }

    void checkEveryWindow(int language, const std::string& code) {
        startIn(language);
        const wincheck::Program p = program();
        p.realRequesters(false);  // the rows' requesters are answered as the rows need from the start
        const wincheck::Report report = wincheck::checkAllWindows(p, editorwindows::rows(), code);
        EXPECT_TRUE(report.problems.empty()) << report.text();
        if (!report.notes.empty()) std::cout << report.text() << "\n";
    }
};

TEST_F(EditorWindows, EveryWindowInGerman) {
    checkEveryWindow(1, "de");
}

TEST_F(EditorWindows, EveryWindowInEnglish) {
    checkEveryWindow(2, "en");
}

// A language switch from the menu: the main window and every window left open beside it (a
// palette, the object lists, the detector list, the bus change) show what a fresh start in the
// new language shows once the same windows are opened.
TEST_F(EditorWindows, AfterALanguageSwitchEveryOpenWindowShowsWhatAFreshStartInThatLanguageShows) {
    using editorwindows::menu;
    using editorwindows::tool;
    struct Scene {
        const char* name;
        std::vector<std::function<void()>> open;
        std::vector<int> windows;
    };
    const std::vector<Scene> scenes = {
        {"turnout palette and lists",
         {tool(17), menu(47), menu(48), menu(49), menu(50)},
         {kEditorFenster, kWeichenPalette, kAdressListeFenster, kBlockListeFenster, kWeicheListeFenster,
          kSignalListeFenster}},
        {"signal palette, detector list and bus change",
         {tool(18), menu(51), menu(52), menu(468), menu(470)},
         {kEditorFenster, kSignalPalette, kTasterListeFenster, kLedListeFenster, kDrmListeFenster,
          kFenster65}},
        {"settings", {menu(27)}, {kEditorFenster, kEinstellungenFenster}},
    };
    const auto texts = [](const Scene& scene) {
        std::vector<std::vector<std::string>> all;
        for (int w : scene.windows) all.push_back(wincheck::shownTexts(w));
        return all;
    };
    const auto openAll = [this](const Scene& scene) {
        for (const auto& step : scene.open) {
            step();
            loop();
        }
        for (int w : scene.windows) ASSERT_TRUE(plat::windowExists(w)) << w;
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        startIn(1);
        openAll(scene);
        const auto german = texts(scene);
        wincheck::chooseMenuItem(kEditorMenue, 30);  // English
        loop();
        ASSERT_EQ(Sprache, 2);
        const auto switched = texts(scene);
        TearDown();
        SetUp();
        startIn(2);
        openAll(scene);
        const auto fresh = texts(scene);
        for (size_t i = 0; i < scene.windows.size(); ++i) {
            SCOPED_TRACE(scene.windows[i]);
            EXPECT_NE(german[i], fresh[i]);
            const std::vector<std::string> differences = wincheck::textDifferences(switched[i], fresh[i]);
            std::string listed;
            for (const std::string& d : differences) listed += "\n" + d;
            EXPECT_TRUE(differences.empty()) << listed;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(EditorWindows, EscClosesTheSettingsWindowWithoutTakingItsValues) {
    startIn(1);
    wincheck::chooseMenuItem(kEditorMenue, 27);
    loop();
    ASSERT_TRUE(plat::windowExists(kSettingsWindow));
    wincheck::pressKey(kSettingsWindow, Qt::Key_Escape);
    loop();
    EXPECT_FALSE(plat::windowExists(kSettingsWindow));
    EXPECT_TRUE(exits_.empty());
}

// The editor ended with a width typed in the settings window and not taken over asks about it
// first: Cancel keeps the editor running with the input, Yes takes it over and writes it.
TEST_F(EditorWindows, EndingAsksAboutSettingsNotTakenOver) {
    startIn(1);
    int asked = 0, reply = plat::IdCancel;
    answer = [&](const plat::RequesterCall& c) {
        if (c.kind != plat::RequesterKind::Message) return int(plat::IdCancel);
        if (c.text != SetupTextTabelle[232]) return int(plat::IdOk);
        ++asked;
        return reply;
    };
    wincheck::chooseMenuItem(kEditorMenue, 27);
    loop();
    ASSERT_TRUE(plat::windowExists(kSettingsWindow));
    ASSERT_FALSE(SetupTextTabelle[232].empty());
    ASSERT_NE(BlockDicke, 12);
    showTabOf(145);
    QLineEdit* edit = plat::gadgetWidget(145)->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "12");
    loop();
    wincheck::chooseMenuItem(kEditorMenue, 84);
    loop();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(exits_.empty());
    ASSERT_TRUE(plat::windowExists(kSettingsWindow));
    EXPECT_EQ(plat::gadgetText(145), "12");
    reply = plat::IdYes;
    wincheck::chooseMenuItem(kEditorMenue, 84);
    loop();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(exits_.size(), 1u);
    BlockDicke = 0;
    AlleEinstellungenLesenPr();
    EXPECT_EQ(BlockDicke, 12);
}

// The tab of the settings window that holds `gadget`, chosen as a user chooses it.
void showTabOf(int gadget) {
    auto* tabs = qobject_cast<QTabWidget*>(plat::gadgetWidget(wincheck::kSettingsPanel));
    QWidget* w = plat::gadgetWidget(gadget);
    ASSERT_TRUE(tabs && w);
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(w)) wincheck::chooseTab(wincheck::kSettingsPanel, i);
    ASSERT_TRUE(w->isVisible());
}

// A colour changed with its default button and then left without confirming (cancel, Esc, close
// box, the menu item again) is given back, also where the diagram was drawn in it meanwhile; a
// later confirm writes the colours the window found.
TEST_F(EditorWindows, LeavingTheSettingsWithoutConfirmingGivesBackTheColoursItsButtonsChanged) {
    startIn(1);
    // Colours of the user's own, which the default buttons of the background and free blocks change.
    constexpr plat::Colour kOwnBackground = 0x304050;
    FarbTabelle[ColBackground] = static_cast<int32_t>(kOwnBackground);
    FarbTabelle[ColBlockFree] = 0x102030;
    const auto before = FarbTabelle;
    const auto ownBackgroundShown = [] {
        // The picture is large: its top left corner, where the sample layout lies, is enough.
        const QImage img = plat::imageCopyRect(kDiagrammBild, QRect(0, 0, 1000, 700));
        const QRgb own = plat::toQRgb(kOwnBackground);
        int64_t n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == own ? 1 : 0;
        return n > int64_t(img.width()) * img.height() / 2;
    };
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"cancel", [] { wincheck::clickGadget(119); }},
        {"Esc", [] { wincheck::pressKey(kSettingsWindow, Qt::Key_Escape); }},
        {"close box", [] { wincheck::closeBox(kSettingsWindow); }},
        {"menu item", [] { wincheck::chooseMenuItem(kEditorMenue, 27); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        previewDefaultColours();
        ASSERT_NE(FarbTabelle, before);
        // The diagram drawn while the window is open takes the colours of the previews.
        BildNeuZeichnenPr();
        ASSERT_FALSE(ownBackgroundShown());
        leave();
        loop();
        ASSERT_FALSE(plat::windowExists(kSettingsWindow));
        EXPECT_EQ(FarbTabelle, before);
        EXPECT_TRUE(ownBackgroundShown());
    }
    wincheck::chooseMenuItem(kEditorMenue, 27);
    loop();
    wincheck::clickGadget(118);
    loop();
    EXPECT_EQ(FarbTabelle, before);
    FarbTabelle = {};
    AlleEinstellungenLesenPr();
    EXPECT_EQ(FarbTabelle, before);
    EXPECT_TRUE(exits_.empty());
}

// Colours previewed by the settings window's buttons are written only by a confirm that takes
// the window's values: a confirm refused for a start page the layout does not have, or while the
// shift waits, writes nothing and leaves the window open with its preview; leaving the window,
// or the editor with the window still open, gives the colours back, in memory and in the file.
TEST_F(EditorWindows, PreviewedColoursAreWrittenOnlyByAConfirmThatTakesTheWindowsValues) {
    startIn(1);
    FarbTabelle[ColBackground] = 0x304050;
    FarbTabelle[ColBlockFree] = 0x102030;
    const auto before = FarbTabelle;
    AlleEinstellungenSchreibenPr();
    const std::string file = editortest::readFile(EinstellungenDatei);
    QWidget* haupt = plat::windowWidget(kEditorFenster);
    ASSERT_NE(haupt, nullptr);
    const std::pair<const char*, std::function<void()>> refusals[] = {
        {"start page the layout lacks",
         [this] {
             showTabOf(194);
             const std::string seite = plat::gadgetText(194);
             plat::setGadgetText(194, "0");
             wincheck::clickGadget(118);
             loop();
             plat::setGadgetText(194, seite);
         }},
        {"the shift waits",
         [this, haupt] {
             script(
                 {[] { wincheck::clickGadget(118); }, [haupt] { QTest::keyClick(haupt, Qt::Key_Escape); }});
             GleisbildVerschiebenPr();
             loop();
         }},
    };
    for (const auto& [name, refuse] : refusals) {
        SCOPED_TRACE(name);
        editortest::writeFile(EinstellungenDatei, file);
        previewDefaultColours();
        const auto previewed = FarbTabelle;
        ASSERT_NE(previewed, before);
        refuse();
        EXPECT_TRUE(plat::windowExists(kSettingsWindow));
        EXPECT_EQ(FarbTabelle, previewed);
        EXPECT_TRUE(editortest::readFile(EinstellungenDatei) == file);
        wincheck::closeBox(kSettingsWindow);
        loop();
        EXPECT_EQ(FarbTabelle, before);
        EXPECT_TRUE(editortest::readFile(EinstellungenDatei) == file);
    }
    // The editor left with the preview still shown.
    editortest::writeFile(EinstellungenDatei, file);
    previewDefaultColours();
    ASSERT_NE(FarbTabelle, before);
    wincheck::chooseMenuItem(kEditorMenue, 84);
    loop();
    ASSERT_EQ(exits_.size(), 1u);
    FarbTabelle = {};
    AlleEinstellungenLesenPr();
    EXPECT_EQ(FarbTabelle, before);
}

// The desk keeps its saved-state switches and automatic-run values in a file of its own, which
// the editor never writes: the editor's settings window shows them as that file holds them,
// greyed, so a user cannot change what would not be kept; Apply leaves the file alone.
TEST_F(EditorWindows, TheSettingsWindowShowsTheDesksOwnValuesAndApplyKeepsThem) {
    const std::string deskFile = "RX_PREF_Zozuririd_Client_V3.pref";
    const std::string before = editortest::readFile(deskFile);
    ASSERT_NE(before.find("BlockSpeed = 90"), std::string::npos);
    ASSERT_NE(before.find("[Ende]\r\nBlock = 1"), std::string::npos);
    startIn(2);
    wincheck::chooseMenuItem(kEditorMenue, 27);
    loop();
    ASSERT_TRUE(plat::windowExists(kSettingsWindow));
    EXPECT_EQ(plat::gadgetText(424), "90");  // automatic run: block speed
    EXPECT_EQ(plat::gadgetText(425), "26");  // automatic run: block speed step
    EXPECT_EQ(plat::gadgetState(231), 1);    // saved state: blocks
    EXPECT_EQ(Sprache, 2);                   // the editor's own language stays
    for (int desks : {231, 239, 414, 424, 427}) {
        SCOPED_TRACE(desks);
        showTabOf(desks);
        const std::string text = plat::gadgetText(desks);
        const int state = plat::gadgetState(desks);
        EXPECT_FALSE(plat::gadgetWidget(desks)->isEnabled());
        wincheck::clickGadget(desks);
        QTest::keyClicks(plat::gadgetWidget(desks), "7");
        loop();
        EXPECT_EQ(plat::gadgetState(desks), state);
        EXPECT_EQ(plat::gadgetText(desks), text);
    }
    // The shared settings beside them stay open to change (automatic end, block arrows).
    for (int shared : {886, 143}) EXPECT_TRUE(plat::gadgetWidget(shared)->isEnabled()) << shared;
    wincheck::clickGadget(118);
    loop();
    EXPECT_EQ(editortest::readFile(deskFile), before);
    EXPECT_EQ(AutofahrtBlockSpeed, 90);
}

// The turnout-switching colour row's buttons carry the editor's own numbers (881 choose, 882
// default); its default button gives the row its default as the other rows' buttons do.
TEST_F(EditorWindows, TheTurnoutSwitchingColourRowsButtonsAnswer) {
    startIn(1);
    FarbTabelle[ColTurnoutMoving] = 0x102030;
    wincheck::chooseMenuItem(kEditorMenue, 27);
    loop();
    ASSERT_TRUE(plat::windowExists(kSettingsWindow));
    const int standard = kEditorSettingsNumbers.extra(675);
    showTabOf(standard);
    wincheck::clickGadget(standard);
    loop();
    EXPECT_NE(FarbTabelle[ColTurnoutMoving], 0x102030);
    EXPECT_EQ(FarbTabelle[ColTurnoutMoving], 15204302);
}

}  // namespace

RXV_GUI_TEST_MAIN
