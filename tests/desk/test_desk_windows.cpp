// Every window of the control desk as a user sees it, in German and English, with the sample
// layout open; the keys that close a menu or the settings window ask nothing.
#include <sys/stat.h>

#include <QPoint>
#include <QRect>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "common/geometry.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/settings_window.h"
#include "desk/base/worker.h"
#include "desk/shell/shell.h"
#include "desk/windows/clocks.h"
#include "layout/pages.h"
#include "layout/services.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "tests/desk/desk_test_install.h"
#include "tests/desk/desk_window_fixture.h"
#include "tests/desk/desk_windows.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/window_check.h"

namespace fs = std::filesystem;

namespace {

using DeskWindows = deskwindows::DeskWindowTest;

TEST_F(DeskWindows, EveryWindowInGerman) {
    checkEveryWindow(1, "de");
}

TEST_F(DeskWindows, EveryWindowInEnglish) {
    checkEveryWindow(2, "en");
}

// Esc closes the open menu and nothing more; in the settings window it closes that window
// without taking its values; only Esc in the main window asks whether to end.
TEST_F(DeskWindows, EscClosesTheMenuOrTheSettingsWindowWithoutAsking) {
    startIn(1);
    QAction* open = plat::menuItemAction(kHauptMenue, kMenueGleisbildLaden);
    ASSERT_NE(open, nullptr);
    QMenu* fileMenu = nullptr;
    for (QObject* o : open->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o)) fileMenu = m;
    ASSERT_NE(fileMenu, nullptr);
    fileMenu->popup(plat::windowWidget(kHauptFenster)->mapToGlobal(QPoint(10, 10)));
    runUntil([&] { return fileMenu->isVisible(); }, 2000);
    QTest::keyClick(fileMenu, Qt::Key_Escape);
    runUntil([] { return false; }, 100);
    EXPECT_FALSE(fileMenu->isVisible());
    EXPECT_EQ(questionsToEnd(), 0);

    wincheck::chooseMenuItem(kHauptMenue, kMenueEinstellungen);
    ASSERT_TRUE(runUntil([] { return plat::windowExists(kEinstellungenFenster); }, 2000));
    wincheck::pressKey(kEinstellungenFenster, Qt::Key_Escape);
    runUntil([] { return !plat::windowExists(kEinstellungenFenster); }, 2000);
    EXPECT_FALSE(plat::windowExists(kEinstellungenFenster));
    EXPECT_EQ(questionsToEnd(), 0);
    EXPECT_FALSE(programEnded.load());

    wincheck::pressKey(kHauptFenster, Qt::Key_Escape);
    runUntil([this] { return questionsToEnd() > 0; }, 2000);
    EXPECT_EQ(questionsToEnd(), 1);
}

// The bus monitor's nine options end before the line of the frame around them ("Bus 8" too;
// "Bus" is the same word in English).
TEST_F(DeskWindows, TheBusMonitorsOptionsShowWholeInsideTheirFrame) {
    startIn(1);
    wincheck::pressKey(kHauptFenster, Qt::Key_F8);
    ASSERT_TRUE(runUntil([] { return plat::windowExists(kBusMonitorFenster); }, 2000));
    runUntil([] { return false; }, 100);
    const QRect frame = plat::gadgetWidget(labelGadget(kBusMonitorFenster, 0))->geometry();
    for (int bus = 0; bus <= 8; ++bus) {
        auto* option = static_cast<QRadioButton*>(plat::gadgetWidget(kBusMonitorBusErster + bus));
        QStyleOptionButton opt;
        opt.initFrom(option);
        const int textEnd =
            option->x() +
            option->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, option).left() +
            option->fontMetrics().horizontalAdvance(option->text());
        EXPECT_LT(textEnd, frame.right()) << option->text().toStdString() << " runs into the frame's line";
    }
}

