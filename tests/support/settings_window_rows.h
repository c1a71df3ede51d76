// The shared settings window (window 13) as a row of a program's window table: the desk, the
// track-diagram editor and the launcher open the same window. Also the start notice (window 68).
#pragma once
#include <functional>
#include <vector>

#include "platform/gui.h"
#include "tests/support/window_check.h"

namespace wincheck {

constexpr int kSettingsWindowNr = 13;
constexpr int kSettingsPanel = 117;
constexpr int kSettingsTabs = 10;

// The settings texts the shipped settings language files lack so far: every one but 1 and
// 101 to 103 (numbers 2 to 215 are the window's).
inline std::vector<int> settingsTextsMissing() {
    std::vector<int> n;
    for (int i = 2; i <= 215; ++i)
        if (i < 101 || i > 103) n.push_back(i);
    return n;
}

// The notice a program shows while it starts (window 68), shown as its start-up shows it.
inline WindowOpening startNoticeRow(std::function<void()> show) {
    return WindowOpening("start notice", 68).opens(std::move(show)).closes([] {
        plat::closeWindow(68);
        plat::setWaitCursor(false);
    });
}

inline WindowOpening settingsWindowRow(std::function<void()> open, std::function<void()> close) {
    std::vector<int> values;
    for (int bus = 0; bus <= 8; ++bus) values.push_back(bus == 0 ? 228 : 218 + bus);  // in-use boxes
    for (int bus = 1; bus <= 8; ++bus) values.push_back(246 + bus);                   // SX1 boxes
    return WindowOpening("settings window", kSettingsWindowNr)
        .opens(std::move(open))
        .closes(std::move(close))
        .withViews(tabViews(kSettingsPanel, kSettingsTabs))
        .values(values)
        // The second blue line lists the ports found: empty where there is none.
        .valuesWhere(
            [](int nr) { return plat::gadgetKind(nr) == plat::GadgetKind::Text && plat::gadgetY(nr) == 310; })
        .lacking(settingsTextsMissing());
}

}  // namespace wincheck
