// What a user types stays where it is typed: every text field of every editor window holds
// exactly the typed text (a character the diagram file cannot store is refused at once with a
// word), no command runs from it, and no key typed in another window reaches the drawing area or
// a waiting tool.
#include <QTest>
#include <QTimer>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "common/program_windows.h"
#include "diagram_editor/import_v2.h"
#include "diagram_editor/tools/tools.h"
#include "platform/gui_test_access.h"
#include "platform/text.h"
#include "tests/diagram_editor/editor_test_install.h"
#include "tests/diagram_editor/editor_windows.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/typing.h"
#include "tests/support/window_check.h"

using editortest::EditorTest;

namespace {

// The sweep's string, with a letter outside Latin-1 that cp1252 holds (the euro sign).
const QString kTyped = guitest::sweepText() + QString::fromUtf8(" €");

// What the drawing area's keys and the tools change, and what shows that a command ran.
struct Observed {
    size_t band = 0;
    int bandActive = 0;
    int lock = 0;
    int tool = 0;
    int changed = 0;
    std::set<int> windows;
    bool operator==(const Observed& o) const {
        return band == o.band && bandActive == o.bandActive && lock == o.lock && tool == o.tool &&
               changed == o.changed && windows == o.windows;
    }
};

Observed observe() {
    Observed o;
    o.band = GummibandListe.size();
    o.bandActive = GummibandAktiv;
    o.lock = RichtungsSperre;
    o.tool = EditModus;
    o.changed = GleisbildGeaendert;
    for (int w = 0; w <= 72; ++w)
        if (plat::windowExists(w)) o.windows.insert(w);
    return o;
}

// The editable field a user types into behind gadget `nr` (nullptr: none, or not reachable now).
QWidget* typingTarget(int nr) {
    QWidget* w = plat::gadgetWidget(nr);
    if (!w || !w->isVisible() || !w->isEnabled()) return nullptr;
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isReadOnly() ? nullptr : e;
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->isReadOnly() ? nullptr : s;
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->isEditable() ? c->lineEdit() : nullptr;
    return nullptr;
}

QString fieldText(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->text();
    return {};
}

// The text the field must hold once `typed` is typed into it emptied: the letters the diagram
// file cannot store are refused.
QString expectedText(QWidget* w, const QString& typed) {
    QString t = guitest::keptOf(w, typed);
    if (auto* e = qobject_cast<QLineEdit*>(w); e && plat::fieldMaxLength(e) < t.size())
        t.truncate(plat::fieldMaxLength(e));
    return t;
}

// What the user types: a number field (digits only, a spin box) gets a number in its range.
QString typedFor(QWidget* w) {
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return QString::number(s->maximum() >= 7 && s->minimum() <= 7 ? 7 : s->minimum());
    if (auto* e = qobject_cast<QLineEdit*>(w); e && e->validator()) return QStringLiteral("42");
    return kTyped;
}

class TypingInFields : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        // No track left open by a test before: an open one would keep every other tool off.
        GummibandAktiv = 0;
        RichtungsSperre = 0;
        ASSERT_TRUE(start());
        calls_.clear();
    }

    // A paused track of the block tool: B would resume it, H lock it, the arrows move its end.
    void pausedTrack() {
        plat::setScrollX(kZeichenScrollGadget, 0);
        plat::setScrollY(kZeichenScrollGadget, 0);
        clickTool(16);
        GummibandListe.clear();
        GummibandAktiv = 0;
        RichtungsSperre = 0;
        for (const QPoint p : {QPoint(100, 100), QPoint(150, 100)}) {
            QTest::mouseMove(drawingArea(), p);
            loop();
            clickArea(p.x(), p.y());
        }
        clickArea(150, 100, Qt::RightButton);
        ASSERT_EQ(GummibandAktiv, 0);
        ASSERT_FALSE(GummibandListe.empty());
    }

    static void typeInto(QWidget* field, const QString& text) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        guitest::typeText(field, text);
    }
};