// A controller's captions ("Lok", "Ist", "Verz.", ...) show in the window's font and stand a few
// pixels apart from the gadgets beside them, in both languages.
void expectControllerCaptionsApart(const std::string& language) {
    const int window = deskwindows::kFirstController;
    const std::vector<int> gadgets = plat::windowGadgets(window);
    int captions = 0;
    for (int nr : gadgets) {
        auto* label = qobject_cast<QLabel*>(plat::gadgetWidget(nr));
        if (!label || !label->isVisible() || label->frameWidth() > 0 || label->text().isEmpty()) continue;
        ++captions;
        const std::string name = language + " \"" + label->text().toStdString() + "\"";
        EXPECT_EQ(QFontInfo(label->font()).pixelSize(), QFontInfo(plat::gadgetGivenFont(nr)).pixelSize())
            << name << " is set in a smaller font";
        const QRect text = label->fontMetrics()
                               .boundingRect(label->contentsRect(), int(label->alignment()), label->text())
                               .translated(label->pos());
        for (int other : gadgets) {
            QWidget* w = plat::gadgetWidget(other);
            if (other == nr || !w->isVisible() || qobject_cast<QLabel*>(w) == label) continue;
            if (plat::gadgetKind(other) == plat::GadgetKind::Text && !static_cast<QLabel*>(w)->frameWidth())
                continue;  // another caption
            EXPECT_FALSE(text.adjusted(-2, 0, 2, 0).intersects(w->geometry()))
                << name << " (" << text.left() << ".." << text.right() << ") touches gadget " << other << " ("
                << w->geometry().left() << ".." << w->geometry().right() << ")";
        }
    }
    EXPECT_EQ(captions, 5) << language;
}

TEST_F(DeskWindows, TheControllersCaptionsStandApartInTheWindowsFont) {
    for (const auto& [language, code] : {std::pair{1, "de"}, std::pair{2, "en"}}) {
        startIn(language);
        deskwindows::toolButton(kKnopfReglerOeffnen)();
        ASSERT_TRUE(runUntil([] { return plat::windowVisible(deskwindows::kFirstController); }, 3000));
        runUntil([] { return false; }, 100);
        expectControllerCaptionsApart(code);
        TearDown();
        SetUp();
    }
}

// A clock window without a place of its own opens below the main window's menus and tool bar,
// not over them, and is wide enough for its title in a window manager's title bar; a place the
// user gave it is kept.
TEST_F(DeskWindows, TheClockWindowOpensBelowTheMenusWithItsTitleWhole) {
    for (const auto& [language, code] : {std::pair{1, "de"}, std::pair{2, "en"}}) {
        startIn(language);
        FensterGeometrieTabelle[kUhrFenster] = FensterGeometrieDaten{};
        deskwindows::toolButton(kKnopfUhr)();
        ASSERT_TRUE(runUntil([] { return plat::windowVisible(kUhrFenster); }, 3000)) << code;
        const int barsBottom = plat::windowY(kHauptFenster) + plat::windowFrameTop(kHauptFenster) +
                               plat::toolBarHeight(kToolbar);
        EXPECT_GE(plat::windowY(kUhrFenster), barsBottom) << code;
        EXPECT_GE(plat::windowX(kUhrFenster), plat::windowX(kHauptFenster)) << code;
        EXPECT_TRUE(wincheck::titleFitsTitleBar(kUhrFenster))
            << code << " " << plat::windowTitle(kUhrFenster);
        // The face stays whole and in the middle, the check boxes inside the window.
        const int dx = plat::gadgetX(kUhrBild);
        EXPECT_EQ(dx, (plat::windowWidth(kUhrFenster) - 128) / 2) << code;
        EXPECT_LE(plat::gadgetX(kBahnhofsUhrSchalter) + plat::gadgetWidth(kBahnhofsUhrSchalter),
                  plat::windowWidth(kUhrFenster))
            << code;

        deskwindows::toolButton(kKnopfUhr)();
        ASSERT_TRUE(runUntil([] { return !plat::windowExists(kUhrFenster); }, 3000)) << code;
        FensterGeometrieTabelle[kUhrFenster].x = 300;
        FensterGeometrieTabelle[kUhrFenster].y = 40;
        deskwindows::toolButton(kKnopfUhr)();
        ASSERT_TRUE(runUntil([] { return plat::windowVisible(kUhrFenster); }, 3000)) << code;
        EXPECT_EQ(plat::windowX(kUhrFenster), 300) << code;
        EXPECT_EQ(plat::windowY(kUhrFenster), 40) << code;
        TearDown();
        SetUp();
    }
}

// The message window's buttons are captions, written with a capital in English.
TEST_F(DeskWindows, TheMessageWindowsEnglishButtonsStartWithACapital) {
    startIn(2);
    deskwindows::menu(kKnopfMeldung)();
    ASSERT_TRUE(runUntil([] { return plat::windowVisible(kMeldungFenster); }, 3000));
    EXPECT_EQ(static_cast<QPushButton*>(plat::gadgetWidget(kMeldungAnhalten))->text().toStdString(), "Pause");
    EXPECT_EQ(static_cast<QPushButton*>(plat::gadgetWidget(kMeldungLoeschen))->text().toStdString(), "Clear");
}

