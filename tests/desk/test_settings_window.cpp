// The settings window of the control desk, opened from its toolbar in a started desk and driven
// by real clicks and typing: what it shows, the port probe on pseudo-terminals, the limits, the
// colours and taking the settings over.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "common/desk_preferences.h"
#include "common/language.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/timetable_switching.h"
#include "layout/draw_diagram.h"
#include "layout/pages.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "tests/desk/desk_test_install.h"
#include "tests/support/device_peer.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/server_peer.h"
#include "tests/support/window_check.h"

namespace fs = std::filesystem;

namespace {

class DeskSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = fs::current_path();
        folder_ = desktest::enterInstallFolder("rxv_settings");
        fs::copy_file(std::string(RXV_FIXTURES_DIR) + "/preferences_settings_window.pref",
                      "RX_PREF_Alle_Client_V3.pref", fs::copy_options::overwrite_existing);
        // Settings texts of our own, so that captions and messages can be told apart.
        std::ofstream lang("Setup_V4.Lang_DE", std::ios::binary);
        for (const char* line : {"  1 Einstellungen", "  2 Übernehmen", "  3 Werte übernehmen",
                                 "  4 Schließen", " 78 Freie Ports:", " 97 Name oder Adresse des Servers",
                                 "101 Signalzeit falsch: ", "102  korrigieren", "103 Startseite falsch",
                                 "157 Geräte", "158 Fahrplan läuft", "232 Nicht übernommen. Übernehmen?"})
            lang << plat::utf8ToCp1252(line) << "\r\n";
        lang.close();
        desktest::resetDeskState();
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            calls_.push_back(c);
            plat::RequesterAnswer a;
            if (c.kind == plat::RequesterKind::OpenFile) {
                a.code = plat::IdOk;
                a.text = folder_ + "/Stellwerk/Bahnhof.bws";
            } else if (c.kind == plat::RequesterKind::Colour) {
                a.code = colour_ < 0 ? plat::IdCancel : plat::IdOk;
                a.colour = static_cast<plat::Colour>(colour_);
            } else {
                a.code = answer_;
            }
            return a;
        });
        plat::setSerialCandidates({"/nonexistent/tty"});
        plat::setSerialDevice(1, com1_.device());
        plat::setSerialDevice(2, com2_.device());
        plat::setSerialDevice(3, com3_.device());
        ASSERT_TRUE(runStartUp());
        calls_.clear();  // the start-up's own boxes (the installation has no loco database)
        MeldungFensterPr();
    }

    void TearDown() override {
        if (workerRunning()) stopWorker();
        FahrplanLaeuft = 0;
        plat::clearSerialDevices();
        plat::setSerialCandidates({});
        plat::setRequesterAnswerHook(nullptr);
        plat::shutdownGui();
        clearCommandLists();
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // Main-loop passes until every queued event is handled (each pass takes one).
    void steps(int n = 5) {
        for (int i = 0; i < n || (plat::pendingEvents() > 0 && i < 500); ++i) mainLoopStep(5);
    }

    void clickToolbar(int item) {
        QAction* a = plat::toolBarAction(kToolbar, item);
        ASSERT_NE(a, nullptr);
        a->trigger();
        steps();
    }

    void click(int gadget) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        steps();
    }

    // Replaces the text of a field as the user types it.
    void type(int gadget, const std::string& text) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        QLineEdit* edit = qobject_cast<QLineEdit*>(w);
        if (edit == nullptr) edit = w->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr) << gadget;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromStdString(text));
        steps();
    }

    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const plat::RequesterCall& c : calls_)
            if (c.kind == plat::RequesterKind::Message) out.push_back(c.text);
        return out;
    }

    // The labels the window made (numbers of its own), by their text.
    static bool labelShows(const std::string& text) {
        for (int nr = 20000; nr < 20400; ++nr)
            if (plat::gadgetExists(nr) && plat::gadgetText(nr) == text) return true;
        return false;
    }

    // A port on which no server listens any more.
    static int goneServerPort() {
        testpeer::ServerPeer gone;
        if (!gone.start()) return 0;
        const int port = gone.port();
        gone.stop();
        return port;
    }

    static QRgb imagePixel(int image, int x, int y) { return plat::imageCopy(image).pixel(x, y); }

    static int countColour(plat::Colour c) {
        const QImage img = plat::imageCopyRect(kDiagramImage, QRect(0, 0, 1000, 700));
        const QRgb q = plat::toQRgb(c);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == q ? 1 : 0;
        return n;
    }

    fs::path old_;
    std::string folder_;
    std::vector<plat::RequesterCall> calls_;
    int64_t colour_ = -1;
    int answer_ = plat::IdOk;  // to message boxes
    testpeer::DevicePeer com1_, com2_, com3_;
};