TEST_F(TypingInFields, LettersTypedIntoTheSettingsWindowOrPressedInAListLeaveThePausedTrack) {
    wincheck::chooseMenuItem(kEditorMenue, 27);
    loop();
    wincheck::chooseMenuItem(kEditorMenue, 48);  // the block list
    loop();
    pausedTrack();
    const Observed before = observe();
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    ASSERT_TRUE(plat::windowExists(kBlockListeFenster));
    const Observed opened = observe();

    auto* pfad = qobject_cast<QLineEdit*>(plat::gadgetWidget(188));
    ASSERT_NE(pfad, nullptr);
    plat::activateWindow(kEinstellungenFenster);
    wincheck::chooseTab(wincheck::kSettingsPanel, 0);
    loop();
    const QString vorher = pfad->text();
    pfad->setFocus();
    pfad->end(false);
    QTest::keyClicks(pfad, "bahn BDHV");
    loop();
    EXPECT_EQ(pfad->text(), vorher + "bahn BDHV");
    // The list window has no text field: its keys are its own, never the drawing's.
    QWidget* liste = plat::windowWidget(kBlockListeFenster);
    ASSERT_NE(liste, nullptr);
    QWidget* ziel = liste->focusWidget() ? liste->focusWidget() : liste;
    for (Qt::Key k : {Qt::Key_B, Qt::Key_H, Qt::Key_D, Qt::Key_V, Qt::Key_Left, Qt::Key_Backspace}) {
        QTest::keyClick(ziel, k);
        loop();
    }
    EXPECT_TRUE(observe() == opened);
    EXPECT_EQ(GummibandListe.size(), before.band);
    EXPECT_EQ(GummibandAktiv, 0);
    EXPECT_EQ(RichtungsSperre, 0);

    // In the drawing's own window the keys keep their meaning.
    plat::activateWindow(kEditorFenster);
    key(Qt::Key_H);
    EXPECT_EQ(RichtungsSperre, 1);
    key(Qt::Key_B);
    EXPECT_EQ(GummibandAktiv, 1);
}

TEST_F(TypingInFields, TheSettingsConfirmWhileTheShiftWaitsIsRefusedWithAWord) {
    wincheck::chooseMenuItem(kEditorMenue, 27);
    loop();
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    const std::string alt = ClientServerName;
    plat::setGadgetText(184, "stellwerk-neu");
    std::string gesagt, genommen;
    script({[] { wincheck::clickGadget(118); },
            [&] {
                gesagt = AktuelleMeldung;
                genommen = ClientServerName;
            },
            [] { QTest::keyClick(plat::windowWidget(kEditorFenster), Qt::Key_Escape); }});
    GleisbildVerschiebenPr();
    EXPECT_EQ(gesagt, T(1009));
    EXPECT_EQ(genommen, alt);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    // Once the shift has ended the confirm is taken.
    wincheck::clickGadget(118);
    loop();
    EXPECT_EQ(ClientServerName, "stellwerk-neu");
}

// A letter the diagram file cannot store is refused also when it is pasted from the field's
// menu, dropped or committed by an input method, with the editor's word; the rest goes in.
TEST_F(TypingInFields, TextPastedDroppedOrComposedIsRefusedLikeTypedText) {
    wincheck::chooseMenuItem(kEditorMenue, 27);
    loop();
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    plat::activateWindow(kEinstellungenFenster);
    wincheck::chooseTab(wincheck::kSettingsPanel, 0);
    loop();
    auto* pfad = qobject_cast<QLineEdit*>(plat::gadgetWidget(188));
    ASSERT_NE(pfad, nullptr);
    for (int way = 0; way < 3; ++way) {
        typeInto(pfad, "");
        AktuelleMeldung.clear();
        const int refusals = plat::refusedCharacterCount();
        ASSERT_TRUE(guitest::enterOtherwise(way, pfad, pfad, QString::fromUtf8("Łódź")));
        loop();
        EXPECT_EQ(pfad->text(), "") << "way " << way;
        EXPECT_EQ(plat::refusedCharacterCount(), refusals + 1) << "way " << way;
        EXPECT_EQ(AktuelleMeldung, T(1010)) << "way " << way;
        ASSERT_TRUE(guitest::enterOtherwise(way, pfad, pfad, QString::fromUtf8("Bahnhof Süd")));
        loop();
        EXPECT_EQ(pfad->text(), QString::fromUtf8("Bahnhof Süd")) << "way " << way;
    }
}

// A palette answers its buttons only: the drawing's keys pressed while a palette has the
// keyboard leave the paused track and the direction locks alone.
TEST_F(TypingInFields, KeysPressedInAPaletteLeaveTheTrackAndTheLocks) {
    for (const int tool : {17, 18}) {
        SCOPED_TRACE(tool);
        clickTool(tool);
        const int palette = tool == 17 ? kWeichenPalette : kSignalPalette;
        ASSERT_TRUE(plat::windowExists(palette));
        GummibandListe = {{100, 100, 150, 100, 1}, {150, 100, 200, 100, 1}};
        GummibandAktiv = 0;
        RichtungsSperre = 0;
        plat::activateWindow(palette);
        QWidget* fenster = plat::windowWidget(palette);
        ASSERT_NE(fenster, nullptr);
        QWidget* ziel = fenster->focusWidget() ? fenster->focusWidget() : fenster;
        for (Qt::Key k : {Qt::Key_B, Qt::Key_H, Qt::Key_D, Qt::Key_V, Qt::Key_Left, Qt::Key_Down,
                          Qt::Key_Backspace, Qt::Key_Delete}) {
            QTest::keyClick(ziel, k);
            loop();
        }
        ASSERT_EQ(GummibandListe.size(), 2u);
        EXPECT_EQ(GummibandListe[0].x1, 100);
        EXPECT_EQ(GummibandListe[0].y1, 100);
        EXPECT_EQ(GummibandListe[1].x2, 200);
        EXPECT_EQ(GummibandAktiv, 0);
        EXPECT_EQ(RichtungsSperre, 0);
        EXPECT_TRUE(plat::windowExists(palette));
        EXPECT_TRUE(toolDown(tool));
        GummibandListe.clear();
    }
    // In the drawing's own window the keys keep their meaning.
    plat::activateWindow(kEditorFenster);
    key(Qt::Key_H);
    EXPECT_EQ(RichtungsSperre, 1);
}

