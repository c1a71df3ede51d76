// The launcher's windows as a user opens them: one row each (tests/support/window_check.h).
#pragma once
#include <QTest>
#include <vector>

#include "common/language.h"
#include "common/settings_window.h"
#include "launcher/launcher.h"
#include "platform/gui_test_access.h"
#include "tests/support/settings_window_rows.h"
#include "tests/support/window_check.h"

namespace launcherwindows {

constexpr int kBackupPanel = 49;
constexpr int kBackupTabs = 2;

inline std::vector<wincheck::WindowOpening> rows() {
    using wincheck::WindowOpening;
    std::vector<WindowOpening> r;
    r.push_back(WindowOpening("main window", kHauptFenster).stays());
    r.push_back(wincheck::startNoticeRow([] { StartFensterPr("Start: " + languageFileText(115)); }));
    r.push_back(WindowOpening("button panel", kPanelFenster).stays());
    r.push_back(WindowOpening("panel frame", kPanelRahmen).stays());
    r.push_back(wincheck::settingsWindowRow([] { wincheck::clickGadget(11); },
                                            [] { wincheck::clickGadget(kEinstellungenAbbruch); }));
    r.push_back(WindowOpening("backup window", kSicherungFenster)
                    .opens([] { wincheck::clickGadget(8); })
                    .withViews(wincheck::tabViews(kBackupPanel, kBackupTabs)));
    // The web pages open in the desktop browser; without an address a box says so.
    r.push_back(WindowOpening("web page without address", -1).opens([] {
        wincheck::chooseMenuItem(kHauptMenue, 5);
    }));
    r.push_back(WindowOpening("program file missing", -1).opens([] { wincheck::clickGadget(2); }));
    // The end asks about a settings field typed and not taken over; the box's Cancel (its close)
    // keeps the launcher running with the window open.
    r.push_back(WindowOpening("end question about settings not taken over", -1)
                    .opens([] { wincheck::clickGadget(11); })
                    .then([] {
                        QLineEdit* edit = qobject_cast<QLineEdit*>(plat::gadgetWidget(188));
                        if (edit == nullptr) return;
                        edit->setFocus();
                        QTest::keyClick(edit, Qt::Key_End);
                        QTest::keyClick(edit, Qt::Key_X);
                    })
                    .then([] { wincheck::clickGadget(12); }));
    return r;
}

}  // namespace launcherwindows
