// Windows come back where the user left them under a real window manager: the test starts its
// own X server (Xvfb) and window manager (openbox), and opens, moves, saves and closes each kind
// of window the programs keep the place of, ten rounds through the shared preference file. It
// skips, saying why, where the machine has no Xvfb or openbox. The window asked last to be
// active is the active one there too.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>
#include <memory>

#include "common/geometry.h"
#include "common/shared_preferences.h"
#include "layout/services.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "temp_folder.h"
#include "tests/support/font_caches.h"

namespace {

std::string g_skipReason;  // empty: the display has a window manager

// Pumps the layer's events until `done` holds; false after a generous limit that only a
// failing wait reaches.
template <class Cond>
bool pumpUntil(Cond done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 30000) return false;
        plat::waitWindowEvent(20);
    }
    return true;
}

// True once the window is on the screen and the window manager has told its frame.
bool framed(int nr) {
    QWidget* w = plat::windowWidget(nr);
    QWindow* h = w ? w->windowHandle() : nullptr;
    return h && h->isExposed() && !h->frameMargins().isNull();
}

// Where the window's frame stands on the screen, as the window system tells it now.
QPoint frameCorner(int nr) {
    QWidget* w = plat::windowWidget(nr);
    QWindow* h = w ? w->windowHandle() : nullptr;
    return h ? h->framePosition() : QPoint(-1, -1);
}

struct Kind {
    const char* what;
    int window;
    int flags;
    bool menuBar;
    bool inTheCorner = false;  // moved to the screen's bottom right corner, its frame's last pixels on it
};

constexpr int kMainFlags = plat::WinSystemMenu | plat::WinTitleBar | plat::WinSizeGadget |
                           plat::WinMinimizeGadget | plat::WinMaximizeGadget;

class WindowPlacesUnderAWindowManager : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        if (!g_skipReason.empty()) GTEST_SKIP() << g_skipReason;
        // The places are judged against this display's screen, as the programs judge them.
        services.screen = [] {
            return ScreenMetrics{plat::screenWidth(), plat::screenHeight(), plat::virtualScreenWidth(),
                                 plat::virtualScreenHeight(), plat::monitorCount()};
        };
        resetSharedPreferences();
        FensterStandardLesenPr();
        AlleEinstellungenLesenPr();
    }
    void TearDown() override {
        for (int nr : {1, 0}) {
            plat::closeWindow(nr);
            markWindowClosed(nr);
        }
        plat::setMainWindow(-1);
        plat::flushEvents();
        services.screen = nullptr;
    }
    TempFolder folder;
};

TEST_P(WindowPlacesUnderAWindowManager, TenRoundsLeaveTheSavedGeometryWhereTheFirstPutIt) {
    const Kind k = GetParam();
    if (k.window != 0) {
        // The main window is open, and owns the window under test.
        plat::setMainWindow(0);
        ASSERT_TRUE(openAtStoredPlace(0, "Main", kMainFlags, -1));
        ASSERT_TRUE(pumpUntil([] { return framed(0); }));
    }
    FensterGeometrieDaten first{};
    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(openAtStoredPlace(k.window, k.what, k.flags, -1));
        if (k.menuBar) {
            ASSERT_TRUE(plat::createMenu(70, k.window));
            plat::menuTitle("File");
            plat::menuItem(71, "End");
        }
        ASSERT_TRUE(pumpUntil([&] { return framed(k.window); }));
        if (round > 1) {
            // On the screen, not only in the numbers: the frame stands where the last round saved it.
            const QPoint saved(first.x, first.y);
            EXPECT_TRUE(pumpUntil([&] { return frameCorner(k.window) == saved; }))
                << "frame at " << frameCorner(k.window).x() << ", " << frameCorner(k.window).y();
        }
        QPoint moved(233, 147);
        if (round == 1) {
            // The user moves the window once; every later round leaves it alone.
            if (k.inTheCorner) {
                const QRect frame = plat::windowWidget(k.window)->windowHandle()->frameGeometry();
                const QRect screen = QGuiApplication::primaryScreen()->geometry();
                moved = QPoint(screen.right() + 1 - frame.width(), screen.bottom() + 1 - frame.height());
            }
            plat::moveWindow(k.window, moved.x(), moved.y());
            ASSERT_TRUE(pumpUntil([&] {
                return plat::windowX(k.window) == moved.x() && plat::windowY(k.window) == moved.y();
            })) << "at "
                << plat::windowX(k.window) << ", " << plat::windowY(k.window);
        }
        FensterPositionMerkenPr(storedWindowHandle(k.window));
        plat::closeWindow(k.window);
        markWindowClosed(k.window);
        if (k.menuBar) plat::freeMenu(70);
        bool written = false;
        AlleEinstellungenSchreibenPr(&written);
        ASSERT_TRUE(written);
        resetSharedPreferences();
        FensterStandardLesenPr();
        AlleEinstellungenLesenPr();
        const FensterGeometrieDaten& g = FensterGeometrieTabelle[k.window];
        if (round == 1) {
            first = g;
            EXPECT_EQ(g.x, moved.x());
            EXPECT_EQ(g.y, moved.y());
            continue;
        }
        EXPECT_EQ(g.x, first.x);
        EXPECT_EQ(g.y, first.y);
        EXPECT_EQ(g.width, first.width);
        EXPECT_EQ(g.height, first.height);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WindowPlacesUnderAWindowManager,
    ::testing::Values(Kind{"main window with a menu bar", 0, kMainFlags, true},
                      Kind{"owned sizeable window", 1, kMainFlags, false},
                      Kind{"owned fixed-size window", 1, plat::WinSystemMenu | plat::WinTitleBar, false},
                      Kind{"owned tool window", 1, plat::WinTool | plat::WinSystemMenu | plat::WinTitleBar,
                           false},
                      Kind{"owned sizeable window in the corner", 1, kMainFlags, false, true},
                      Kind{"owned fixed-size window in the corner", 1,
                           plat::WinSystemMenu | plat::WinTitleBar, false, true}),
    [](const ::testing::TestParamInfo<Kind>& info) { return std::to_string(info.index); });