// Only the main window's keys serve the drawing: keys pressed in the start notice, or typed in
// the marked-block deletion right after its button (still queued when it closes), are theirs.
TEST_F(TypingInFields, KeysOfAnyOtherWindowLeaveThePausedTrackAndTheLocks) {
    const std::vector<Qt::Key> keys = {Qt::Key_H, Qt::Key_B, Qt::Key_Left, Qt::Key_Backspace};
    auto typeIn = [&keys](int window) {
        QWidget* fenster = plat::windowWidget(window);
        ASSERT_NE(fenster, nullptr);
        QWidget* ziel = fenster->focusWidget() ? fenster->focusWidget() : fenster;
        for (Qt::Key k : keys) QTest::keyClick(ziel, k);
    };
    auto unchanged = [](const std::vector<GummibandSegment>& band) {
        EXPECT_EQ(GummibandListe.size(), band.size());
        if (!band.empty() && GummibandListe.size() == band.size()) {
            EXPECT_EQ(GummibandListe.back().x2, band.back().x2);
        }
        EXPECT_EQ(GummibandAktiv, 0);
        EXPECT_EQ(RichtungsSperre, 0);
    };
    pausedTrack();
    const auto band = GummibandListe;

    StartFensterPr("Start");
    ASSERT_TRUE(plat::windowExists(kStartFenster));
    typeIn(kStartFenster);
    loop();
    plat::closeWindow(kStartFenster);
    {
        SCOPED_TRACE("start notice");
        unchanged(band);
    }

    MarkierteObjektListe = {{ObjektTypBlock, 799}};
    script({[&typeIn] {
        QTest::mouseClick(plat::gadgetWidget(875), Qt::LeftButton);
        typeIn(kBlockLoeschenFenster);
    }});
    MarkierteBloeckeLoeschenPr();
    ASSERT_FALSE(plat::windowExists(kBlockLoeschenFenster));
    loop();
    {
        SCOPED_TRACE("marked-block deletion");
        unchanged(band);
    }
}