// Only German and English are installed: the menu does not offer the other two.
TEST_F(DeskWindows, LanguagesOfferedOnlyWithTheirFile) {
    startIn(1);
    for (int l = 1; l <= 4; ++l) {
        QAction* a = plat::menuItemAction(kHauptMenue, kMenueSpracheErste + l - 1);
        ASSERT_NE(a, nullptr) << l;
        EXPECT_EQ(a->isEnabled(), l <= 2) << l;
    }
    wincheck::chooseMenuItem(kHauptMenue, kMenueSpracheErste + 3);
    runUntil([] { return false; }, 100);
    EXPECT_EQ(Sprache, 1);
}

// The status bar follows a language switch as a start in that language shows it: the page
// field, the server's state and line, and the last message with the file it names. Each is
// written anew from the texts and values it was made of.
TEST_F(DeskWindows, TheLanguageSwitchReachesTheStatusBar) {
    startIn(1);
    const std::string german = plat::statusBarText(kStatusLeiste, 0);
    const std::string message = plat::statusBarText(kStatusLeiste, 6);
    ASSERT_EQ(message.substr(11), languageFileText(41) + GleisbildDateiName);
    ASSERT_EQ(plat::statusBarText(kStatusLeiste, 1), languageFileText(785));
    wincheck::chooseMenuItem(kHauptMenue, kMenueSpracheErste + 1);
    ASSERT_TRUE(runUntil([] { return Sprache == 2; }, 10000));
    // The fields are written anew one after the other (a slowed machine shows the gap).
    const std::string page = languageFileText(29) + " " + std::to_string(shownPage) + " " +
                             languageFileText(30) + " " + std::to_string(SeitenAnzahl);
    const std::string loaded = message.substr(0, 11) + "Layout loaded: " + GleisbildDateiName;
    EXPECT_TRUE(runUntil(
        [&] {
            return plat::statusBarText(kStatusLeiste, 1) == "Server: none" &&
                   plat::statusBarText(kStatusLeiste, 0) == page &&
                   plat::statusBarText(kStatusLeiste, 4) == "no server" &&
                   plat::statusBarText(kStatusLeiste, 6) == loaded;
        },
        10000))
        << plat::statusBarText(kStatusLeiste, 0) << " | " << plat::statusBarText(kStatusLeiste, 4) << " | "
        << plat::statusBarText(kStatusLeiste, 6);
    EXPECT_NE(plat::statusBarText(kStatusLeiste, 0), german);

    // The server's port and its state, as the server reports it; a message of two texts
    // ("Timetable " and its own message).
    setStatusText(4, "Com2 " + messageText(531));
    ProtokollMeldungPr(messageText(400) + messageText(565));
    const std::string time = plat::statusBarText(kStatusLeiste, 6).substr(0, 11);
    ASSERT_EQ(plat::statusBarText(kStatusLeiste, 6), time + "Timetable No connection to the server");
    wincheck::chooseMenuItem(kHauptMenue, kMenueSpracheErste);
    ASSERT_TRUE(runUntil([] { return Sprache == 1; }, 10000));
    EXPECT_TRUE(runUntil(
        [] { return plat::statusBarText(kStatusLeiste, 4) == "Com2 " + languageFileText(531); }, 10000));
    // The fields are written anew one after the other (a slowed machine shows the gap).
    EXPECT_TRUE(runUntil(
        [&] {
            return plat::statusBarText(kStatusLeiste, 6) ==
                   time + languageFileText(400) + languageFileText(565);
        },
        10000))
        << plat::statusBarText(kStatusLeiste, 6);
}

// A language is offered only with all its files: without the English settings texts the
// switch would end in a "File ... Not found!" box.
TEST_F(DeskWindows, ALanguageWithoutItsSettingsFileIsNotOffered) {
    fs::remove("Setup_V4.Lang_EN");
    startIn(1);
    QAction* english = plat::menuItemAction(kHauptMenue, kMenueSpracheErste + 1);
    ASSERT_NE(english, nullptr);
    EXPECT_FALSE(english->isEnabled());
    EXPECT_TRUE(plat::menuItemAction(kHauptMenue, kMenueSpracheErste)->isEnabled());
}

}  // namespace

RXV_GUI_TEST_MAIN