TEST_F(DeskSettings, ShowsThePreferencesAndTheProbedPortsAndClosesOnTheSecondClick) {
    plat::SerialPort heldByOthers;  // COM2 is in use elsewhere
    ASSERT_EQ(heldByOthers.open(com2_.device() + ":9600,n,8,1"), plat::SerialStatus::Ok);
    clickToolbar(kMenueEinstellungen);
    ASSERT_TRUE(plat::windowExists(kSettingsWindow));
    EXPECT_TRUE(toolbarButtonDown(kMenueEinstellungen));
    EXPECT_TRUE(settingsWindowOpen.load());
    EXPECT_EQ(plat::windowTitle(kSettingsWindow), "   RX-VELON Einstellungen");

    struct Shown {
        int gadget;
        const char* text;  // nullptr: not compared
        int state;         // -2: not compared
    };
    const Shown table[] = {
        {118, "Übernehmen", -2},
        {186, nullptr, 1},                    // AutoLoadGP
        {194, "1", -2},                       // AutoLoadBld
        {188, "Stellwerk\\Bahnhof.bws", -2},  // AutoLoadBWS
        {145, "3", 3},                        // Dicke
        {146, "2", 2},                        // WDicke
        {142, nullptr, 1},                    // LNAnz
        {144, "5", -2},                       // Verz
        {153, "1,50", -2},                    // SigZeit, two decimals, German comma
        {159, "10", 2},                       // push-button size 6, 8, 10
        {227, "1", 0},                        // bus 0 on port 1
        {211, "3", 2},                        // bus 1 on port 3
        {219, nullptr, 1},                    // bus 1 in use
        {247, nullptr, 1},                    // bus 1 on the SX1 side
        {228, nullptr, 1},                    // bus 0 always in use
        {166, nullptr, 1},                    // port 1 used
        {195, "Standard (66842, 66824, TVX825)", 5},
        {203, "38400", 1},  // second rate of that interface
        {197, "VAKO Tervix", 2},
        {205, nullptr, -1},  // position 2 lies beyond 19200, 9600
        {183, nullptr, 1},   // client mode
    };
    for (const Shown& s : table) {
        ASSERT_TRUE(plat::gadgetExists(s.gadget)) << s.gadget;
        if (s.text) {
            EXPECT_EQ(plat::gadgetText(s.gadget), s.text) << s.gadget;
        }
        if (s.state != -2) {
            EXPECT_EQ(plat::gadgetState(s.gadget), s.state) << s.gadget;
        }
    }
    EXPECT_EQ(plat::gadgetToolTip(118), "Werte übernehmen");
    EXPECT_EQ(plat::countGadgetItems(205), 2);
    EXPECT_EQ(plat::gadgetToolTip(213), "   3");  // the bus of its own row
    // Client mode: the per-port gadgets, the server option and the client names are disabled.
    for (int g : {166, 173, 195, 202, 203, 210, 182, 183, 272, 228})
        EXPECT_FALSE(plat::gadgetEnabled(g)) << g;
    EXPECT_TRUE(plat::gadgetEnabled(184));
    ASSERT_EQ(plat::countGadgetItems(272), 2);  // the names last first, the empty ones left out
    EXPECT_EQ(plat::gadgetItemText(272, 0), "Gamma");
    EXPECT_EQ(plat::gadgetItemText(272, 1), "Alpha");
    EXPECT_EQ(plat::gadgetItemState(272, 1), 1);

    // The probe: ports 1 and 3 open, port 2 is held; none stays open.
    EXPECT_TRUE(labelShows("Com 1, Com 3"));
    EXPECT_TRUE(labelShows("Freie Ports:"));
    EXPECT_EQ(ComPortTabelle[1].present, 1);
    EXPECT_EQ(ComPortTabelle[2].present, 0);
    EXPECT_EQ(ComPortTabelle[3].present, 1);
    for (const testpeer::DevicePeer* d : {&com1_, &com3_}) {
        plat::SerialPort again;
        EXPECT_EQ(again.open(d->device() + ":9600,n,8,1"), plat::SerialStatus::Ok) << d->device();
    }

    // The second click closes the window and probes once more.
    heldByOthers.close();
    clickToolbar(kMenueEinstellungen);
    EXPECT_FALSE(plat::windowExists(kSettingsWindow));
    EXPECT_FALSE(toolbarButtonDown(kMenueEinstellungen));
    EXPECT_FALSE(settingsWindowOpen.load());
    EXPECT_EQ(ComPortTabelle[2].present, 1);
}

