// What a layout read leaves of the layout before it: a push-button hold in progress still ends
// on time on the bus; a push-button group's switch-off and a redraw waiting for the old layout
// never act on the new one.
#include <QImage>
#include <QTest>
#include <string>

#include "common/desk_preferences.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/interlocking_buttons.h"
#include "desk/shell/shell.h"
#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "tests/desk/desk_window_fixture.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/window_check.h"

namespace {

class DeskLayoutRead : public deskwindows::DeskWindowTest {
  protected:
    void openLayoutAgain() {
        GleisbildGeladen = false;
        wincheck::chooseMenuItem(kHauptMenue, kMenueGleisbildLaden);
        ASSERT_TRUE(runUntil([] { return GleisbildGeladen; }, 10000));
    }
    static int bit(int address, int b) { return (busByte(0, address) >> (b - 1)) & 1; }
};

// Push button 2 (a hold of 500 ms, bus 0 address 40 bit 2) clicked just before the layout is
// opened again: its bit still goes off when the hold ends.
TEST_F(DeskLayoutRead, AButtonHoldInProgressEndsOnTimeAfterARead) {
    startIn(1);
    ASSERT_EQ(TasterTabelle[2].adresse, 40);
    ASSERT_EQ(TasterTabelle[2].bit, 2);
    TasterKlickPr(2);
    ASSERT_TRUE(runUntil([] { return bit(40, 2) == 1; }, 3000));
    openLayoutAgain();
    EXPECT_TRUE(runUntil([] { return bit(40, 2) == 0; }, 3000)) << "the held bit stays on";
}

// The worker changes the tables while it carries out a command, under the command list's lock:
// the test reads them under it too.
template <class Read>
auto underCommands(Read read) {
    std::lock_guard<plat::RecursiveLock> q(AuftragsListeMutex);
    return read();
}

// The switch-off a push-button group's pre-pass queues for member n.
AuftragDaten groupSwitchOff(int n) {
    return AuftragDaten{AuftragTaster, n, 2, 6, 0, 0, 0, {}, {}};
}

// A group's switch-off due 200 ms later (as the group's pre-pass queues it) never switches off
// the new layout's push button of that number.
TEST_F(DeskLayoutRead, AGroupSwitchOffOfTheOldLayoutLeavesTheNewLayoutsButtonAlone) {
    startIn(1);
    {
        std::lock_guard<plat::RecursiveLock> q(AuftragsListeMutex);
        AuftragsZeitListe.push_back({plat::DueTime::after(200), groupSwitchOff(1)});
    }
    openLayoutAgain();
    queueCommand(AuftragTaster, 1, 1, 1);
    ASSERT_TRUE(runUntil([] { return underCommands([] { return TasterTabelle[1].zustand == 1; }); }, 3000));
    runUntil([] { return false; }, 500);
    EXPECT_TRUE(underCommands([] { return TasterTabelle[1].zustand == 1; }));
}

// A block redraw in the occupied colour queued just before another layout opens is never drawn
// on it: the free block shows in the free colour.
TEST_F(DeskLayoutRead, ARedrawQueuedForTheOldLayoutIsNotDrawnOnTheNewOne) {
    startIn(1);
    int block = 0;
    for (int b = 1; b < static_cast<int>(BlockTabelle.size()) && !block; ++b)
        if (BlockTabelle[static_cast<size_t>(b)].segmentAnzahl > 0) block = b;
    ASSERT_GT(block, 0);
    queueDrawing(ObjektTypBlock, block, FarbTabelle[ColBlockOccupied], 1);
    openLayoutAgain();
    runUntil([] { return drawQueueLength() == 0; }, 2000);
    runUntil([] { return false; }, 200);
    const BlockSegmentEntry& s =
        BlockSegmentListe[static_cast<size_t>(BlockTabelle[static_cast<size_t>(block)].ersterSegment)];
    const QImage diagram = plat::imageCopy(kDiagramImage);
    const QRgb shown = diagram.pixel((s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2);
    const uint32_t occupied = static_cast<uint32_t>(FarbTabelle[ColBlockOccupied]);
    const QRgb red = qRgb(occupied & 0xFF, (occupied >> 8) & 0xFF, (occupied >> 16) & 0xFF);
    EXPECT_NE(shown & 0xFFFFFF, red & 0xFFFFFF);
}

// A bit-setter row shown switched on keeps following its address after a layout read: its eight
// registrations are made again.
TEST_F(DeskLayoutRead, ASwitchedOnBitSetterRowIsRegisteredAgainAtARead) {
    startIn(1);
    // The worker shows the switched-on rows' bits as it runs: the row is set while it stands.
    withWorkerStopped([] {
        StellerTabelle[1][0] = 0;
        StellerTabelle[1][1] = 50;
        StellerTabelle[1][2] = 1;
    });
    const auto registered = [] {
        std::lock_guard<plat::RecursiveLock> q(AuftragsListeMutex);
        int bits = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const AddressCell& z = AdressTabelle[0][50][bit];
            if (!z.erster) continue;
            auto it = z.erster.it;
            for (int32_t e = 0; e < z.anzahl && it != AdressEintragListe.end(); ++e, ++it)
                if (it->art == ObjektTypSteller && it->nummer == 1) ++bits;
        }
        return bits;
    };
    wincheck::clickToolBarButton(kToolbar, kKnopfSteller);
    ASSERT_TRUE(runUntil([&] { return registered() == 8; }, 3000));
    openLayoutAgain();
    runUntil([] { return false; }, 100);
    EXPECT_EQ(registered(), 8);

    // Opened again while the worker stands: its queued registrations are the old index's, and
    // the read registers the row once.
    wincheck::clickToolBarButton(kToolbar, kKnopfSteller);
    ASSERT_TRUE(runUntil([&] { return registered() == 0; }, 3000));
    stopWorker();
    wincheck::clickToolBarButton(kToolbar, kKnopfSteller);
    openLayoutAgain();
    runUntil([] { return commandListLength() == 0; }, 2000);
    EXPECT_EQ(registered(), 8);
}

// A new push-button size confirmed in the settings window is drawn and hit at once: a large
// button takes the cells two to the left of its place too.
TEST_F(DeskLayoutRead, ANewButtonSizeTakesEffectWhenTheSettingsAreConfirmed) {
    startIn(1);
    ASSERT_EQ(buttonSize, 10);
    const TasterDaten& t = TasterTabelle[1];
    ASSERT_GT(t.zellenAnzahl, 0);
    const ButtonCell& place = TasterZellenListe[static_cast<size_t>(t.ersteZelle)];
    const int cx = place.x / 5 - 2, cy = place.y / 5;
    const auto hit = [&] {
        const GridCell* z = gridCell(cx, cy);
        return z && z->art == ObjektTypTaster && z->nummer == 1;
    };
    ASSERT_FALSE(hit());
    wincheck::chooseMenuItem(kHauptMenue, kMenueEinstellungen);
    ASSERT_TRUE(runUntil([] { return plat::windowExists(kEinstellungenFenster); }, 3000));
    plat::setGadgetState(159, (14 - 6) / 2);
    wincheck::clickGadget(118);
    ASSERT_TRUE(runUntil([] { return !plat::windowExists(kEinstellungenFenster); }, 3000));
    EXPECT_EQ(buttonSize, 14);
    EXPECT_TRUE(hit());
}

// Push button 2's hold of 500 ms ends on time while the open-file requester of a layout or a
// timetable is held open: the worker that times it is not stopped for the requester.
TEST_F(DeskLayoutRead, AButtonHoldEndsOnTimeWhileAnOpenRequesterIsHeldOpen) {
    struct Case {
        int menuItem;
        std::string file;
    };
    for (const Case& c : {Case{kMenueGleisbildLaden, "/Stellwerk/Bahnhof.bws"},
                          Case{kMenueFahrplanLaden, "/Fahrplan/Bahnhof.fp3"}}) {
        SCOPED_TRACE(c.file);
        startIn(1);
        TasterKlickPr(2);
        ASSERT_TRUE(runUntil([] { return bit(40, 2) == 1; }, 3000));
        const plat::MsStamp clicked = plat::MsStamp::now();
        bool asked = false;
        uint64_t offAfter = 0;
        plat::setRequesterAnswerHook([&](const plat::RequesterCall& call) {
            plat::RequesterAnswer a;
            a.code = plat::IdOk;
            if (call.kind != plat::RequesterKind::OpenFile) return a;
            // The requester stays open for 1.5 s, or until the hold has ended.
            asked = true;
            const plat::DueTime closes = plat::DueTime::after(1500);
            while (bit(40, 2) == 1 && !closes.passed()) plat::sleepMs(5);
            offAfter = bit(40, 2) == 0 ? clicked.age() : 0;
            a.text = folder_ + c.file;
            return a;
        });
        wincheck::chooseMenuItem(kHauptMenue, c.menuItem);
        ASSERT_TRUE(runUntil([&] { return asked; }, 5000));
        runUntil([] { return workerRunning(); }, 3000);
        EXPECT_GT(offAfter, 0u) << "the held bit stays on while the requester is open";
        EXPECT_LT(offAfter, 1200u);
        TearDown();
        SetUp();
    }
}

// Commands queued for the layout on screen and not yet run when another layout is read (a
// click, and a group's switch-off already due and moved into the command list) never act on
// the new layout's push button of that number.
TEST_F(DeskLayoutRead, CommandsQueuedForTheOldLayoutDoNotRunOnTheNewOne) {
    startIn(1);
    stopWorker();
    const int before = TasterTabelle[1].zustand;
    TasterKlickPr(1);
    openLayoutAgain();
    runUntil([] { return commandListLength() == 0; }, 2000);
    runUntil([] { return false; }, 300);
    EXPECT_EQ(underCommands([] { return TasterTabelle[1].zustand; }), before) << "the old layout's click ran";

    // Button 1 on (the server hears it, so the new layout shows it on), then a due switch-off of
    // the old layout's group waits in the command list while the layout is read.
    queueCommand(AuftragTaster, 1, 1, 1);
    ASSERT_TRUE(runUntil([] { return underCommands([] { return TasterTabelle[1].zustand == 1; }); }, 3000));
    stopWorker();
    {
        std::lock_guard<plat::RecursiveLock> q(AuftragsListeMutex);
        AuftragsListe.push_back(groupSwitchOff(1));
    }
    openLayoutAgain();
    ASSERT_EQ(underCommands([] { return TasterTabelle[1].zustand; }), 1);
    runUntil([] { return commandListLength() == 0; }, 2000);
    runUntil([] { return false; }, 300);
    EXPECT_EQ(underCommands([] { return TasterTabelle[1].zustand; }), 1) << "the old group's switch-off ran";
}

}  // namespace

RXV_GUI_TEST_MAIN
