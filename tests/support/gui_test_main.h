// Shared by the GUI tests: the layer's QApplication made once, and event helpers.
#pragma once
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <vector>

#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "tests/support/font_caches.h"

namespace guitest {

// Fetches events until one matches `pred` or `ms` pass; the others are returned in `seen`. The
// default limit only ends a wait that fails: a busy machine may take seconds to deliver an event.
template <class Pred>
bool waitFor(Pred pred, plat::Event* out = nullptr, int ms = 30000,
             std::vector<plat::Event>* seen = nullptr) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (plat::waitWindowEvent(20) == plat::EventNone) continue;
        const plat::Event& e = plat::currentEvent();
        if (pred(e)) {
            if (out) *out = e;
            return true;
        }
        if (seen) seen->push_back(e);
    }
    return false;
}

// Lets queued layer calls and Qt's events run, then drops every event they made.
inline void settle(int ms = 30) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) plat::waitWindowEvent(5);
    plat::flushEvents();
}

}  // namespace guitest

// Every GUI test program makes the layer's application before the tests run. Leaks inside the
// system libraries Qt loads (font config) are not ours; the suppressions are built in so that
// they hold however the test is started.
#define RXV_GUI_TEST_MAIN                                                                            \
    extern "C" const char* __lsan_default_suppressions() {                                           \
        return "leak:libfontconfig\nleak:libdbus\nleak:libglib\nleak:libQt6Gui\nleak:libQt6Core\n"   \
               "leak:libQt6Widgets\nleak:libxkbcommon\n";                                            \
    }                                                                                                \
    int main(int argc, char** argv) {                                                                \
        ::testing::InitGoogleTest(&argc, argv);                                                      \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
        static int qargc = 1;                                                                        \
        static char name[] = "gui_test";                                                             \
        static char* qargv[] = {name, nullptr};                                                      \
        if (!plat::initGui(qargc, qargv)) return 2;                                                  \
        testfonts::loadFontCaches();                                                                 \
        int rc = RUN_ALL_TESTS();                                                                    \
        plat::shutdownGui();                                                                         \
        return rc;                                                                                   \
    }
