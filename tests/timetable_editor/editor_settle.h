// Waiting for the timetable editor by condition: its loop runs until nothing is queued for it,
// also after the toolkit has delivered what it holds (posted events, zero-time timers).
#pragma once
#include <QCoreApplication>

#include "platform/gui.h"
#include "timetable_editor/frame.h"

inline void settleEditor() {
    for (int quiet = 0, i = 0; quiet < 2 && i < 100000; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (plat::pendingEvents() == 0) {
            ++quiet;
            continue;
        }
        quiet = 0;
        fahrplanLoopStep(0);
    }
}