// While a command waits for its own window or keys, a click on the diagram, a key of the main
// window or the settings window's confirm is refused with a word; a confirm given together with
// the command's end is taken once the command has ended.
TEST_F(TypingInFields, InputGivenWhileACommandWaitsIsRefusedWithAWordOrTakenAfter) {
    struct Wait {
        const char* name;
        std::function<void()> run;
        int text;
        bool holdArrow;  // the shift's arrow held while the input comes
        std::function<void()> end;
    };
    QWidget* haupt = plat::windowWidget(kEditorFenster);
    ASSERT_NE(haupt, nullptr);
    const std::vector<Wait> waits = {
        {"push-button dialog", [] { TasterEigenschaftenPr(0, 0, 0); }, 1007, false,
         [] { wincheck::clickGadget(824); }},
        {"import options", [] { GleisbildV2OptionenPr(); }, 1007, false, [] { wincheck::clickGadget(366); }},
        {"shift", [] { GleisbildVerschiebenPr(); }, 1009, true,
         [haupt] {
             QTest::keyRelease(haupt, Qt::Key_Left);
             QTest::keyClick(haupt, Qt::Key_Escape);
         }},
    };
    for (const Wait& w : waits) {
        SCOPED_TRACE(w.name);
        if (!plat::windowExists(kEinstellungenFenster)) {
            wincheck::chooseMenuItem(kEditorMenue, 27);
            loop();
        }
        ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
        const std::string alt = ClientServerName, neu = std::string("stellwerk-") + w.name;
        plat::setGadgetText(184, neu);
        RichtungsSperre = 0;
        StatusMeldungPr("");
        std::vector<std::string> gesagt;
        auto merken = [&gesagt] {
            gesagt.push_back(AktuelleMeldung);
            StatusMeldungPr("");
        };
        std::string genommen;
        script({[&] {
                    if (w.holdArrow) QTest::keyPress(haupt, Qt::Key_Left);
                },
                [&] {
                    StatusMeldungPr("");
                    QTest::mouseClick(drawingArea(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
                },
                [&] {
                    merken();
                    QTest::keyClick(haupt, Qt::Key_H);
                },
                [&] {
                    merken();
                    wincheck::clickGadget(118);
                },
                [&] {
                    merken();
                    genommen = ClientServerName;
                    w.end();
                    wincheck::clickGadget(118);
                }});
        w.run();
        EXPECT_EQ(gesagt, std::vector<std::string>(3, T(w.text)));
        EXPECT_EQ(genommen, alt);
        EXPECT_EQ(RichtungsSperre, 0);
        loop();
        EXPECT_EQ(ClientServerName, neu);
    }
}

// Every window with text fields, from the editor's own window table, each field typed into.
TEST_F(TypingInFields, EveryFieldOfEveryWindowHoldsWhatWasTyped) {
    std::vector<std::string> found;
    int windows = 0, fields = 0;
    std::set<int> swept;
    Observed vorher;
    std::vector<std::pair<int, QString>> getippt;  // gadget, what it must hold
    size_t anfragen = 0;

    auto typeVisible = [&](const wincheck::WindowOpening& row) {
        vorher = observe();
        anfragen = calls_.size();
        getippt.clear();
        StatusMeldungPr("");
        for (int nr : plat::windowGadgets(row.window)) {
            if (swept.count(nr)) continue;
            QWidget* feld = typingTarget(nr);
            if (!feld) continue;
            swept.insert(nr);
            const QString text = typedFor(feld);
            typeInto(feld, text);
            getippt.push_back({nr, expectedText(feld, text)});
        }
    };
    auto check = [&](const wincheck::WindowOpening& row) {
        bool refusedOne = false;
        for (const auto& [nr, soll] : getippt) {
            ++fields;
            QWidget* feld = typingTarget(nr);
            const QString ist = feld ? fieldText(feld) : QStringLiteral("(gone)");
            if (ist != soll)
                found.push_back(row.name + ": field " + std::to_string(nr) + " holds \"" + ist.toStdString() +
                                "\" for \"" + soll.toStdString() + "\"");
            if (soll.contains(QStringLiteral("Bahn"))) refusedOne = true;
        }
        if (refusedOne && AktuelleMeldung != T(1010))
            found.push_back(row.name + ": the refusal is not told; the status says \"" + AktuelleMeldung +
                            "\"");
        if (!(observe() == vorher)) found.push_back(row.name + ": typing changed the editor's state");
        if (calls_.size() != anfragen) found.push_back(row.name + ": typing asked a question");
    };

    std::vector<wincheck::WindowOpening> rows;
    for (wincheck::WindowOpening row : editorwindows::rows()) {
        if (row.window < 0 || row.window == kStartFenster || row.window == kImportFenster) continue;
        std::vector<std::function<void()>> tabs{[] {}};
        tabs.insert(tabs.end(), row.views.begin(), row.views.end());
        row.views.clear();
        const int nr = static_cast<int>(rows.size());
        for (auto& tab : tabs) {
            row.views.push_back([&, tab, nr] {
                tab();
                typeVisible(rows[static_cast<size_t>(nr)]);
            });
            row.views.push_back([&, nr] { check(rows[static_cast<size_t>(nr)]); });
        }
        row.views.push_back([&] { ++windows; });
        rows.push_back(row);
    }
    wincheck::Program p;
    p.name = "diagram_editor_typing";
    p.mainWindow = kEditorFenster;
    p.runUntil = wincheck::loopUntil([](int ms) { editorLoopStep(ms); }, [] { return editorEnded.load(); });
    // A row at a time: each gets the harness's whole time for a row however long the ones
    // before took on a busy machine.
    std::vector<std::string> fehlend;
    for (const wincheck::WindowOpening& row : rows) {
        const int vorher = windows;
        wincheck::checkAllWindows(p, {row}, "de");
        if (windows == vorher) fehlend.push_back(row.name);
    }
    std::cout << "swept " << windows << " windows of " << rows.size() << ", " << fields << " fields\n";
    for (const std::string& f : fehlend) std::cout << "  not reached: " << f << "\n";
    EXPECT_EQ(windows, static_cast<int>(rows.size()));
    EXPECT_GT(fields, 40);
    std::string alle;
    for (const std::string& f : found) alle += "\n  " + f;
    EXPECT_TRUE(found.empty()) << alle;
}

}  // namespace

RXV_GUI_TEST_MAIN