// The window asked last to be active is the active one, also where it was asked for while the
// window system was still putting an earlier window on the screen: the launcher's start shows
// its main window and the panel it owns, activates the panel, then the main window.
TEST(ActivationUnderAWindowManager, TheWindowAskedLastIsActive) {
    if (!g_skipReason.empty()) GTEST_SKIP() << g_skipReason;
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        plat::setMainWindow(0);
        ASSERT_TRUE(plat::openWindow(0, 0, 0, 500, 300, "Main",
                                     plat::WinSystemMenu | plat::WinTitleBar | plat::WinMinimizeGadget |
                                         plat::WinScreenCentered | plat::WinInvisible));
        ASSERT_TRUE(plat::openWindow(1, 100, 100, 200, 150, "", plat::WinBorderless | plat::WinInvisible, 0));
        plat::activateWindow(0);
        plat::showWindow(0, true);
        plat::showWindow(1, true);
        plat::activateWindow(1);
        plat::waitWindowEvent(1);
        plat::activateWindow(0);
        ASSERT_TRUE(pumpUntil([] {
            QWidget* panel = plat::windowWidget(1);
            return framed(0) && panel && panel->windowHandle() && panel->windowHandle()->isExposed();
        }));
        // Once the window system has settled.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 500) plat::waitWindowEvent(20);
        EXPECT_EQ(plat::activeWindow(), 0);
        for (int nr : {1, 0}) plat::closeWindow(nr);
        plat::setMainWindow(-1);
        plat::flushEvents();
    }
}

// Window 0, opened at 37,41 and shown: its frame comes to 37,41 on the screen; it is closed then.
void expectFramedAtItsPlaceThenClose() {
    ASSERT_TRUE(pumpUntil([] { return framed(0); }));
    EXPECT_TRUE(pumpUntil([] { return frameCorner(0) == QPoint(37, 41); }))
        << "frame at " << frameCorner(0).x() << ", " << frameCorner(0).y();
    EXPECT_EQ(plat::windowX(0), 37);
    EXPECT_EQ(plat::windowY(0), 41);
    plat::closeWindow(0);
    plat::flushEvents();
}

// A window the program placed itself stands at its place once it shows, also where the window
// manager puts a new window where it likes first (here it centres every window of this title).
TEST(PlacingUnderAWindowManager, AWindowTheManagerPlacesElsewhereComesToItsPlace) {
    if (!g_skipReason.empty()) GTEST_SKIP() << g_skipReason;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int flags = plat::WinSystemMenu | plat::WinTitleBar |
                          (round % 2 == 0 ? plat::WinMinimizeGadget : plat::WinSizeGadget);
        ASSERT_TRUE(
            plat::openWindow(0, 37, 41, 500, 300, "Placed by the program", flags | plat::WinInvisible));
        plat::resizeWindow(0, -1, 280);
        plat::showWindow(0, true);
        expectFramedAtItsPlaceThenClose();
    }
}

