// What a user types into the desk's text fields stays in the field: no letter becomes a window
// command or reaches the desk's key handling, in every window that has text fields.
#include <QTest>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/interlocking_block_dialogs.h"
#include "desk/locos/controller_windows.h"
#include "desk/shell/shell.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/bus_monitor.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "tests/desk/desk_typing.h"
#include "tests/desk/desk_window_fixture.h"
#include "tests/desk/desk_windows.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/typing.h"
#include "tests/support/window_check.h"

namespace {

using desktyping::Field;
using desktyping::FieldKind;

class DeskTyping : public deskwindows::DeskWindowTest {
  protected:
    // Closes the row's window as a user does, unless it stays open.
    void closeAsUser(const wincheck::WindowOpening& row) {
        if (row.staysOpen) return;
        if (row.close)
            row.close();
        else
            wincheck::closeBox(row.window);
        runUntil([&] { return !plat::windowExists(row.window); }, 2000);
    }
    // Opens the row's window as a user does; false when it did not open.
    bool openAsUser(const wincheck::WindowOpening& row) {
        for (const auto& step : row.open) {
            step();
            runUntil([] { return false; }, 30);
        }
        return runUntil([&] { return plat::windowExists(row.window); }, 3000);
    }

    int controllerCombo() const { return kReglerGadgetBasis + kReglerGadgetsJeRegler + 1; }

    void openController() {
        wincheck::clickToolBarButton(kToolbar, kKnopfReglerOeffnen);
        ASSERT_TRUE(runUntil([] { return plat::windowExists(deskwindows::kFirstController); }, 3000));
        runUntil([] { return false; }, 100);
    }

    // Types `text` into gadget `gadget`'s field; what reached the desk besides the field (a key,
    // a command) is returned, and the desk then handles the field's own events.
    std::string typeInto(int gadget, const QString& text, const std::function<void()>& beforeTyping = {}) {
        Field f;
        for (const Field& k : desktyping::textFields(plat::gadgetWindow(gadget)))
            if (k.gadget == gadget) f = k;
        if (!f.widget) return "no field " + std::to_string(gadget);
        desktyping::clearField(f);
        runUntil([] { return false; }, 30);
        {
            std::lock_guard<std::recursive_mutex> lock(TastenMutex);
            LetzteTaste = 0;
        }
        if (!desktyping::focus(f)) return "the field does not take the keyboard";
        if (beforeTyping) beforeTyping();
        desktyping::typeText(text);
        const std::vector<plat::Event> events = desktyping::takeEvents();
        std::string problem = desktyping::keyOrCommand(events);
        desktyping::giveBack(events);
        runUntil([] { return false; }, 50);
        if (problem.empty() && LetzteTaste != 0 && LetzteTaste != plat::VkShift &&
            LetzteTaste != plat::VkControl)
            problem = "a key became the last key pressed";
        return problem;
    }

    // The texts of window `window`'s gadgets but `field`.
    static std::map<int, std::string> otherTexts(int window, int field) {
        std::map<int, std::string> texts;
        for (int g : plat::windowGadgets(window))
            if (g != field) texts[g] = plat::gadgetText(g);
        return texts;
    }

    // A controller's speed typed is shown by its track bar, step and speed texts and tacho.
    static bool drives(int field, int gadget) {
        if (field == kStartSequenzFeld) return gadget == kSequenzCombo;  // the sequence shown
        // The block dialog shows the block whose number is typed.
        if (field == kBlockNummerFeld)
            return gadget == kBlockZustandFeld || gadget == kBlockAnfordererFeld ||
                   gadget == kBlockFahrstrasseFeld || gadget == kBlockAdresseFeld;
        const int k = (field - kReglerGadgetBasis) % kReglerGadgetsJeRegler;
        const int base = field - k;
        if (field <= kReglerGadgetBasis || k != 2) return false;
        for (int shown : {3, 4, 5, 33})
            if (gadget == base + shown) return true;
        return false;
    }