TEST_F(DeskSettings, NeitherOpensNorClosesWhileTheTimetableRuns) {
    FahrplanLaeuft = 1;
    clickToolbar(kMenueEinstellungen);
    EXPECT_FALSE(plat::windowExists(kSettingsWindow));
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0], "Fahrplan läuft");
    FahrplanLaeuft = 0;
    clickToolbar(kMenueEinstellungen);
    ASSERT_TRUE(plat::windowExists(kSettingsWindow));
    FahrplanLaeuft = 1;
    clickToolbar(kMenueEinstellungen);
    EXPECT_TRUE(plat::windowExists(kSettingsWindow));
    EXPECT_EQ(boxTexts().size(), 2u);
}

TEST_F(DeskSettings, RefusesABadSignalTimeOrStartPageAndStoresNothing) {
    struct Case {
        const char* sigZeit;
        const char* page;
        bool taken;
        const char* message;
        int focus;
    };
    const Case cases[] = {
        {"2a", "1", false, "Signalzeit falsch: 2a korrigieren", 153},
        {"12", "1", false, "Signalzeit falsch: 12 korrigieren", 153},
        {"2.5", "0", false, "Startseite falsch", 194},
        {"2.5", nullptr, false, "Startseite falsch", 194},  // one past the last page
        {"2.5", "1", true, nullptr, 0},
    };
    for (const Case& c : cases) {
        calls_.clear();
        if (!plat::windowExists(kSettingsWindow)) clickToolbar(kMenueEinstellungen);
        ASSERT_TRUE(plat::windowExists(kSettingsWindow));
        plat::activateWindow(kSettingsWindow);
        type(153, c.sigZeit);
        type(194, c.page ? c.page : std::to_string(SeitenAnzahl + 1));
        click(150);  // Drehen ticked: must not be taken when a value is refused
        click(118);
        if (c.taken) {
            EXPECT_FALSE(plat::windowExists(kSettingsWindow));
            EXPECT_FLOAT_EQ(SignaleSigZeit, 2.5f);
            EXPECT_EQ(WeicheDrehen, 1);
            EXPECT_TRUE(boxTexts().empty());
            continue;
        }
        EXPECT_TRUE(plat::windowExists(kSettingsWindow)) << c.sigZeit;
        ASSERT_EQ(boxTexts().size(), 1u) << c.sigZeit;
        EXPECT_EQ(boxTexts()[0], c.message);
        EXPECT_EQ(plat::activeGadget(), c.focus) << c.sigZeit;
        EXPECT_FLOAT_EQ(SignaleSigZeit, 1.5f);
        EXPECT_EQ(WeicheDrehen, 0);
        EXPECT_EQ(AutoLoadBld, 1);
        click(150);
    }
}