// A window that the window manager frames after its last resize comes to its place as well. The
// launcher sizes its main window while hidden and shows it; where the manager was busy (another
// program's windows going, as when a program ends and starts the launcher), the toolkit learnt
// the new size before the manager framed the window, and its own copy of the frame, taken with
// that size and not again, stayed empty: the launcher stood with its own area at the corner meant
// for its frame (a border's width left of and a caption's height above its place). Here the size
// comes from the window system before the window shows, as it did then.
TEST(PlacingUnderAWindowManager, AWindowFramedAfterItsLastResizeComesToItsPlace) {
    if (!g_skipReason.empty()) GTEST_SKIP() << g_skipReason;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(plat::openWindow(
            0, 37, 41, 500, 300, "Framed late",
            plat::WinSystemMenu | plat::WinTitleBar | plat::WinSizeGadget | plat::WinInvisible));
        QWindow* h = plat::windowWidget(0)->windowHandle();
        ASSERT_NE(h, nullptr);
        const uint32_t height = 280;
        xcb_configure_window(x11->connection(), xcb_window_t(h->winId()), XCB_CONFIG_WINDOW_HEIGHT, &height);
        xcb_flush(x11->connection());
        ASSERT_TRUE(pumpUntil([h] { return h->geometry().height() == 280; }));
        plat::showWindow(0, true);
        expectFramedAtItsPlaceThenClose();
    }
}

// The X server and the window manager of the test, ended by their process ids.
struct ServerAndManager {
    QProcess server;
    QProcess manager;
    QString configFile;
    ~ServerAndManager() {
        if (!configFile.isEmpty()) QFile::remove(configFile);
        for (QProcess* p : {&manager, &server}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(10000)) p->kill();
            p->waitForFinished(10000);
        }
    }
};

// Reads what the process writes until `marker` comes (true) or it stops writing (false).
bool readUntil(QProcess& p, const QByteArray& marker, QByteArray& said) {
    while (!said.contains(marker) && p.waitForReadyRead(30000)) said += p.readAllStandardOutput();
    return said.contains(marker);
}

// Starts Xvfb and openbox; the display's name, or empty with the reason in g_skipReason.
std::string startDisplay(ServerAndManager& d) {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString openbox = QStandardPaths::findExecutable("openbox");
    if (xvfb.isEmpty() || openbox.isEmpty()) {
        g_skipReason = "needs Xvfb and openbox on the PATH (apt-get install xvfb openbox); not found: " +
                       std::string(xvfb.isEmpty() ? "Xvfb " : "") + (openbox.isEmpty() ? "openbox" : "");
        return {};
    }
    // The server picks a free display and writes its number once it takes connections.
    d.server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"});
    QByteArray number;
    if (!readUntil(d.server, "\n", number)) {
        g_skipReason = "Xvfb did not start";
        return {};
    }
    const std::string display = ":" + number.trimmed().toStdString();
    // openbox runs its start-up command once it manages the screen.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display));
    d.manager.setProcessEnvironment(env);
    // Windows of one title are centred by the window manager whatever place they ask for.
    static const QByteArray config =
        "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><applications>"
        "<application title=\"Placed by the program\"><position force=\"yes\"><x>center</x><y>center</y>"
        "</position></application></applications></openbox_config>\n";
    const QString configFile =
        QDir::temp().filePath(QStringLiteral("rxv_openbox_%1.xml").arg(QCoreApplication::applicationPid()));
    QFile file(configFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) {
        g_skipReason = "cannot write the window manager's configuration";
        return {};
    }
    file.close();
    d.configFile = configFile;
    d.manager.start(openbox, {"--config-file", configFile, "--startup", "echo window-manager-ready"});
    QByteArray said;
    if (!readUntil(d.manager, "window-manager-ready", said)) {
        g_skipReason = "openbox did not start";
        return {};
    }
    return display;
}

}  // namespace

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libdbus\nleak:libglib\nleak:libQt6Gui\nleak:libQt6Core\n"
           "leak:libQt6Widgets\nleak:libxkbcommon\nleak:libxcb\nleak:libX11\n";
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    static int qargc = 1;
    static char name[] = "window_places_wm";
    static char* qargv[] = {name, nullptr};
    auto display = std::make_unique<ServerAndManager>();
    const std::string shown = startDisplay(*display);
    if (shown.empty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", shown.c_str());
    }
    if (!plat::initGui(qargc, qargv)) return 2;
    testfonts::loadFontCaches();
    const int rc = RUN_ALL_TESTS();
    plat::shutdownGui();
    display.reset();
    return rc;
}