    // What a field of its kind holds after `typed`: a number field the digits, up to its length; a
    // text field what the files can store (the others are refused as they are typed).
    static QString expected(const Field& f, const QString& typed) {
        QString e = f.kind == FieldKind::Number || f.kind == FieldKind::Spin ? desktyping::digitsOf(typed)
                                                                             : guitest::keptOf(typed);
        if (auto* l = qobject_cast<QLineEdit*>(f.widget)) e = e.left(plat::fieldMaxLength(l));
        return e;
    }
};

// The name typed into a controller's loco field and the tool bar's route combo comes out whole:
// R, X and Y are the window's shortcuts only while no field has the keyboard, and a "c" leaves
// the turntable's state box alone.
TEST_F(DeskTyping, ANameTypedIntoTheLocoFieldOrTheRouteComboComesOutWhole) {
    startIn(1);
    openController();
    for (int gadget : {controllerCombo(), int(kFahrstrassenCombo)}) {
        SCOPED_TRACE(gadget);
        EXPECT_EQ(typeInto(gadget, "krokodil xy c"), "");
        EXPECT_EQ(plat::gadgetText(gadget), "krokodil xy c");
    }
    // The same letters outside a field keep their meaning.
    EXPECT_TRUE(plat::windowExists(deskwindows::kFirstController));
}

// The loco field completes a name begun in any case, and the letters typed stay as typed.
TEST_F(DeskTyping, TheLocoFieldCompletesANameWithoutChangingTheLettersTyped) {
    startIn(1);
    openController();
    QComboBox* combo = qobject_cast<QComboBox*>(plat::gadgetWidget(controllerCombo()));
    ASSERT_NE(combo, nullptr);
    ASSERT_GT(combo->count(), 0);
    const QString item = combo->itemText(0);
    const QString typed = item.left(2).toLower();
    ASSERT_EQ(typeInto(controllerCombo(), typed), "");
    const QLineEdit* edit = combo->lineEdit();
    EXPECT_EQ(edit->text(), typed + item.mid(typed.size()));
    EXPECT_EQ(edit->selectedText(), item.mid(typed.size()));
    EXPECT_EQ(combo->currentIndex(), 0);
    // A name no loco has stays as typed.
    ASSERT_EQ(typeInto(controllerCombo(), "zq Lok"), "");
    EXPECT_EQ(edit->text(), "zq Lok");
}

// Up and Down in a controller's loco field step the speed, as everywhere in the controller window;
// they do not browse the list, so leaving the field keeps the loco chosen and puts none of its

// Controller 1's loco, read while the worker, which writes it, stands.
std::string drivenLoco() {
    std::string loco;
    withWorkerStopped([&loco] { loco = controllerLocoName(1); });
    return loco;
}
// neighbours in the list on the controller.
TEST_F(DeskTyping, UpAndDownInTheLocoFieldPutNoOtherLocoOnTheController) {
    startIn(1);
    openController();
    auto* combo = qobject_cast<QComboBox*>(plat::gadgetWidget(controllerCombo()));
    ASSERT_NE(combo, nullptr);
    // SX1 locos run without a slot: the first one and the next but one after it.
    std::vector<int> sx1;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).section(',', 2, 2).trimmed() == "SX1") sx1.push_back(i);
    ASSERT_GE(sx1.size(), 2u);
    const QString name = combo->itemText(sx1[0]).section(',', 0, 0);
    ASSERT_EQ(typeInto(controllerCombo(), name), "");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
    ASSERT_TRUE(runUntil([&] { return drivenLoco() == name.toStdString(); }, 3000));
    Field f;
    f.gadget = controllerCombo();
    f.widget = combo->lineEdit();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown}) {
        SCOPED_TRACE(int(key));
        ASSERT_TRUE(desktyping::focus(f));
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(combo->currentText().section(',', 0, 0), name);
        if (QApplication::focusWidget() == combo->lineEdit()) QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
        runUntil([] { return false; }, 150);
        EXPECT_EQ(drivenLoco(), name.toStdString());
        EXPECT_EQ(combo->currentText().section(',', 0, 0), name);
    }
    // The list opened, an entry is chosen with the keys and Return, and taken on leaving.
    combo->showPopup();
    ASSERT_TRUE(runUntil([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    combo->view()->setCurrentIndex(combo->model()->index(sx1[1] - 1, 0));
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
    const QString picked = combo->currentText().section(',', 0, 0);
    EXPECT_NE(picked, name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(
        runUntil([&] { return drivenLoco() == picked.toStdString() && commandListLength() == 0; }, 3000));
    runUntil([] { return false; }, 100);  // the worker has written the combo's entries
    // The controller is left empty, as the sweep after this test expects it.
    ASSERT_TRUE(desktyping::focus(f));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(runUntil([] { return drivenLoco().empty(); }, 3000));
    wincheck::closeBox(deskwindows::kFirstController);
    runUntil([] { return !plat::windowExists(deskwindows::kFirstController); }, 2000);
}

// Every window with text fields, from the desk's own window table: each field, typed into as a
// user types (capitals and small letters, umlauts and sharp s, a letter the files' code page
// lacks, digits, space, punctuation), holds what was typed (a number field the number typed; a
// character its file cannot store is refused at once with a word), and nothing else in the
// window changed, no command ran and no key reached the desk.
TEST_F(DeskTyping, EveryTextFieldOfEveryWindowHoldsWhatWasTyped) {
    startIn(1);
    const QString typed = QString::fromUtf8("Ab \xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f \xc5\x82 09,.-!");
    int windows = 0, fields = 0;
    std::vector<std::string> problems;
    for (const wincheck::WindowOpening& row : deskwindows::rows()) {
        if (row.window < 0) continue;
        if (!openAsUser(row)) {
            problems.push_back(row.name + ": did not open");
            continue;
        }
        runUntil([] { return false; }, 50);
        const std::vector<Field> list = desktyping::textFields(row.window);
        if (!list.empty()) ++windows;
        for (const Field& f : list) {
            ++fields;
            const std::string where = row.name + ", field " + std::to_string(f.gadget) + ": ";
            std::map<int, std::string> before;
            const std::string problem =
                typeInto(f.gadget, typed, [&] { before = otherTexts(row.window, f.gadget); });
            if (!problem.empty()) problems.push_back(where + problem);
            QString shown = desktyping::fieldText(f);
            // A spin box shows the number typed in its own way ("9" for "09").
            if (f.kind == FieldKind::Spin) shown = QString("%1").arg(shown.toInt(), 2, 10, QLatin1Char('0'));
            const std::string held = shown.toStdString();
            const std::string wanted = expected(f, typed).toStdString();
            if (held != wanted)
                problems.push_back(where + "holds \"" + held + "\", typed \"" + wanted + "\"");
            for (const auto& [g, text] : otherTexts(row.window, f.gadget))
                if (before.count(g) && before.at(g) != text && !drives(f.gadget, g))
                    problems.push_back(where + "gadget " + std::to_string(g) + " changed from \"" +
                                       before.at(g) + "\" to \"" + text + "\"");
        }
        // The keyboard leaves the fields, so the next row's keys are the window's again.
        if (QWidget* w = plat::windowWidget(row.window)) w->setFocus(Qt::OtherFocusReason);
        runUntil([] { return false; }, 30);
        closeAsUser(row);
    }
    std::cout << "typed into " << fields << " fields of " << windows << " windows\n";
    EXPECT_GT(windows, 5);
    std::ostringstream all;
    for (const std::string& p : problems) all << p << "\n";
    EXPECT_TRUE(problems.empty()) << all.str();
}

// A maximum length bounds what the user types, never what the desk shows: every field with one
// that the desk fills shows the longest value the desk stores there whole, in every window.
TEST_F(DeskTyping, EveryFieldTheDeskFillsShowsItsLongestStoredValueWhole) {
    startIn(1);
    // The longest value the desk writes into each field that has a maximum length; "" for a field
    // that only the user types into.
    const std::map<int, std::string> longest = {
        {kZaehlerTextBasis, "-2147483648"},  // every counter
        {kVAnzeigeNummer, "127"},            // a display clicked on the diagram
        {kVAnzeigeName, ""},                 // typed only
        {kBlockNummerFeld, "800"},           // a block clicked or picked
        {kBlockKuerzelFeld, "ÄÖÜ"},          // its short label
        {kAdressBeobachtungAdresse, "111"},  // the watched address
        {kFahrplanSprungZiel, "2999"},       // the jump's target action
        {kMessBlockFeld, "800"},             // the stored measuring blocks
        {kMessLaengeFeld, "9999"},
        {kMessStoppBlockFeld, "800"},
        {194, "-128"},  // the settings' one-byte numbers
        {420, "-128"},
        {421, "-128"},
        {422, "-128"},
        {423, "-128"},
        {424, "-128"},
        {425, "-128"},
        {426, "-128"},
        {428, "-128"},
    };
    std::vector<std::string> problems;
    for (const wincheck::WindowOpening& row : deskwindows::rows()) {
        if (row.window < 0 || !openAsUser(row)) continue;
        // Every text field of the window, read-only ones and those on tabs not shown included.
        for (int gadget : plat::windowGadgets(row.window)) {
            auto* edit = qobject_cast<QLineEdit*>(plat::gadgetWidget(gadget));
            if (!edit || plat::gadgetKind(gadget) != plat::GadgetKind::String ||
                plat::stringMaxLength(gadget) == 0)
                continue;
            // The counters' fields: any 32-bit value a sequence counts to.
            const bool counter = gadget > kZaehlerTextBasis && gadget <= kZaehlerTextBasis + 255;
            const auto it = counter ? longest.find(kZaehlerTextBasis) : longest.find(gadget);
            if (it == longest.end()) {
                problems.push_back(row.name + ", field " + std::to_string(gadget) +
                                   ": a maximum length, and nothing says what the desk writes there");
                continue;
            }
            if (it->second.empty()) continue;
            const std::string before = plat::gadgetText(gadget);
            plat::setGadgetText(gadget, it->second);
            if (edit->text().toStdString() != it->second || plat::gadgetText(gadget) != it->second)
                problems.push_back(row.name + ", field " + std::to_string(gadget) + " shows \"" +
                                   edit->text().toStdString() + "\" for \"" + it->second + "\"");
            plat::setGadgetText(gadget, before);
        }
        closeAsUser(row);
    }
    std::ostringstream all;
    for (const std::string& p : problems) all << p << "\n";
    EXPECT_TRUE(problems.empty()) << all.str();
}

}  // namespace

RXV_GUI_TEST_MAIN