// The signal time shows the interface language's separator and takes either; the file keeps
// the point, so a value saved under one language reads back under the other.
TEST_F(DeskSettings, DecimalsShowTheLanguagesSeparatorAndSurviveALanguageSwitch) {
    ASSERT_TRUE(languageFileInstalled(SprachDateiTabelle[2][0]));
    const struct {
        int language;
        const char* typed;
        const char* stored;
        const char* shownAfter;  // after saving and reading back under the other language
        // The block delay, a text the file keeps with a comma.
        const char* typedDelay;
        const char* storedDelay;
        const char* shownDelayAfter;
    } cases[] = {{1, "2,75", "SigZeit = 2.750000", "2.75", "1,25", "Verz = 1,25", "1.25"},
                 {2, "0.5", "SigZeit = 0.500000", "0,50", "2.5", "Verz = 2,5", "2,5"},
                 {1, "3.25", "SigZeit = 3.250000", "3.25", "0.75", "Verz = 0,75", "0.75"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        if (Sprache != c.language) {
            HauptMenueAuswertenPr(kMenueSpracheErste + c.language - 1);
            steps();
        }
        ASSERT_EQ(Sprache, c.language);
        clickToolbar(kMenueEinstellungen);
        ASSERT_TRUE(plat::windowExists(kSettingsWindow));
        type(153, c.typed);
        type(144, c.typedDelay);
        click(118);
        ASSERT_FALSE(plat::windowExists(kSettingsWindow));
        EXPECT_TRUE(boxTexts().empty());
        ASSERT_EQ(AlleEinstellungenSchreibenPr(), 0);
        const std::string file = desktest::readFile("RX_PREF_Alle_Client_V3.pref");
        EXPECT_NE(file.find(c.stored), std::string::npos);
        EXPECT_NE(file.find(c.storedDelay), std::string::npos);

        HauptMenueAuswertenPr(kMenueSpracheErste + (c.language == 1 ? 1 : 0));
        steps();
        SignaleSigZeit = 0;
        withWorkerStopped([] { AlleEinstellungenLesenPr(); });  // the worker reads the server's name
        clickToolbar(kMenueEinstellungen);
        ASSERT_TRUE(plat::windowExists(kSettingsWindow));
        EXPECT_EQ(plat::gadgetText(153), c.shownAfter);
        EXPECT_EQ(plat::gadgetText(144), c.shownDelayAfter);
        click(119);
    }
}

// A language switch rebuilds the open window in the other language where the user had put it,
// with the widths typed and their preview drawn from them, not from the stored widths.
TEST_F(DeskSettings, ALanguageSwitchKeepsTheWindowsPlaceAndThePreviewOfTheWidthsTyped) {
    ASSERT_TRUE(languageFileInstalled(SprachDateiTabelle[2][0]));
    withWorkerStopped([] { BlockDicke = 7; });  // the worker draws the blocks with it
    clickToolbar(kMenueEinstellungen);
    ASSERT_TRUE(plat::windowExists(kSettingsWindow));
    plat::windowWidget(kSettingsWindow)->move(37, 41);
    steps();
    type(145, "9");
    const QImage typed = plat::imageCopy(113);
    HauptMenueAuswertenPr(kMenueSpracheErste + 1);
    steps();
    ASSERT_EQ(Sprache, 2);
    ASSERT_TRUE(plat::windowExists(kSettingsWindow));
    EXPECT_EQ(plat::windowX(kSettingsWindow), 37);
    EXPECT_EQ(plat::windowY(kSettingsWindow), 41);
    EXPECT_EQ(plat::gadgetText(145), "9");
    EXPECT_TRUE(plat::imageCopy(113) == typed) << "the preview shows the stored width";
    click(119);
}

TEST_F(DeskSettings, TimerCorrectionsAreKeptWithinTheirLimitsWhileTyped) {
    clickToolbar(kMenueEinstellungen);
    const struct {
        int gadget;
        const char* typed;
        const char* shown;
        int state;
    } cases[] = {{155, "-12000", "-9000", -9000},
                 {157, "1500", "1000", 1000},
                 {156, "-1000", "-1000", -1000},
                 {155, "250", "250", 250}};
    for (const auto& c : cases) {
        type(c.gadget, c.typed);
        EXPECT_EQ(plat::gadgetText(c.gadget), c.shown) << c.gadget << " " << c.typed;
        EXPECT_EQ(plat::gadgetState(c.gadget), c.state) << c.gadget << " " << c.typed;
    }
}

TEST_F(DeskSettings, ColourButtonsChangeTheTableAndThePreviewsAtOnce) {
    clickToolbar(kMenueEinstellungen);
    const int32_t vorher = FarbTabelle[ColTurnoutMoving];
    colour_ = -1;
    click(674);  // cancelled: nothing changes
    EXPECT_EQ(FarbTabelle[ColTurnoutMoving], vorher);
    colour_ = 0x123456;
    click(674);
    EXPECT_EQ(FarbTabelle[ColTurnoutMoving], 0x123456);
    // Preview 673: the turnout strokes in the new colour on the background.
    EXPECT_EQ(imagePixel(673, 20, 20), plat::toQRgb(0x123456));
    EXPECT_EQ(imagePixel(673, 2, 2), plat::toQRgb(static_cast<plat::Colour>(FarbTabelle[ColBackground])));
    click(675);
    EXPECT_EQ(FarbTabelle[ColTurnoutMoving], 15204302);
    EXPECT_EQ(imagePixel(673, 20, 20), plat::toQRgb(15204302));
    colour_ = 0x00FF00;
    click(120);
    EXPECT_EQ(imagePixel(106, 25, 15), plat::toQRgb(0x00FF00));
    EXPECT_EQ(imagePixel(107, 2, 2), plat::toQRgb(0x00FF00));
}

// A colour changed with its button and then left without confirming (cancel, Esc, close box,
// the toolbar button again) is given back, also where the diagram was drawn in it meanwhile;
// a later confirm keeps the colours the window found.
TEST_F(DeskSettings, LeavingWithoutConfirmingGivesBackTheColoursItsButtonsChanged) {
    HauptMenueAuswertenPr(kMenueGleisbildLaden);
    steps();
    ASSERT_TRUE(GleisbildGeladen);
    const auto before = FarbTabelle;
    constexpr plat::Colour kBack = 0x00EEDD;
    ASSERT_NE(before[ColBackground], static_cast<int32_t>(kBack));
    const auto waitFor = [&](const std::function<bool()>& done) {
        const plat::DueTime end = plat::DueTime::after(3000);
        while (!done() && !end.passed()) steps(1);
        return done();
    };
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"cancel", [&] { click(119); }},
        {"Esc",
         [&] {
             wincheck::pressKey(kSettingsWindow, Qt::Key_Escape);
             steps();
         }},
        {"close box",
         [&] {
             wincheck::closeBox(kSettingsWindow);
             steps();
         }},
        {"toolbar button", [&] { clickToolbar(kMenueEinstellungen); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        clickToolbar(kMenueEinstellungen);
        ASSERT_TRUE(plat::windowExists(kSettingsWindow));
        colour_ = kBack;
        click(120);
        colour_ = 0x3366CC;
        click(121);
        click(675);
        ASSERT_NE(FarbTabelle, before);
        // The diagram drawn while the window is open takes the colours of the previews.
        redrawWholeDiagram(true);
        ASSERT_TRUE(waitFor([&] { return countColour(kBack) > 1000 * 700 / 2; }));
        leave();
        ASSERT_FALSE(plat::windowExists(kSettingsWindow));
        EXPECT_EQ(FarbTabelle, before);
        EXPECT_TRUE(waitFor([&] { return countColour(kBack) == 0; }));
    }
    clickToolbar(kMenueEinstellungen);
    click(118);
    ASSERT_FALSE(plat::windowExists(kSettingsWindow));
    EXPECT_EQ(FarbTabelle, before);
}

// A new server name and port taken over are used at once: the desk logs in to that server
// without a restart.
// The window's tooltips are balloon tips, as every tooltip of the desk.
// The program ended with the window open and a colour changed: what was never confirmed is
// not what the next start shows.
TEST_F(DeskSettings, EndingWithTheWindowOpenStoresNoUnconfirmedColour) {
    const int32_t before = FarbTabelle[ColBackground];
    constexpr plat::Colour kBack = 0x00EEDD;
    ASSERT_NE(before, static_cast<int32_t>(kBack));
    clickToolbar(kMenueEinstellungen);
    ASSERT_TRUE(plat::windowExists(kSettingsWindow));
    colour_ = kBack;
    click(120);
    ASSERT_EQ(FarbTabelle[ColBackground], static_cast<int32_t>(kBack));
    ProgrammEndePr(1);
    const std::string file = desktest::readFile("RX_PREF_Alle_Client_V3.pref");
    EXPECT_NE(file.find("Hintergrund = " + std::to_string(before)), std::string::npos) << file;
    EXPECT_EQ(file.find("Hintergrund = " + std::to_string(static_cast<int32_t>(kBack))), std::string::npos);
}

// The desk ended through its close box with the settings window open asks about what was typed
// there and not taken over: Yes takes it over as OK does (a value OK refuses keeps the desk
// running with the window), No drops it, Cancel keeps the desk running with the input as typed.
// Nothing typed, nothing asked. A language switch in between rebuilds the window with what was
// typed: that is still asked about, and a window rebuilt with nothing typed is not.
struct EndRow {
    const char* name;
    const char* width;       // typed into the block width, or nothing typed
    const char* signalTime;  // typed into the signal time
    bool switchLanguage;
    int answer;
    bool asked, ends, takenOver;
};

class DeskSettingsEnd : public DeskSettings, public ::testing::WithParamInterface<EndRow> {};

TEST_P(DeskSettingsEnd, EndingAsksAboutTheInputNotTakenOver) {
    const EndRow& row = GetParam();
    const int stored = BlockDicke;
    ASSERT_NE(stored, 12);
    clickToolbar(kMenueEinstellungen);
    ASSERT_TRUE(plat::windowExists(kSettingsWindow));
    if (row.width != nullptr) type(145, row.width);
    if (row.signalTime != nullptr) type(153, row.signalTime);
    if (row.switchLanguage) {
        ASSERT_TRUE(languageFileInstalled(SprachDateiTabelle[2][0]));
        HauptMenueAuswertenPr(kMenueSpracheErste + 1);
        steps();
        ASSERT_EQ(Sprache, 2);
        ASSERT_TRUE(plat::windowExists(kSettingsWindow));
    }
    answer_ = row.answer;
    wincheck::closeBox(kHauptFenster);
    steps();

    ASSERT_FALSE(SetupTextTabelle[232].empty());
    int asked = 0;
    for (const plat::RequesterCall& c : calls_) {
        if (c.kind != plat::RequesterKind::Message || c.text != SetupTextTabelle[232]) continue;
        ++asked;
        EXPECT_EQ(c.title, languageFileText(672));
        EXPECT_EQ(c.flags & 0xF, plat::MbYesNoCancel);
    }
    EXPECT_EQ(asked, row.asked ? 1 : 0);
    EXPECT_EQ(programEnded.load(), row.ends);
    EXPECT_EQ(plat::windowExists(kSettingsWindow), !row.ends);
    EXPECT_EQ(BlockDicke, row.takenOver ? 12 : stored);
    if (row.ends) {
        const std::string file = desktest::readFile("RX_PREF_Alle_Client_V3.pref");
        EXPECT_NE(file.find("\nDicke = " + std::to_string(row.takenOver ? 12 : stored) + "\r"),
                  std::string::npos);
    } else {
        EXPECT_EQ(plat::gadgetText(145), "12");  // the input stays as typed
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DeskSettingsEnd,
    ::testing::Values(
        EndRow{"Yes", "12", nullptr, false, plat::IdYes, true, true, true},
        EndRow{"YesRefusedSignalTime", "12", "x", false, plat::IdYes, true, false, false},
        EndRow{"No", "12", nullptr, false, plat::IdNo, true, true, false},
        EndRow{"Cancel", "12", nullptr, false, plat::IdCancel, true, false, false},
        EndRow{"NothingTyped", nullptr, nullptr, false, plat::IdYes, false, true, false},
        EndRow{"TypedBeforeALanguageSwitch", "12", nullptr, true, plat::IdCancel, true, false, false},
        EndRow{"NothingTypedBeforeALanguageSwitch", nullptr, nullptr, true, plat::IdYes, false, true, false}),
    [](const ::testing::TestParamInfo<EndRow>& info) { return std::string(info.param.name); });

TEST_F(DeskSettings, TooltipsAreBalloonTips) {
    clickToolbar(kMenueEinstellungen);
    QWidget* w = plat::gadgetWidget(184);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->toolTip().indexOf("max-width:180px"), -1) << w->toolTip().toStdString();
    EXPECT_NE(w->toolTip().indexOf("Name oder Adresse des Servers"), -1);
    clickToolbar(kMenueEinstellungen);
}

TEST_F(DeskSettings, ANewServerAddressIsLoggedInToAtOnce) {
    testpeer::ServerPeer peer;
    ASSERT_TRUE(peer.start());
    ASSERT_FALSE(ServerVerbunden.load());
    clickToolbar(kMenueEinstellungen);
    type(184, "127.0.0.1");
    type(185, std::to_string(peer.port()));
    click(118);
    ASSERT_FALSE(plat::windowExists(kSettingsWindow));
    EXPECT_EQ(ClientServerPort, peer.port());
    const plat::DueTime end = plat::DueTime::after(8000);
    while (!(ServerVerbunden.load() && peer.connections() == 1) && !end.passed()) steps(1);
    EXPECT_TRUE(ServerVerbunden.load());
    EXPECT_EQ(peer.connections(), 1);
    stopWorker();
    serverDisconnect();
    peer.stop();
}

// A new server that cannot be reached: the status bar and the log say so, not only that the
// link is gone.
TEST_F(DeskSettings, ANewServerThatCannotBeReachedIsReported) {
    const int port = goneServerPort();
    ASSERT_GT(port, 0);
    clickToolbar(kMenueEinstellungen);
    type(184, "127.0.0.1");
    type(185, std::to_string(port));
    click(118);
    const std::string said =
        languageText(780) + "  " + languageText(563) + "127.0.0.1" + languageText(564) + std::to_string(port);
    const plat::DueTime end = plat::DueTime::after(8000);
    while (!desktest::messageLogged(said) && !end.passed()) steps(1);
    EXPECT_TRUE(desktest::messageLogged(said));
    steps();
    EXPECT_EQ(plat::statusBarText(kStatusLeiste, 1), languageText(784));
    EXPECT_EQ(plat::statusBarText(kStatusLeiste, 4), languageText(783));
    EXPECT_FALSE(ServerVerbunden.load());
    stopWorker();
}

// The watchdog reconnects to the server the settings name while the user confirms another one:
// the name changes only once the worker has stopped (ThreadSanitizer saw the watchdog read it
// while the window thread wrote it).
TEST_F(DeskSettings, ConfirmingAServerWhileTheWatchdogReconnectsChangesTheNameOnlyWithTheWorkerStopped) {
    const int port = goneServerPort();
    ASSERT_GT(port, 0);
    const ServerTimes before = serverTimes;
    withWorkerStopped([] { serverTimes.reconnect = 2; });  // the worker's reconnection reads it
    clickToolbar(kMenueEinstellungen);
    type(184, "127.0.0.1");
    type(185, std::to_string(port));
    click(118);
    ASSERT_TRUE(workerRunning());
    for (int round = 0; round < 6; ++round) {
        // The worker tries the unreachable server again and again meanwhile.
        const plat::DueTime end = plat::DueTime::after(30);
        while (!end.passed()) steps(1);
        clickToolbar(kMenueEinstellungen);
        type(184, round % 2 == 0 ? "localhost" : "127.0.0.1");
        click(118);
        ASSERT_FALSE(plat::windowExists(kSettingsWindow));
        EXPECT_EQ(ClientServerName, round % 2 == 0 ? "localhost" : "127.0.0.1");
        EXPECT_TRUE(workerRunning());
    }
    stopWorker();
    serverTimes = before;
}

// A confirm stores what the user changed and nothing else: a stored wait of 120 s and a route
// wait of 100 s, longer than their two-digit fields, stay when another value is taken over; a
// value typed into the field is taken.
TEST_F(DeskSettings, AConfirmKeepsEveryStoredValueTheUserDidNotTouch) {
    // Stored as a reading of the preferences stores them, with the worker standing: it reads
    // them as it drives, draws and writes to the buses.
    withWorkerStopped([] {
        AutofahrtWarteZeit = 120;
        AutofahrtFSWartenZeit = 100;
        AutofahrtAnfahrSpeed = 40;
        // Values the lists have no item for: the lists choose nothing and the values stay.
        TasterSize = 7;
        BusZuordnungTabelle[3].port = 9;
    });
    clickToolbar(kMenueEinstellungen);
    ASSERT_TRUE(plat::windowExists(kSettingsWindow));
    type(422, "55");
    click(118);
    ASSERT_FALSE(plat::windowExists(kSettingsWindow));
    EXPECT_EQ(AutofahrtWarteZeit, 120);
    EXPECT_EQ(AutofahrtFSWartenZeit, 100);
    EXPECT_EQ(AutofahrtAnfahrSpeed, 55);
    EXPECT_EQ(TasterSize, 7);
    EXPECT_EQ(BusZuordnungTabelle[3].port, 9);
    clickToolbar(kMenueEinstellungen);
    type(420, "30");
    click(118);
    EXPECT_EQ(AutofahrtWarteZeit, 30);
    EXPECT_EQ(AutofahrtFSWartenZeit, 100);
}

// The delays take up to 255 as their labels say, and a stored route wait of 250 s shows and stays
// as 250: none of them turns negative on its way through a byte.
TEST_F(DeskSettings, DelaysAndWaitsBeyondASignedByteStayWhole) {
    withWorkerStopped([] { AutofahrtFSWartenZeit = 250; });  // the worker's automatic runs read it
    clickToolbar(kMenueEinstellungen);
    ASSERT_TRUE(plat::windowExists(kSettingsWindow));
    EXPECT_EQ(plat::gadgetText(428), "250");
    type(421, "200");
    type(426, "255");
    click(118);
    ASSERT_FALSE(plat::windowExists(kSettingsWindow));
    EXPECT_EQ(AutofahrtAnfahrDel, 200);
    EXPECT_EQ(AutofahrtAbbremsDel, 255);
    EXPECT_EQ(AutofahrtFSWartenZeit, 250);
    ZozuriridEinstellungenSchreibenPr();
    withWorkerStopped([] {
        AutofahrtAnfahrDel = AutofahrtAbbremsDel = AutofahrtFSWartenZeit = 0;
        ZozuriridEinstellungenLesenPr();
    });
    EXPECT_EQ(AutofahrtAnfahrDel, 200);
    EXPECT_EQ(AutofahrtAbbremsDel, 255);
    EXPECT_EQ(AutofahrtFSWartenZeit, 250);
}

TEST_F(DeskSettings, TakingOverRedrawsTheDiagramAndRestartsTheWorker) {
    HauptMenueAuswertenPr(kMenueGleisbildLaden);
    steps();
    ASSERT_TRUE(GleisbildGeladen);
    const auto prefsBefore = fs::last_write_time("RX_PREF_Alle_Client_V3.pref");
    constexpr plat::Colour kFree = 0x3366CC, kBack = 0x00EEDD;
    auto takeOver = [&](int width) {
        clickToolbar(kMenueEinstellungen);
        colour_ = kBack;
        click(120);
        colour_ = kFree;
        click(121);
        type(145, std::to_string(width));
        click(118);
        ASSERT_FALSE(plat::windowExists(kSettingsWindow));
    };
    takeOver(1);
    EXPECT_TRUE(workerRunning());
    const int thin = countColour(kFree);
    EXPECT_GT(thin, 0);
    EXPECT_GT(countColour(kBack), 1000 * 700 / 2);
    // A command queued while the worker is away runs after the restart.
    stopWorker();
    MeldungEinreihenPr("nach dem Neustart");
    takeOver(5);
    EXPECT_TRUE(workerRunning());
    EXPECT_GT(countColour(kFree), 3 * thin);
    const plat::DueTime end = plat::DueTime::after(2000);
    while (!desktest::messageLogged("nach dem Neustart") && !end.passed()) steps(1);
    EXPECT_TRUE(desktest::messageLogged("nach dem Neustart"));
    EXPECT_EQ(BlockDicke, 5);
    EXPECT_EQ(fs::last_write_time("RX_PREF_Alle_Client_V3.pref"), prefsBefore);  // nothing written
    for (int n = 1; n <= kPortCount; ++n) EXPECT_EQ(PortTabelle[n].zustand.load(), PortZustandGeschlossen);
}

}  // namespace
RXV_GUI_TEST_MAIN
