// The GUI forms of the timetable editor's program services, connected as every program's
// start-up connects them: requesters, the warning box, the window title, the timetable view.
#include <gtest/gtest.h>

#include "common/program_services.h"
#include "layout/services.h"
#include "tests/support/gui_test_main.h"

RXV_GUI_TEST_MAIN

namespace {

TEST(ProgramServicesGui, RequestersWarningBoxTitleAndTimetableView) {
    constexpr int kWindow = 7;
    // Opened under another title, so the title check further down can pass only if the service
    // really reached this window.
    ASSERT_TRUE(plat::openWindow(kWindow, 0, 0, 200, 100, "alt", plat::WinTitleBar));
    int shown = 0;
    ProgramParts parts;
    parts.mainWindow = kWindow;
    parts.showTimetable = [&] { ++shown; };
    connectProgramServices(parts);

    std::vector<plat::RequesterCall> calls;
    // Answers each requester without a user and records what it was asked. The hook refers to the
    // local calls, so it is taken out again before the checks that may end the test early.
    plat::setRequesterAnswerHook([&](const plat::RequesterCall& c) {
        calls.push_back(c);
        plat::RequesterAnswer a;
        a.code = plat::IdOk;
        // The save answer has no extension and is expected back unchanged: the service does not
        // add one from the pattern.
        a.text = c.kind == plat::RequesterKind::SaveFile ? "/tmp/neu" : "/tmp/alt.fpw";
        return a;
    });
    EXPECT_EQ(saveFileRequest("Speichern", "plan.fp3", "Fahrplan|*.fp3"), "/tmp/neu");
    EXPECT_EQ(openFileRequest("Import", "plan.fp3", "Alt|*.fpw"), "/tmp/alt.fpw");
    showWarningBox("WARNUNG", "Gleicher Wert");
    plat::setRequesterAnswerHook({});
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, plat::RequesterKind::SaveFile);
    EXPECT_EQ(calls[0].title, "Speichern");
    EXPECT_EQ(calls[0].text, "plan.fp3");
    EXPECT_EQ(calls[0].pattern, "Fahrplan|*.fp3");
    EXPECT_EQ(calls[1].kind, plat::RequesterKind::OpenFile);
    EXPECT_EQ(calls[2].kind, plat::RequesterKind::Message);
    EXPECT_EQ(calls[2].title, "WARNUNG");
    EXPECT_TRUE(calls[2].flags & plat::MbIconWarning);

    setMainWindowTitle("   Fahrplan");
    EXPECT_EQ(plat::windowTitle(kWindow), "   Fahrplan");
    showTimetableAgain();
    EXPECT_EQ(shown, 1);
    plat::closeWindow(kWindow);
    // The connected services reach the local shown through a reference, so the global is emptied
    // before shown goes out of scope.
    services = ProgramServices{};
}

}  // namespace
