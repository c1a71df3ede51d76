// The track-diagram editor's windows as a user opens them: one row each
// (tests/support/window_check.h). The editor runs with the sample layout open.
#pragma once
#include <QTest>
#include <vector>

#include "common/program_windows.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/import_v2.h"
#include "layout/tables.h"
#include "tests/support/settings_window_rows.h"
#include "tests/support/window_check.h"

namespace editorwindows {

// The object dialogs' windows.
constexpr int kBlockFenster = 29, kBlockLoeschFenster = 30, kSchrankeFenster = 67, kWeicheFenster = 39,
              kSignalFenster = 40, kTasterFenster = 46, kLedFenster = 47, kAnzeigeFenster = 48,
              kDrehscheibeFenster = 49;

inline std::function<void()> menu(int item) {
    return [item] { wincheck::chooseMenuItem(kEditorMenue, item); };
}
inline std::function<void()> tool(int item) {
    return [item] { wincheck::clickToolBarButton(kEditorToolbar, item); };
}
// A click on the diagram where `where` says (read when the step runs: the layout is loaded).
inline std::function<void()> clickOn(std::function<QPoint()> where) {
    return [where] {
        if (QWidget* area = plat::gadgetWidget(kZeichenBildGadget))
            QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, where());
    };
}
// A right click on the diagram while a pick waits for its object (its status line ends in "Esc =
// Abbruch"): ends a command that opens the dialog of each object clicked. Given as several steps:
// on a slow machine the closing dialog's own loop may still take the first click.
inline std::function<void()> rightClick() {
    return [] {
        const std::string& hint = T(163);
        const std::string& shown = AktuelleMeldung;
        const bool picking =
            shown.size() >= hint.size() && shown.compare(shown.size() - hint.size(), hint.size(), hint) == 0;
        if (QWidget* area = plat::gadgetWidget(kZeichenBildGadget); area && picking)
            QTest::mouseClick(area, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    };
}
template <class Cell>
QPoint firstCell(const std::vector<Cell>& cells) {
    return cells.empty() ? QPoint(0, 0) : QPoint(cells.front().x + 2, cells.front().y + 2);
}

// A point on the first level block segment long enough to hit.
inline QPoint firstStraightBlock() {
    for (const BlockSegmentEntry& s : BlockSegmentListe)
        if (s.y1 == s.y2 && s.x2 - s.x1 > 20) return QPoint(s.x1 + 12, s.y1 + 1);
    return QPoint(0, 0);
}

inline std::vector<wincheck::WindowOpening> rows() {
    using wincheck::WindowOpening;
    std::vector<WindowOpening> r;
    r.push_back(WindowOpening("main window", kEditorFenster).stays());
    r.push_back(wincheck::startNoticeRow([] { StartFensterPr("Start: " + T(40)); }));
    r.push_back(WindowOpening("turnout palette", kWeichenPalette).opens(tool(17)).closes(tool(15)).palette());
    r.push_back(WindowOpening("signal palette", kSignalPalette).opens(tool(18)).closes(tool(15)).palette());
    r.push_back(wincheck::settingsWindowRow(menu(27), [] { wincheck::clickGadget(119); }));
    r.push_back(WindowOpening("address list", kAdressListeFenster).opens(menu(47)));
    r.push_back(WindowOpening("block list", kBlockListeFenster).opens(menu(48)));
    r.push_back(WindowOpening("turnout list", kWeicheListeFenster).opens(menu(49)));
    r.push_back(WindowOpening("signal list", kSignalListeFenster).opens(menu(50)));
    r.push_back(WindowOpening("button list", kTasterListeFenster).opens(menu(51)));
    r.push_back(WindowOpening("LED list", kLedListeFenster).opens(menu(52)));
    r.push_back(WindowOpening("detector list", kDrmListeFenster).opens(menu(468)));
    r.push_back(WindowOpening("bus change", kFenster65).opens(menu(470)));
    // The object dialogs: the command picks the object the user clicks next.
    // These two open the dialog of each object clicked until a right click.
    r.push_back(WindowOpening("turnout dialog", kWeicheFenster)
                    .opens(menu(476))
                    .then(clickOn([] { return firstCell(WeicheZellenListe); }))
                    .afterClosing(rightClick())
                    .afterClosing(rightClick())
                    .afterClosing(rightClick()));
    r.push_back(WindowOpening("signal dialog", kSignalFenster).opens(menu(496)).then(clickOn([] {
        return firstCell(SignalZellenListe);
    })));
    r.push_back(WindowOpening("button dialog", kTasterFenster)
                    .opens(menu(518))
                    .then(clickOn([] { return firstCell(TasterZellenListe); }))
                    .values({816, 817}));  // the colour swatches
    r.push_back(WindowOpening("LED dialog", kLedFenster)
                    .opens(menu(535))
                    .then(clickOn([] { return firstCell(LedZellenListe); }))
                    .afterClosing(rightClick())  // the next LED asked for: cancelled
                    .values({818, 819}));        // the colour swatches
    r.push_back(WindowOpening("display dialog", kAnzeigeFenster).opens(menu(596)).then(clickOn([] {
        return firstCell(VAnzeigeZellenListe);
    })));
    r.push_back(WindowOpening("turntable dialog", kDrehscheibeFenster)
                    .opens(menu(612))
                    .then(clickOn([] {
                        for (const DrehscheibeDaten& d : DrehscheibeTabelle)
                            if (d.mitteX > 0) return QPoint(d.mitteX, d.mitteY);
                        return QPoint(0, 0);
                    }))
                    .values({876}));  // its caption is the text left of it
    r.push_back(WindowOpening("block dialog", kBlockFenster)
                    .opens(menu(440))
                    .then(clickOn(firstStraightBlock))
                    .afterClosing(rightClick())
                    .afterClosing(rightClick())
                    .afterClosing(rightClick()));
    // Deleting a block goes on to the next block clicked, until a right click ends it; closing
    // the window deletes nothing.
    r.push_back(WindowOpening("block deletion", kBlockLoeschFenster)
                    .opens(menu(450))
                    .then(clickOn(firstStraightBlock))
                    .afterClosing(rightClick())
                    .afterClosing(rightClick())
                    .afterClosing(rightClick())
                    .afterClosing(rightClick()));
    // Blocks marked with the rubber band are deleted together; closing the window keeps them.
    r.push_back(WindowOpening("marked blocks deletion", kBlockLoeschenFenster)
                    .opens([] {
                        MarkierteObjektListe.clear();
                        for (const BlockSegmentEntry& s : BlockSegmentListe)
                            if (s.block > 0) {
                                MarkierteObjektListe.push_back({ObjektTypBlock, s.block});
                                break;
                            }
                    })
                    .then([] { wincheck::chooseMenuItem(kMarkierPopup, 867); }));
    // An older installation's layout: the requester is answered by the test with a name. The rows
    // before may have left the diagram changed, which would ask first.
    r.push_back(WindowOpening("old layout import", kImportFenster)
                    .opens([] { GleisbildGeaendert = false; })
                    .then(menu(13))
                    .values({360, 361}));
    // A new barrier: placed by a click, then its dialog.
    r.push_back(WindowOpening("barrier dialog", kSchrankeFenster)
                    .opens(tool(26))
                    .then(clickOn([] { return QPoint(300, 300); }))
                    .afterClosing(tool(15)));
    r.push_back(WindowOpening("open layout requester", -1).opens(menu(3)));
    return r;
}

}  // namespace editorwindows
