// A window with one gadget of each kind, driven by real Qt input events: the layer's events
// and codes come out as the programs read them.
#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "platform/gui_fit.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/typing.h"

using namespace plat;
using guitest::settle;
using guitest::waitFor;

namespace {

constexpr int kWin = 0;

class GuiEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(openWindow(kWin, 20, 20, 700, 500, "Test", WinSystemMenu | WinSizeGadget));
        ASSERT_TRUE(textGadget(10, 5, 5, 100, 20, "label", GfCenter | GfBorder));
        ASSERT_TRUE(stringGadget(11, 5, 30, 100, 22, "", GfNumeric));
        ASSERT_TRUE(buttonGadget(12, 5, 60, 100, 25, "OK", GfDefault));
        ASSERT_TRUE(buttonGadget(13, 110, 60, 100, 25, "Toggle", GfToggle));
        ASSERT_TRUE(checkBoxGadget(14, 5, 90, 100, 20, "check"));
        ASSERT_TRUE(optionGadget(15, 5, 115, 100, 20, "one", GfChecked));
        ASSERT_TRUE(optionGadget(16, 110, 115, 100, 20, "two"));
        ASSERT_TRUE(comboGadget(17, 5, 140, 150, 24, GfEditable));
        ASSERT_TRUE(comboGadget(18, 160, 140, 100, 24));
        ASSERT_TRUE(listViewGadget(19, 5, 170, 300, 120, "Nr", 40, GfFullRowSelect | GfCheckBoxes));
        ASSERT_TRUE(spinGadget(20, 320, 5, 80, 24, 0, 10));
        ASSERT_TRUE(trackBarGadget(21, 320, 35, 150, 24, 0, 28));
        ASSERT_TRUE(panelGadget(22, 320, 300, 200, 120));
        addPanelTab(22, "first");
        ASSERT_TRUE(textGadget(23, 5, 5, 80, 20, "in tab"));
        addPanelTab(22, "second");
        closeGadgetList();
        ASSERT_TRUE(frameGadget(24, 420, 5, 150, 80, "Frame"));
        ASSERT_TRUE(editorGadget(25, 5, 300, 300, 80));
        ASSERT_TRUE(createImage(50, 400, 300, rgb(255, 255, 255)));
        ASSERT_TRUE(scrollAreaGadget(26, 320, 70, 200, 150, 400, 300, 10));
        ASSERT_TRUE(imageGadget(27, 0, 0, 400, 300, 50));
        closeGadgetList();
        settle();
    }
    void TearDown() override {
        closeWindow(kWin);
        freeImage(50);
        settle();
    }
    static bool gadgetEvent(const Event& e, int nr, int type) {
        return e.kind == EventGadget && e.gadget == nr && e.type == type;
    }
};

TEST_F(GuiEvents, GadgetsExistWithTheirKindsAndWindow) {
    const std::pair<int, GadgetKind> kinds[] = {
        {10, GadgetKind::Text},       {11, GadgetKind::String}, {12, GadgetKind::Button},
        {14, GadgetKind::CheckBox},   {15, GadgetKind::Option}, {17, GadgetKind::Combo},
        {19, GadgetKind::ListView},   {20, GadgetKind::Spin},   {21, GadgetKind::TrackBar},
        {22, GadgetKind::Panel},      {24, GadgetKind::Frame},  {25, GadgetKind::Editor},
        {26, GadgetKind::ScrollArea}, {27, GadgetKind::Image},
    };
    for (auto [nr, kind] : kinds) {
        SCOPED_TRACE(nr);
        EXPECT_TRUE(gadgetExists(nr));
        EXPECT_EQ(gadgetKind(nr), kind);
        EXPECT_EQ(gadgetWindow(nr), kWin);
        EXPECT_NE(gadgetWidget(nr), nullptr);
    }
    // The gadget made inside the panel's first tab lies in that tab, not in the window.
    QWidget* inTab = gadgetWidget(23);
    ASSERT_NE(inTab, nullptr);
    EXPECT_NE(inTab->parentWidget(), windowClientWidget(kWin));
    EXPECT_EQ(gadgetText(22), "first");
    EXPECT_EQ(countGadgetItems(22), 2);
    // The image gadget sits in the scroll area's inner area.
    auto* area = qobject_cast<QScrollArea*>(gadgetWidget(26));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(gadgetWidget(27)->parentWidget(), area->widget());
}

// A label or frame made without a number of its own is there, in the window, showing its text.
TEST_F(GuiEvents, UnnumberedLabelsAndFramesAreMade) {
    ASSERT_TRUE(openWindow(1, 20, 20, 200, 100, "Labels", WinSystemMenu));
    ASSERT_TRUE(textGadget(-1, 5, 5, 100, 20, "Kürzel:"));
    ASSERT_TRUE(frameGadget(-1, 5, 30, 150, 50, "Rahmen"));
    EXPECT_FALSE(buttonGadget(-1, 5, 60, 50, 20, "no number"));  // gadgets with events need one
    closeGadgetList();
    settle();
    std::vector<std::string> shown;
    for (QWidget* w : windowClientWidget(1)->findChildren<QWidget*>()) {
        if (auto* l = qobject_cast<QLabel*>(w)) shown.push_back(l->text().toStdString());
        if (auto* g = qobject_cast<QGroupBox*>(w)) shown.push_back(g->title().toStdString());
    }
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Kürzel:"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Rahmen"), shown.end());
    closeWindow(1);
}

TEST_F(GuiEvents, ButtonCheckBoxAndOptionClicks) {
    QTest::mouseClick(gadgetWidget(12), Qt::LeftButton);
    EXPECT_TRUE(waitFor([](const Event& e) { return gadgetEvent(e, 12, EtLeftClick); }));

    QTest::mouseClick(gadgetWidget(13), Qt::LeftButton);
    EXPECT_TRUE(waitFor([](const Event& e) { return gadgetEvent(e, 13, EtLeftClick); }));
    EXPECT_EQ(gadgetState(13), 1);

    QTest::mouseClick(gadgetWidget(14), Qt::LeftButton);
    EXPECT_TRUE(waitFor([](const Event& e) { return gadgetEvent(e, 14, EtLeftClick); }));
    EXPECT_EQ(gadgetState(14), 1);

    // Options made one after the other are one group.
    QTest::mouseClick(gadgetWidget(16), Qt::LeftButton, {}, QPoint(6, 10));  // on the knob
    EXPECT_TRUE(waitFor([](const Event& e) { return gadgetEvent(e, 16, EtLeftClick); }));
    EXPECT_EQ(gadgetState(16), 1);
    EXPECT_EQ(gadgetState(15), 0);

    // A state set from code gives no event.
    setGadgetState(14, 0);
    settle(0);
    EXPECT_EQ(gadgetState(14), 0);
    EXPECT_FALSE(static_cast<QCheckBox*>(gadgetWidget(14))->isChecked());
    EXPECT_FALSE(waitFor([](const Event& e) { return e.kind == EventGadget; }, nullptr, 100));
}

TEST_F(GuiEvents, StringTextChangeIsUserOnly) {
    auto* edit = static_cast<QLineEdit*>(gadgetWidget(11));
    QTest::keyClicks(edit, "4a2");  // numeric: the letter is refused
    Event e;
    EXPECT_TRUE(waitFor([](const Event& ev) { return gadgetEvent(ev, 11, EtChange); }, &e));
    settle();
    EXPECT_EQ(gadgetText(11), "42");
    setGadgetText(11, "7");
    EXPECT_EQ(gadgetText(11), "7");
    EXPECT_FALSE(waitFor([](const Event& ev) { return gadgetEvent(ev, 11, EtChange); }, nullptr, 100));
    EXPECT_EQ(edit->text(), "7");
}

TEST_F(GuiEvents, SpinArrowsAndTyping) {
    auto* spin = static_cast<QSpinBox*>(gadgetWidget(20));
    setGadgetState(20, 3);
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_TRUE(waitFor([](const Event& e) { return gadgetEvent(e, 20, EtSpinUp); }));
    EXPECT_EQ(gadgetState(20), 4);
    QTest::keyClick(spin, Qt::Key_Down);
    QTest::keyClick(spin, Qt::Key_Down);
    std::vector<Event> seen;
    EXPECT_TRUE(waitFor([](const Event& e) { return gadgetEvent(e, 20, EtSpinDown); }, nullptr, 30000));
    EXPECT_TRUE(
        waitFor([](const Event& e) { return gadgetEvent(e, 20, EtSpinDown); }, nullptr, 30000, &seen));
    for (auto& e : seen) EXPECT_FALSE(gadgetEvent(e, 20, EtChange)) << "arrows are not text changes";
    EXPECT_EQ(gadgetState(20), 2);
    EXPECT_EQ(gadgetText(20), "2");

    spin->selectAll();
    QTest::keyClicks(spin, "9");
    EXPECT_TRUE(waitFor([](const Event& e) { return gadgetEvent(e, 20, EtChange); }));
    EXPECT_EQ(gadgetState(20), 9);
    // Values from code are held to the range.
    setGadgetState(20, 99);
    EXPECT_EQ(gadgetState(20), 10);
}

TEST_F(GuiEvents, KeysGiveVirtualKeyCodesDownAndUp) {
    struct Case {
        Qt::Key key;
        int vk;
    } cases[] = {{Qt::Key_Return, 13}, {Qt::Key_Escape, 27}, {Qt::Key_F1, 112},   {Qt::Key_F8, 119},
                 {Qt::Key_Left, 37},   {Qt::Key_Up, 38},     {Qt::Key_Right, 39}, {Qt::Key_Down, 40},
                 {Qt::Key_A, 65},      {Qt::Key_Z, 90},      {Qt::Key_0, 48},     {Qt::Key_9, 57}};
    QWidget* target = gadgetWidget(10);  // a label: the key goes up to the window
    for (auto c : cases) {
        SCOPED_TRACE(c.vk);
        QTest::keyClick(target, c.key);
        Event down, up;
        ASSERT_TRUE(waitFor([](const Event& e) { return e.kind == EventKey && e.type == WmKeyDown; }, &down));
        EXPECT_EQ(down.wParam, c.vk);
        EXPECT_EQ(down.window, kWin);
        ASSERT_TRUE(waitFor([](const Event& e) { return e.kind == EventKey && e.type == WmKeyUp; }, &up));
        EXPECT_EQ(up.wParam, c.vk);
    }
    // Ctrl is remembered until asked.
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(ctrlKeyState());
    EXPECT_FALSE(ctrlKeyState());
}

TEST_F(GuiEvents, KeyboardShortcutsBecomeMenuEvents) {
    addKeyboardShortcut(kWin, ModControl | '5', 324);
    addKeyboardShortcut(kWin, 13, 359);
    addKeyboardShortcut(kWin, ModAlt | '0', 330);
    QTest::keyClick(gadgetWidget(10), Qt::Key_5, Qt::ControlModifier);
    QTest::keyClick(gadgetWidget(10), Qt::Key_Return);
    QTest::keyClick(gadgetWidget(11), Qt::Key_0, Qt::AltModifier);
    std::vector<Event> seen;
    std::vector<int> items;
    for (int i = 0; i < 3; ++i) {
        Event e;
        ASSERT_TRUE(waitFor([](const Event& ev) { return ev.kind == EventMenu; }, &e, 30000, &seen));
        items.push_back(e.gadget);
        EXPECT_EQ(e.window, kWin);
    }
    EXPECT_EQ(items, (std::vector<int>{324, 359, 330}));
    for (auto& e : seen)  // Ctrl and Alt themselves are keys; the shortcut keys are taken
        EXPECT_FALSE(e.kind == EventKey && e.type == WmKeyDown && e.wParam != 17 && e.wParam != 18)
            << e.wParam;
    // Key up of Return still arrives (the desk reacts to Return released).
    removeKeyboardShortcut(kWin, 13);
    QTest::keyClick(gadgetWidget(10), Qt::Key_Return);
    EXPECT_TRUE(
        waitFor([](const Event& e) { return e.kind == EventKey && e.type == WmKeyDown && e.wParam == 13; }));
}

// The keys a text field uses act on the field: no window shortcut or key event sees them while a
// string, an editable combo, a spin or an editor has the focus; outside a field the same keys
// still reach the window.
TEST_F(GuiEvents, KeysATextFieldUsesStayWithTheField) {
    addKeyboardShortcut(kWin, ModControl | 'A', 401);
    addKeyboardShortcut(kWin, ModControl | 'V', 402);
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } const keys[] = {{Qt::Key_A, Qt::ControlModifier},   {Qt::Key_C, Qt::ControlModifier},
                      {Qt::Key_V, Qt::ControlModifier},   {Qt::Key_X, Qt::ControlModifier},
                      {Qt::Key_Z, Qt::ControlModifier},   {Qt::Key_Left, Qt::NoModifier},
                      {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Up, Qt::NoModifier},
                      {Qt::Key_Down, Qt::NoModifier},     {Qt::Key_Home, Qt::NoModifier},
                      {Qt::Key_End, Qt::ShiftModifier},   {Qt::Key_Delete, Qt::NoModifier}};
    setGadgetText(11, "1234");
    QWidget* fields[] = {gadgetWidget(11), gadgetWidget(17), gadgetWidget(20), gadgetWidget(25)};
    for (QWidget* field : fields) {
        field->setFocus();
        settle();
        // Keys go to the widget that holds the focus (a spin's or a combo's own edit field).
        QWidget* target = field->focusWidget() ? field->focusWidget() : field;
        for (const Key& k : keys) QTest::keyClick(target, k.key, k.mods);
        while (waitWindowEvent(50) != EventNone) {
            const Event& e = currentEvent();
            EXPECT_FALSE(e.kind == EventMenu || (e.kind == EventKey && e.wParam != 16 && e.wParam != 17))
                << "window saw kind " << e.kind << " key " << e.wParam;
        }
    }
    // Ctrl+A selected the string gadget's text, and Delete then removed it.
    gadgetWidget(11)->setFocus();
    QTest::keyClick(gadgetWidget(11), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(gadgetWidget(11), Qt::Key_Delete);
    EXPECT_EQ(gadgetText(11), "");
    // Outside a field the shortcut and the arrows are the window's.
    QTest::keyClick(gadgetWidget(10), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([](const Event& e) { return e.kind == EventMenu && e.gadget == 401; }));
    QTest::keyClick(gadgetWidget(12), Qt::Key_Left);
    EXPECT_TRUE(waitFor([](const Event& e) { return e.kind == EventKey && e.wParam == 37; }));
    removeKeyboardShortcut(kWin, ModControl | 'A');
    removeKeyboardShortcut(kWin, ModControl | 'V');
}

// What the user types into a field is the field's: a plain letter or digit that is a window
// shortcut (as R, X, Y or 1 to 8 are in the programs) fires nothing from a field and no key
// reaches the window; keys a field does not use keep their window meaning.
TEST_F(GuiEvents, TypedCharactersStayWithTheFieldAndFireNoPlainShortcut) {
    for (char c : std::string("RXYC15")) addKeyboardShortcut(kWin, c, 500 + c);
    addKeyboardShortcut(kWin, ModShift | 'R', 600);
    addKeyboardShortcut(kWin, 112, 601);  // F1
    const QString typed = QString::fromUtf8("krokodil XY c 1-5 äöüß Łódź,.;");
    // Ł and ź are outside what the files store: refused as typed, with the program's word.
    const QString stored = QString::fromUtf8("krokodil XY c 1-5 äöüß ód,.;");
    setRefusedCharacterWord([] { return std::string("not stored:"); });
    auto noWindowSawIt = [] {
        while (waitWindowEvent(50) != EventNone) {
            const Event& e = currentEvent();
            EXPECT_FALSE(e.kind == EventMenu || (e.kind == EventKey && e.wParam != 16 && e.wParam != 17))
                << "window saw kind " << e.kind << " item " << e.gadget << " key " << e.wParam;
        }
    };
    struct Field {
        int nr;
        QString expected;
    } const fields[] = {{17, stored}, {25, stored}, {11, "15"}, {20, "10"}};
    for (const Field& f : fields) {
        setGadgetText(f.nr, "");
        QWidget* field = gadgetWidget(f.nr);
        field->setFocus();
        settle();
        if (f.nr == 20) {
            QWidget* target = field->focusWidget() ? field->focusWidget() : field;
            QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
            guitest::typeText(field, "10");
        } else {
            guitest::typeText(field, f.nr == 11 ? QString("1x5") : typed);
        }
        noWindowSawIt();
        EXPECT_EQ(QString::fromStdString(gadgetText(f.nr)), f.expected) << "field " << f.nr;
        if (f.nr == 17) {
            EXPECT_EQ(QToolTip::text(), QString::fromUtf8("not stored: \"ź\""));
        }
    }
    // Pasting such a character is refused whole; what the files can store is pasted.
    gadgetWidget(25)->setFocus();
    setGadgetText(25, "");
    QApplication::clipboard()->setText(QString::fromUtf8("Łódź"));
    QTest::keyClick(gadgetWidget(25)->focusWidget() ? gadgetWidget(25)->focusWidget() : gadgetWidget(25),
                    Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(gadgetText(25), "");
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("not stored: \"Łź\""));
    QApplication::clipboard()->setText("Lodz");
    QTest::keyClick(gadgetWidget(25)->focusWidget() ? gadgetWidget(25)->focusWidget() : gadgetWidget(25),
                    Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(gadgetText(25), "Lodz");
    setRefusedCharacterWord(nullptr);
    // A read-only field takes no typing: the window's shortcut is the key's meaning there.
    setGadgetText(11, "7");
    qobject_cast<QLineEdit*>(gadgetWidget(11))->setReadOnly(true);
    gadgetWidget(11)->setFocus();
    QTest::keyClick(gadgetWidget(11), Qt::Key_R);
    EXPECT_TRUE(waitFor([](const Event& e) { return e.kind == EventMenu && e.gadget == 500 + 'R'; }));
    qobject_cast<QLineEdit*>(gadgetWidget(11))->setReadOnly(false);
    // Keys a field does not use stay the window's: F1 and Return from inside the field.
    gadgetWidget(17)->setFocus();
    settle();
    QWidget* combo = gadgetWidget(17)->focusWidget();
    QTest::keyClick(combo, Qt::Key_F1);
    EXPECT_TRUE(waitFor([](const Event& e) { return e.kind == EventMenu && e.gadget == 601; }));
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_TRUE(waitFor([](const Event& e) { return e.kind == EventKey && e.wParam == 13; }));
    // Outside a field the plain letter is the window's shortcut again.
    QTest::keyClick(gadgetWidget(12), Qt::Key_X);
    EXPECT_TRUE(waitFor([](const Event& e) { return e.kind == EventMenu && e.gadget == 500 + 'X'; }));
    for (char c : std::string("RXYC15")) removeKeyboardShortcut(kWin, c);
    removeKeyboardShortcut(kWin, ModShift | 'R');
    removeKeyboardShortcut(kWin, 112);
}

// Text that reaches a field by any other way than typing meets the same refusal: the field's own
// context-menu Paste, a drop and an input method's commit. What the files can store goes in.
TEST_F(GuiEvents, EveryWayIntoAFieldRefusesWhatNoFileCanStore) {
    setRefusedCharacterWord([] { return std::string("not stored:"); });
    auto* combo = static_cast<QComboBox*>(gadgetWidget(17));
    auto* editor = static_cast<QPlainTextEdit*>(gadgetWidget(25));
    struct Field {
        int nr;
        QWidget* input;  // the widget that takes the field's input
        QWidget* mouse;  // the one that takes its mouse, menus and drops
    } const fields[] = {{17, combo->lineEdit(), combo->lineEdit()}, {25, editor, editor->viewport()}};
    for (const Field& f : fields) {
        for (int way = 0; way < 3; ++way) {
            setGadgetText(f.nr, "");
            f.input->setFocus();
            settle();
            const int before = refusedCharacterCount();
            ASSERT_TRUE(guitest::enterOtherwise(way, f.input, f.mouse, QString::fromUtf8("Łódź")));
            EXPECT_EQ(gadgetText(f.nr), "") << "field " << f.nr << " way " << way;
            EXPECT_EQ(refusedCharacterCount(), before + 1) << "field " << f.nr << " way " << way;
            EXPECT_EQ(QToolTip::text(), QString::fromUtf8("not stored: \"Łź\"")) << "field " << f.nr;
            ASSERT_TRUE(guitest::enterOtherwise(way, f.input, f.mouse, QString::fromUtf8("Lödz")));
            EXPECT_EQ(gadgetText(f.nr), "Lödz") << "field " << f.nr << " way " << way;
            EXPECT_EQ(refusedCharacterCount(), before + 1) << "field " << f.nr << " way " << way;
        }
    }
    setRefusedCharacterWord(nullptr);
}

// A field's maximum length bounds what the user types, pastes, drops or composes, also after the
// program set a longer text; what the program sets is shown and read back whole, and the user can
// always delete.
TEST_F(GuiEvents, ATypingLimitBoundsTheUsersInputNeverTheProgramsText) {
    auto* edit = static_cast<QLineEdit*>(gadgetWidget(11));
    setStringMaxLength(11, 3);
    setGadgetText(11, "12345");
    settle();
    EXPECT_EQ(gadgetText(11), "12345");
    EXPECT_EQ(edit->text(), "12345");
    setStringMaxLength(11, 2);  // a limit set after the text cuts nothing either
    setStringMaxLength(11, 3);
    EXPECT_EQ(gadgetText(11), "12345");
    edit->setFocus();
    settle();
    QTest::keyClick(edit, Qt::Key_End);
    guitest::typeText(edit, "6");
    EXPECT_EQ(gadgetText(11), "12345");
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    guitest::typeText(edit, "9");
    EXPECT_EQ(gadgetText(11), "123");
    QTest::keyClick(edit, Qt::Key_Backspace);
    guitest::typeText(edit, "99");
    EXPECT_EQ(gadgetText(11), "129");
    // Typed over a selection: what replaces it fits the limit.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    guitest::typeText(edit, "7888");
    EXPECT_EQ(gadgetText(11), "788");
    // Pasted by the keys: what fits goes in.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QApplication::clipboard()->setText("4444");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(gadgetText(11), "744");
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(gadgetText(11), "744");
    // A character that comes with Ctrl and Alt together (AltGr where the system reports it so) is
    // typed too, and bounded as well.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_5, QStringLiteral("5"),
                        Qt::ControlModifier | Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_6, QStringLiteral("6"),
                        Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(gadgetText(11), "745");
    setStringMaxLength(11, 0);
    guitest::typeText(edit, "55");
    EXPECT_EQ(gadgetText(11), "74555");

    // An editable combo, by the menu's Paste, a drop and an input method.
    auto* combo = static_cast<QComboBox*>(gadgetWidget(17));
    setStringMaxLength(17, 4);
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        setGadgetText(17, "Kopenhagen");
        combo->lineEdit()->setFocus();
        settle();
        EXPECT_EQ(gadgetText(17), "Kopenhagen");
        ASSERT_TRUE(guitest::enterOtherwise(way, combo->lineEdit(), combo->lineEdit(), "Lodz"));
        EXPECT_EQ(gadgetText(17), "Kopenhagen");
        setGadgetText(17, "ab");
        QTest::keyClick(combo->lineEdit(), Qt::Key_End);
        ASSERT_TRUE(guitest::enterOtherwise(way, combo->lineEdit(), combo->lineEdit(), "Lodz"));
        EXPECT_EQ(gadgetText(17), "abLo");
    }
    setGadgetText(17, "Kopenhagen");
    QTest::keyClick(combo, Qt::Key_End);
    guitest::typeText(combo, "x");
    EXPECT_EQ(gadgetText(17), "Kopenhagen");
    setGadgetText(17, "");
    guitest::typeText(combo, "Bahnhof");
    EXPECT_EQ(gadgetText(17), "Bahn");
    setStringMaxLength(17, 0);
}

// A field given its file's separator refuses it as it refuses what no file can store, by typing
// and by every other way, with the same word; the rest of the text goes in, and a field without
// separators takes the character.
TEST_F(GuiEvents, AFieldRefusesTheSeparatorOfItsFile) {
    setRefusedCharacterWord([] { return std::string("not stored:"); });
    auto* combo = static_cast<QComboBox*>(gadgetWidget(17));
    setRefusedCharacters(25, ",");
    setRefusedCharacters(17, "%");
    setGadgetText(25, "");
    gadgetWidget(25)->setFocus();
    settle();
    int before = refusedCharacterCount();
    guitest::typeText(gadgetWidget(25), "Gleis 1, West");
    EXPECT_EQ(gadgetText(25), "Gleis 1 West");
    EXPECT_EQ(refusedCharacterCount(), before + 1);
    EXPECT_EQ(QToolTip::text(), QString("not stored: \",\""));
    for (int way = 0; way < 3; ++way) {
        setGadgetText(17, "");
        combo->lineEdit()->setFocus();
        settle();
        before = refusedCharacterCount();
        ASSERT_TRUE(guitest::enterOtherwise(way, combo->lineEdit(), combo->lineEdit(), "5%"));
        EXPECT_EQ(gadgetText(17), "") << "way " << way;
        EXPECT_EQ(refusedCharacterCount(), before + 1) << "way " << way;
        ASSERT_TRUE(guitest::enterOtherwise(way, combo->lineEdit(), combo->lineEdit(), "5,"));
        EXPECT_EQ(gadgetText(17), "5,") << "way " << way;
    }
    setRefusedCharacters(25, "");
    setRefusedCharacters(17, "");
    setGadgetText(25, "");
    gadgetWidget(25)->setFocus();
    guitest::typeText(gadgetWidget(25), "1,2");
    EXPECT_EQ(gadgetText(25), "1,2");
    setRefusedCharacterWord(nullptr);
}

// Page Up and Page Down step a focused spin box by its page, move an editable combo box in its
// list as the arrows do, and fire nothing of the window's; outside a field they are the window's
// keys.
TEST_F(GuiEvents, PageKeysInASpinBoxOrAComboAreTheFields) {
    addKeyboardShortcut(kWin, VkPageUp, 701);
    addKeyboardShortcut(kWin, VkPageDown, 702);
    setGadgetState(20, 5);
    QWidget* spin = gadgetWidget(20);
    spin->setFocus();
    settle();
    QWidget* target = spin->focusWidget() ? spin->focusWidget() : spin;
    QTest::keyClick(target, Qt::Key_PageDown);
    EXPECT_EQ(gadgetState(20), 0);
    QTest::keyClick(target, Qt::Key_PageUp);
    EXPECT_EQ(gadgetState(20), 10);
    for (const char* s : {"Aachen", "Berlin", "Chemnitz"}) addGadgetItem(17, -1, s);
    setGadgetState(17, 1);
    gadgetWidget(17)->setFocus();
    settle();
    QTest::keyClick(gadgetWidget(17)->focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(gadgetText(17), "Chemnitz");
    QTest::keyClick(gadgetWidget(17)->focusWidget(), Qt::Key_PageUp);
    EXPECT_EQ(gadgetText(17), "Berlin");
    while (waitWindowEvent(50) != EventNone) {
        const Event& e = currentEvent();
        EXPECT_FALSE(e.kind == EventMenu ||
                     (e.kind == EventKey && (e.wParam == VkPageUp || e.wParam == VkPageDown)))
            << "window saw kind " << e.kind << " item " << e.gadget << " key " << e.wParam;
    }
    QTest::keyClick(gadgetWidget(12), Qt::Key_PageDown);
    EXPECT_TRUE(waitFor([](const Event& e) { return e.kind == EventMenu && e.gadget == 702; }));
    removeKeyboardShortcut(kWin, VkPageUp);
    removeKeyboardShortcut(kWin, VkPageDown);
}

// A read-only field still copies with Ctrl+C; Ctrl+X and Ctrl+Z change nothing there, and none of
// the three fires the window's shortcut.
TEST_F(GuiEvents, ReadOnlyFieldCopiesAndItsClipboardKeysFireNoShortcut) {
    for (char c : std::string("CXZ")) addKeyboardShortcut(kWin, ModControl | c, 800 + c);
    auto* line = qobject_cast<QLineEdit*>(gadgetWidget(11));
    auto* editor = static_cast<QPlainTextEdit*>(gadgetWidget(25));
    setGadgetText(11, "4711");
    setGadgetText(25, "Gleis 3");
    line->setReadOnly(true);
    editor->setReadOnly(true);
    struct Field {
        int nr;
        QWidget* widget;
        std::string text;
    } const fields[] = {{11, line, "4711"}, {25, editor, "Gleis 3"}};
    for (const Field& f : fields) {
        QApplication::clipboard()->setText("before");
        f.widget->setFocus();
        settle();
        QTest::keyClick(f.widget, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f.widget, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), f.text) << "field " << f.nr;
        QTest::keyClick(f.widget, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(f.widget, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(gadgetText(f.nr), f.text) << "field " << f.nr;
        while (waitWindowEvent(50) != EventNone) {
            const Event& e = currentEvent();
            EXPECT_FALSE(e.kind == EventMenu || (e.kind == EventKey && e.wParam != 16 && e.wParam != 17))
                << "field " << f.nr << ": window saw kind " << e.kind << " item " << e.gadget << " key "
                << e.wParam;
        }
    }
    line->setReadOnly(false);
    editor->setReadOnly(false);
    for (char c : std::string("CXZ")) removeKeyboardShortcut(kWin, ModControl | c);
}

// A keyboard gives Shift with a digit key as the symbol its layout prints there: outside a field
// that is the digit's shortcut with Shift, on a US and a German keyboard alike; inside a field the
// symbol is typed.
TEST_F(GuiEvents, ShiftedDigitKeysAreTheDigitsShortcutsWhateverTheLayoutPrints) {
    for (char d = '0'; d <= '9'; ++d) addKeyboardShortcut(kWin, ModShift | d, 700 + (d - '0'));
    struct Key {
        Qt::Key key;
        const char* text;
        int digit;
    } const keys[] = {
        {Qt::Key_Exclam, "!", 1},
        {Qt::Key_At, "@", 2},
        {Qt::Key_QuoteDbl, "\"", 2},
        {Qt::Key_NumberSign, "#", 3},
        {Qt::Key_section, "§", 3},
        {Qt::Key_Dollar, "$", 4},
        {Qt::Key_Percent, "%", 5},
        {Qt::Key_AsciiCircum, "^", 6},
        {Qt::Key_Slash, "/", 7},
        {Qt::Key_Asterisk, "*", 8},
        {Qt::Key_Equal, "=", 0},
        // A symbol the two layouts print on different keys: the input language's (here not German).
        {Qt::Key_Ampersand, "&", 7},
        {Qt::Key_ParenLeft, "(", 9},
        {Qt::Key_ParenRight, ")", 0},
    };
    auto press = [](QWidget* w, const Key& k) {
        const QString text = QString::fromUtf8(k.text);
        QTest::sendKeyEvent(QTest::Press, w, k.key, text, Qt::ShiftModifier);
        QTest::sendKeyEvent(QTest::Release, w, k.key, text, Qt::ShiftModifier);
    };
    for (const Key& k : keys) {
        press(gadgetWidget(12), k);
        Event e;
        EXPECT_TRUE(waitFor([](const Event& ev) { return ev.kind == EventMenu; }, &e)) << k.text;
        EXPECT_EQ(e.gadget, 700 + k.digit) << k.text;
    }
    // The keypad's / and * with Shift are no digits.
    QTest::keyClick(gadgetWidget(12), Qt::Key_Slash, Qt::ShiftModifier | Qt::KeypadModifier);
    EXPECT_TRUE(waitFor([](const Event& e) { return e.kind == EventKey && e.wParam == VkDivide; }));
    // In a field the symbols are typed, and no shortcut fires.
    setGadgetText(17, "");
    gadgetWidget(17)->setFocus();
    settle();
    QString typed;
    for (const Key& k : keys) {
        press(gadgetWidget(17)->focusWidget(), k);
        typed += QString::fromUtf8(k.text);
    }
    EXPECT_EQ(QString::fromStdString(gadgetText(17)), typed);
    while (waitWindowEvent(50) != EventNone)
        EXPECT_NE(currentEvent().kind, EventMenu) << "item " << currentEvent().gadget;
    for (char d = '0'; d <= '9'; ++d) removeKeyboardShortcut(kWin, ModShift | d);
}

// A Ctrl combination is the field's exactly when the field does something with it: a key that
// changes a field's text, caret or selection where the window has no shortcut for it does so also
// where the window has one, which then does not fire; a key the field has no use for fires the
// window's shortcut. The clipboard and undo keys stay the field's even where they find nothing to
// do. (On an X11 desktop the line edit's Ctrl+D, Ctrl+E, Ctrl+K and Ctrl+U are among the keys used.)
TEST_F(GuiEvents, CtrlCombinationsAreTheFieldsExactlyWhenItUsesThem) {
    const QKeySequence::StandardKey editCommands[] = {QKeySequence::Copy,  QKeySequence::Cut,
                                                      QKeySequence::Paste, QKeySequence::Undo,
                                                      QKeySequence::Redo,  QKeySequence::SelectAll};
    auto* line = qobject_cast<QLineEdit*>(gadgetWidget(11));
    line->setValidator(nullptr);
    QApplication::clipboard()->setText("x");
    line->setFocus();
    settle();
    struct Outcome {
        QString text;
        int caret;
        QString selected;
        bool fired;
        bool operator==(const Outcome& o) const {
            return text == o.text && caret == o.caret && selected == o.selected;
        }
    };
    const Outcome untouched{"hello world", 5, {}, false};
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
        line->setText(untouched.text);
        line->setCursorPosition(untouched.caret);
        QTest::keyClick(line, key, mods);
        bool fired = false;  // the key's events are queued as it is delivered
        while (waitWindowEvent(0) != EventNone) fired |= currentEvent().kind == EventMenu;
        return Outcome{line->text(), line->cursorPosition(), line->selectedText(), fired};
    };
    for (const Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) {
            const auto key = static_cast<Qt::Key>(k);
            const QKeySequence pressed(QKeyCombination(mods, key));
            SCOPED_TRACE(pressed.toString().toStdString());
            const Outcome alone = press(key, mods);
            const int keys = ModControl | (mods & Qt::ShiftModifier ? ModShift : 0) | ('A' + k - Qt::Key_A);
            addKeyboardShortcut(kWin, keys, 900);
            const Outcome withShortcut = press(key, mods);
            removeKeyboardShortcut(kWin, keys);
            const bool editCommand = std::any_of(
                std::begin(editCommands), std::end(editCommands),
                [&](QKeySequence::StandardKey c) { return QKeySequence::keyBindings(c).contains(pressed); });
            if (!(alone == untouched) || editCommand) {
                EXPECT_FALSE(withShortcut.fired) << "the field uses the key, and the window's shortcut fired";
                EXPECT_TRUE(withShortcut == alone) << "the field uses the key, and it did not act";
            } else {
                EXPECT_TRUE(withShortcut.fired)
                    << "the field has no use for the key, and the window never saw it";
            }
        }
    }
}

// Alt makes a key a system key: it reaches the window as one (never as the plain key the programs'
// handlers act on) and never types its letter into the field. Alt+Up/Down open and close a combo
// box's list; Ctrl+Up/Down, which a single-line field has no use for, are the window's.
TEST_F(GuiEvents, AltKeysAreSystemKeysAndCtrlArrowsLeaveASingleLineField) {
    auto* line = qobject_cast<QLineEdit*>(gadgetWidget(11));
    line->setValidator(nullptr);
    auto* combo = static_cast<QComboBox*>(gadgetWidget(17));
    for (const char* entry : {"Aachen", "Berlin"}) addGadgetItem(17, -1, entry);
    struct Outcome {
        std::vector<int> messages;  // the key events the window saw, down and up
        std::vector<std::int64_t> keys;
    };
    auto press = [&](QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
        target->setFocus();
        settle();
        QTest::sendKeyEvent(QTest::Press, target, key, text, mods);
        QTest::sendKeyEvent(QTest::Release, target, key, text, mods);
        Outcome o;
        while (waitWindowEvent(0) != EventNone)
            if (currentEvent().kind == EventKey && currentEvent().wParam != 16 &&
                currentEvent().wParam != 17 &&
                currentEvent().wParam != 18) {  // the modifier keys' own events aside
                o.messages.push_back(currentEvent().type);
                o.keys.push_back(currentEvent().wParam);
            }
        return o;
    };
    for (QWidget* field : {static_cast<QWidget*>(line), static_cast<QWidget*>(combo->lineEdit())}) {
        SCOPED_TRACE(field->metaObject()->className());
        setGadgetText(field == line ? 11 : 17, "ab");
        const Outcome alt = press(field, Qt::Key_Q, Qt::AltModifier, "q");
        EXPECT_EQ(alt.messages, (std::vector<int>{WmSysKeyDown, WmSysKeyUp}));
        EXPECT_EQ(alt.keys, (std::vector<std::int64_t>{'Q', 'Q'}));
        EXPECT_EQ(gadgetText(field == line ? 11 : 17), "ab") << "Alt+Q typed its letter";
    }
    // Alt+Down opens the combo's list and is not the window's down arrow as well.
    const Outcome altDown = press(combo->lineEdit(), Qt::Key_Down, Qt::AltModifier, {});
    EXPECT_TRUE(altDown.messages.empty());
    if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
    settle();
    for (QWidget* field : {static_cast<QWidget*>(line), static_cast<QWidget*>(combo->lineEdit())}) {
        SCOPED_TRACE(field->metaObject()->className());
        const Outcome ctrlDown = press(field, Qt::Key_Down, Qt::ControlModifier, {});
        EXPECT_EQ(ctrlDown.messages, (std::vector<int>{WmKeyDown, WmKeyUp}))
            << "Ctrl+Down never reached the window";
    }
    // A multi-line editor scrolls with Ctrl+Down.
    EXPECT_TRUE(press(gadgetWidget(25), Qt::Key_Down, Qt::ControlModifier, {}).messages.empty());
}

TEST_F(GuiEvents, ComboSelectionTypeAheadAndCommandNotifications) {
    for (const char* s : {"Aachen", "Berlin", "Bern", "Chemnitz"}) addGadgetItem(17, -1, s);
    EXPECT_EQ(countGadgetItems(17), 4);
    EXPECT_EQ(gadgetItemText(17, 1), "Berlin");
    auto* combo = static_cast<QComboBox*>(gadgetWidget(17));
    QTest::keyClicks(combo->lineEdit(), "be");
    EXPECT_TRUE(waitFor([](const Event& e) { return gadgetEvent(e, 17, EtChange); }));
    EXPECT_EQ(comboAutoComplete(17), 1);
    EXPECT_EQ(gadgetText(17), "Berlin");
    EXPECT_EQ(gadgetState(17), 1);
    EXPECT_EQ(combo->lineEdit()->selectedText(), "rlin");  // typing goes on over the completed rest

    // A choice by keyboard in the drop-down list combo: selection event and WM_COMMAND code 1.
    for (const char* s : {"1", "2", "3"}) addGadgetItem(18, -1, s);
    setGadgetState(18, 0);
    settle();
    QTest::keyClick(gadgetWidget(18), Qt::Key_Down);
    Event cmd;
    EXPECT_TRUE(waitFor([](const Event& e) { return gadgetEvent(e, 18, EtComboSelect); }));
    EXPECT_TRUE(waitFor([](const Event& e) { return e.kind == EventMessage && e.type == WmCommand; }, &cmd));
    EXPECT_EQ(cmd.wParam >> 16, CbnSelChange);
    EXPECT_EQ(cmd.lParam, 18);
    EXPECT_EQ(gadgetState(18), 1);
    EXPECT_EQ(gadgetText(18), "2");
    // Text set on a drop-down list selects that item; an unknown text changes nothing.
    setGadgetText(18, "3");
    EXPECT_EQ(gadgetState(18), 2);
    setGadgetText(18, "nope");
    EXPECT_EQ(gadgetState(18), 2);
    clearGadgetItems(18);
    EXPECT_EQ(countGadgetItems(18), 0);
    EXPECT_EQ(gadgetState(18), -1);
}

// The keys that close an open drop-down list go no further: the window never sees them, neither
// pressed nor released (Escape would ask the desk whether to end, a Return released closes its
// settings window, dropping what the user entered there). Escape leaves the item as it was,
// Return and Enter take the one chosen. With the list shut the key is the window's.
TEST_F(GuiEvents, KeysThatCloseADropDownListStayWithTheList) {
    for (int combo : {17, 18})
        for (const char* s : {"Aachen", "Berlin", "Chemnitz"}) addGadgetItem(combo, -1, s);
    activateWindow(kWin);
    ASSERT_TRUE(QTest::qWaitForWindowActive(windowWidget(kWin), 1000));
    for (int combo : {17, 18})
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(std::to_string(combo) + " " + QKeySequence(key).toString().toStdString());
            const int vk = key == Qt::Key_Escape ? VkEscape : VkReturn;
            setGadgetState(combo, 0);
            QWidget* w = gadgetWidget(combo);
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() - 6, w->height() / 2));
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
            settle();
            // As typed: the key goes to the window that has the keyboard, which passes it to the list.
            ASSERT_NE(QGuiApplication::focusWindow(), nullptr);
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Down);
            QTest::keyClick(QGuiApplication::focusWindow(), key);
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
            EXPECT_EQ(gadgetState(combo), key == Qt::Key_Escape ? 0 : 1);
            while (waitWindowEvent(50) != EventNone)
                EXPECT_FALSE(currentEvent().kind == EventKey && currentEvent().wParam == vk)
                    << "the window saw the key "
                    << (currentEvent().type == WmKeyDown ? "pressed" : "released");
            QTest::keyClick(QGuiApplication::focusWindow(), key);
            EXPECT_TRUE(waitFor([vk](const Event& e) {
                return e.kind == EventKey && e.type == WmKeyDown && static_cast<int>(e.wParam) == vk;
            }));
        }
}

// A requester that closes at a pressed Return keeps the release: the window that gets the
// keyboard back never sees it (the desk's settings window closes at a released Return and would
// drop what the user entered). The next Return is the window's again.
TEST_F(GuiEvents, TheReturnThatClosesARequesterStaysWithTheRequester) {
    activateWindow(kWin);
    ASSERT_TRUE(QTest::qWaitForWindowActive(windowWidget(kWin), 1000));
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            QTest::keyPress(box, Qt::Key_Return);
        }
    });
    timer->start();
    EXPECT_EQ(messageRequester("Einstellungen", "Die Startseite liegt außerhalb", MbOk), IdOk);
    settle();
    QTest::keyRelease(windowWidget(kWin), Qt::Key_Return);
    while (waitWindowEvent(50) != EventNone)
        EXPECT_FALSE(currentEvent().kind == EventKey && currentEvent().wParam == VkReturn)
            << "the window saw the requester's Return "
            << (currentEvent().type == WmKeyDown ? "pressed" : "released");
    QTest::keyClick(windowWidget(kWin), Qt::Key_Return);
    EXPECT_TRUE(waitFor([](const Event& e) {
        return e.kind == EventKey && e.type == WmKeyUp && static_cast<int>(e.wParam) == VkReturn;
    }));
}

TEST_F(GuiEvents, ComboFocusGivesCommandCodes3And4) {
    activateWindow(kWin);
    ASSERT_TRUE(QTest::qWaitForWindowActive(windowWidget(kWin), 1000));
    setActiveGadget(12);
    settle();
    setActiveGadget(17);
    Event in;
    ASSERT_TRUE(waitFor([](const Event& e) { return e.kind == EventMessage && e.type == WmCommand; }, &in));
    EXPECT_EQ(in.wParam >> 16, CbnSetFocus);
    setActiveGadget(11);
    Event out;
    ASSERT_TRUE(waitFor([](const Event& e) { return e.kind == EventMessage && e.type == WmCommand; }, &out));
    EXPECT_EQ(out.wParam >> 16, CbnKillFocus);
    EXPECT_EQ(activeGadget(), 11);
}

TEST_F(GuiEvents, ListViewRowsColumnsClicksAndChecks) {
    addListColumn(19, -1, "Name", 100);
    addListColumn(19, -1, "State", 80, 1);
    EXPECT_EQ(countListColumns(19), 3);
    addGadgetItem(19, -1, "1\nfirst\nfree");
    addGadgetItem(19, -1, "2\nsecond\nbusy");
    addGadgetItem(19, 0, "0\ntop\nfree");  // position 0 = top
    EXPECT_EQ(countGadgetItems(19), 3);
    EXPECT_EQ(gadgetItemText(19, 0, 1), "top");
    EXPECT_EQ(gadgetItemText(19, 2, 2), "busy");
    EXPECT_EQ(gadgetItemText(19, 2, 9), "");
    setGadgetItemText(19, 1, "changed", 1);
    setGadgetItemBackColour(19, 1, rgb(255, 255, 223));
    settle();
    auto* view = static_cast<QTreeWidget*>(gadgetWidget(19));
    EXPECT_EQ(view->topLevelItem(1)->text(1), "changed");
    EXPECT_EQ(view->topLevelItem(1)->background(0).color(), QColor(255, 255, 223));

    QRect r = view->visualItemRect(view->topLevelItem(2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(waitFor([](const Event& e) { return gadgetEvent(e, 19, EtLeftClick); }));
    EXPECT_EQ(gadgetState(19), 2);
    EXPECT_EQ(gadgetText(19), "2");
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(waitFor([](const Event& e) { return gadgetEvent(e, 19, EtLeftDoubleClick); }));
    QTest::mouseClick(view->viewport(), Qt::RightButton, {},
                      view->visualItemRect(view->topLevelItem(0)).center());
    EXPECT_TRUE(waitFor([](const Event& e) { return gadgetEvent(e, 19, EtRightClick); }));
    EXPECT_EQ(gadgetState(19), 0);

    // The user's tick is in the getters' copy; ticks from code arrive in the view.
    view->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(gadgetItemState(19, 1), 1);
    setGadgetItemState(19, 0, 1);
    settle();
    EXPECT_EQ(view->topLevelItem(0)->checkState(0), Qt::Checked);
    removeGadgetItem(19, 0);
    EXPECT_EQ(countGadgetItems(19), 2);
    EXPECT_EQ(gadgetItemState(19, 0), 1);
}

// Rows appended at once follow those there, each cell in its column (a row with more fields than
// columns cut at the last, one with fewer left empty), coloured by position, and the getters
// read what the view shows; a combo takes the rows one by one.
TEST_F(GuiEvents, ListViewRowsAppendedAtOnce) {
    addListColumn(19, -1, "Name", 100);
    addListColumn(19, -1, "State", 80);
    addGadgetItem(19, -1, "1\nfirst\nfree");
    const std::vector<std::string> rows = {"x", "2\nsecond\nbusy\nextra", "3", "4\n\nlast"};
    appendListRows(19, rows, 1, rgb(1, 2, 3), rgb(4, 5, 6));
    settle();
    auto* view = static_cast<QTreeWidget*>(gadgetWidget(19));
    ASSERT_EQ(view->topLevelItemCount(), 4);
    ASSERT_EQ(countGadgetItems(19), 4);
    const char* cells[4][3] = {
        {"1", "first", "free"}, {"2", "second", "busy"}, {"3", "", ""}, {"4", "", "last"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(view->topLevelItem(r)->text(c).toStdString(), cells[r][c]) << r << " " << c;
            EXPECT_EQ(gadgetItemText(19, r, c), cells[r][c]) << r << " " << c;
        }
    // A row's first n cells at once, as the views compare them: cut or padded to n.
    EXPECT_EQ(gadgetItemCells(19, 0, 3), "1\nfirst\nfree");
    EXPECT_EQ(gadgetItemCells(19, 1, 3), "2\nsecond\nbusy");
    EXPECT_EQ(gadgetItemCells(19, 1, 2), "2\nsecond");
    EXPECT_EQ(gadgetItemCells(19, 2, 3), "3\n\n");
    EXPECT_EQ(gadgetItemCells(19, 3, 1), "4");
    EXPECT_EQ(gadgetItemCells(19, 3, 4), "4\n\nlast\n");
    EXPECT_EQ(gadgetItemCells(19, 4, 3), "");
    EXPECT_EQ(view->topLevelItem(1)->background(2).color(), QColor(4, 5, 6));
    EXPECT_EQ(view->topLevelItem(2)->background(0).color(), QColor(1, 2, 3));
    setGadgetItemText(19, 3, "changed", 1);
    settle();
    EXPECT_EQ(view->topLevelItem(3)->text(1), "changed");

    appendListRows(17, {"Aachen", "Berlin"}, 0, rgb(1, 2, 3), rgb(4, 5, 6));
    settle();
    EXPECT_EQ(countGadgetItems(17), 2);
    EXPECT_EQ(gadgetItemText(17, 1), "Berlin");
}

// A window's own procedure takes its messages whatever the program's procedure is set to later,
// and ends with the window; the other windows' messages go to the program's procedure.
TEST_F(GuiEvents, AWindowKeepsItsOwnProcedure) {
    addGadgetItem(19, -1, "1");
    std::vector<std::string> seen;
    auto procedure = [&seen](const std::string& name) {
        return [&seen, name](int window, int message, std::int64_t wParam, std::int64_t) {
            if (message == WmNotify && wParam == NmClick) seen.push_back(name + std::to_string(window));
        };
    };
    auto* view = static_cast<QTreeWidget*>(gadgetWidget(19));
    const auto click = [&view] {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualItemRect(view->topLevelItem(0)).center());
        settle();
    };
    setWindowCallback(kWin, procedure("own"));
    setWindowCallback(procedure("program"));  // another window sets the program's procedure
    click();
    EXPECT_EQ(seen, std::vector<std::string>{"own0"});
    setWindowCallback(kWin, nullptr);  // handed back
    click();
    EXPECT_EQ(seen, (std::vector<std::string>{"own0", "program0"}));
    setWindowCallback(kWin, procedure("own"));
    closeWindow(kWin);
    SetUp();
    view = static_cast<QTreeWidget*>(gadgetWidget(19));
    addGadgetItem(19, -1, "1");
    settle();
    click();  // the window opened anew has no procedure of its own any more
    EXPECT_EQ(seen, (std::vector<std::string>{"own0", "program0", "program0"}));
    setWindowCallback(nullptr);
}

// Cells align as their column, also after a column is put between existing ones; a row's colour
// reaches every cell and the screen, a cell's colour only its cell.
TEST_F(GuiEvents, ListViewCellsFollowTheirColumnsAlignmentAndColours) {
    addListColumn(19, -1, "Name", 100);
    addGadgetItem(19, -1, "1\nfirst");
    addGadgetItem(19, -1, "2\nsecond");
    addListColumn(19, 1, "Count", 60, 2);  // right-aligned, between Nr and Name
    addListColumn(19, -1, "State", 60, 1);
    addGadgetItem(19, -1, "3\n7\nthird\nbusy");
    settle();
    auto* view = static_cast<QTreeWidget*>(gadgetWidget(19));
    ASSERT_EQ(view->topLevelItemCount(), 3);
    EXPECT_EQ(gadgetItemText(19, 0, 2), "first");
    const Qt::Alignment columns[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft, Qt::AlignHCenter};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(Qt::Alignment(view->topLevelItem(r)->textAlignment(c)) & Qt::AlignHorizontal_Mask,
                      columns[c])
                << "row " << r << " column " << c;

    setGadgetItemBackColour(19, 0, rgb(200, 30, 30));
    setGadgetItemCellFrontColour(19, 1, 2, rgb(0, 0, 255));
    settle();
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(view->topLevelItem(0)->background(c).color(), QColor(200, 30, 30)) << c;
        EXPECT_EQ(view->topLevelItem(1)->foreground(c).style() != Qt::NoBrush, c == 2) << c;
    }
    // Shown: a colour set on a visible row reaches the screen, not only the row.
    const QRect cell = view->visualRect(view->model()->index(0, 3));
    const QPoint spot = view->viewport()->mapTo(view->window(), QPoint(cell.right() - 2, cell.center().y()));
    auto onScreen = [&] {
        return QGuiApplication::primaryScreen()
            ->grabWindow(view->window()->winId())
            .toImage()
            .pixelColor(spot);
    };
    EXPECT_EQ(onScreen(), QColor(200, 30, 30));
    setGadgetItemBackColour(19, 0, rgb(30, 200, 30));
    settle();
    EXPECT_EQ(onScreen(), QColor(30, 200, 30));
}

// A column's title set anew keeps the rows and the chosen one; the column widens where the new
// title needs more room, and a column that does not exist is left alone.
TEST_F(GuiEvents, ListViewColumnTitleSetAnew) {
    addListColumn(19, -1, "Name", 40);
    addGadgetItem(19, -1, "1\nfirst");
    addGadgetItem(19, -1, "2\nsecond");
    setGadgetState(19, 1);
    settle();
    auto* view = static_cast<QTreeWidget*>(gadgetWidget(19));
    const int width = view->columnWidth(1);
    setListColumnTitle(19, 1, "A name far longer than the column");
    setListColumnTitle(19, 5, "none");
    setListColumnTitle(19, -1, "none");
    settle();
    EXPECT_EQ(view->headerItem()->text(1).toStdString(), "A name far longer than the column");
    EXPECT_EQ(view->columnCount(), 2);
    EXPECT_GT(view->columnWidth(1), width);
    EXPECT_EQ(gadgetItemText(19, 1, 1), "second");
    EXPECT_EQ(gadgetState(19), 1);
}

// A title set anew (a language switch) gives the column the width it was given, widened for the
// new title only: switching back and forth never leaves the columns, and the list, wider than
// a list made in the new language. A width the user dragged stays.
TEST_F(GuiEvents, ListViewColumnTitleSetAnewNeverGrowsPastTheNewTitle) {
    addListColumn(19, -1, "Group", 40);
    addListColumn(19, -1, "Kind", 40);
    settle();
    auto* view = static_cast<QTreeWidget*>(gadgetWidget(19));
    const int fresh = view->columnWidth(1);
    setListColumnTitle(19, 1, "A much longer caption");
    settle();
    EXPECT_GT(view->columnWidth(1), fresh);
    setListColumnTitle(19, 1, "Group");
    settle();
    EXPECT_EQ(view->columnWidth(1), fresh);
    setListColumnPicture(19, 1, 0);  // no picture: the title alone still sets the width
    settle();
    EXPECT_EQ(view->columnWidth(1), fresh);

    view->header()->resizeSection(2, 170);  // as the user drags the divider
    setListColumnTitle(19, 2, "Art");
    settle();
    EXPECT_EQ(view->columnWidth(2), 170);
}

// A sorted combo takes each item behind every item not after it, case ignored; once an item
// is renamed out of order, a new item goes before the first item after it, as a scan finds.
TEST_F(GuiEvents, SortedComboInsertsInOrderAlsoAfterARename) {
    ASSERT_TRUE(comboGadget(41, 5, 400, 150, 24, GfSorted));
    auto items = [] {
        std::string all;
        auto* c = static_cast<QComboBox*>(gadgetWidget(41));
        for (int i = 0; i < countGadgetItems(41); ++i) {
            all += gadgetItemText(41, i) + ",";
            EXPECT_EQ(c->itemText(i).toStdString(), gadgetItemText(41, i));
        }
        return all;
    };
    for (const char* t : {"beta", "Alpha", "gamma", "alpha", "Beta", "delta", "ALPHA"})
        addGadgetItem(41, 0, t);
    settle();
    EXPECT_EQ(items(), "Alpha,alpha,ALPHA,beta,Beta,delta,gamma,");
    EXPECT_EQ(gadgetState(41), -1) << "adding selects nothing";
    setGadgetItemText(41, 0, "zeta");  // zeta,alpha,ALPHA,...
    addGadgetItem(41, -1, "epsilon");
    settle();
    EXPECT_EQ(items(), "epsilon,zeta,alpha,ALPHA,beta,Beta,delta,gamma,");
    clearGadgetItems(41);
    addGadgetItem(41, -1, "b");
    addGadgetItem(41, -1, "a");
    settle();
    EXPECT_EQ(items(), "a,b,");
    freeGadget(41);
}

// Items appended at once are what adding them one by one gives: in the widget and in the copy
// the getters read, nothing selected that was not, the edit text kept, a sorted combo in order.
TEST_F(GuiEvents, ComboItemsAppendedAtOnceAsOneByOne) {
    ASSERT_TRUE(comboGadget(41, 5, 400, 150, 24, GfSorted));
    auto items = [](int nr) {
        std::string all;
        auto* c = static_cast<QComboBox*>(gadgetWidget(nr));
        EXPECT_EQ(c->count(), countGadgetItems(nr));
        for (int i = 0; i < countGadgetItems(nr); ++i) {
            all += gadgetItemText(nr, i) + ",";
            EXPECT_EQ(c->itemText(i).toStdString(), gadgetItemText(nr, i));
        }
        return all;
    };
    setGadgetText(17, "typed");
    appendComboItems(17, {"7", "8", "9"});
    appendComboItems(17, {});
    appendComboItems(18, {"1", "2"});
    setGadgetState(18, 1);
    appendComboItems(18, {"3", "4"});
    appendComboItems(41, {"gamma", "alpha", "beta"});
    settle();
    EXPECT_EQ(items(17), "7,8,9,");
    EXPECT_EQ(gadgetState(17), -1);
    EXPECT_EQ(gadgetText(17), "typed");
    EXPECT_EQ(items(18), "1,2,3,4,");
    EXPECT_EQ(gadgetState(18), 1);
    EXPECT_EQ(gadgetText(18), "2");
    EXPECT_EQ(items(41), "alpha,beta,gamma,");
    freeGadget(41);
}

TEST_F(GuiEvents, ImageGadgetClicksInImageCoordinatesAndRepaint) {
    setScrollY(26, 40);
    settle();
    EXPECT_EQ(scrollY(26), 40);
    QWidget* img = gadgetWidget(27);
    QTest::mouseClick(img, Qt::LeftButton, {}, QPoint(30, 60));
    Event e;
    ASSERT_TRUE(waitFor([](const Event& ev) { return gadgetEvent(ev, 27, EtLeftClick); }, &e));
    EXPECT_EQ(e.lParam & 0xFFFF, 30);
    EXPECT_EQ(e.lParam >> 16, 60);
    QTest::mouseClick(img, Qt::RightButton, {}, QPoint(5, 6));
    EXPECT_TRUE(waitFor([](const Event& ev) { return gadgetEvent(ev, 27, EtRightClick); }));
    QTest::mouseDClick(img, Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_TRUE(waitFor([](const Event& ev) { return gadgetEvent(ev, 27, EtLeftDoubleClick); }));
    EXPECT_EQ(gadgetMouseX(27), 5);
    EXPECT_EQ(gadgetMouseY(27), 6);

    // Mouse moves are events only when asked for.
    QTest::mouseMove(img, QPoint(7, 8));
    EXPECT_FALSE(waitFor([](const Event& ev) { return gadgetEvent(ev, 27, EtMouseMove); }, nullptr, 100));
    setGadgetMouseMoveEvents(27, true);
    QTest::mouseMove(img, QPoint(9, 11));
    ASSERT_TRUE(waitFor([](const Event& ev) { return gadgetEvent(ev, 27, EtMouseMove); }, &e));
    EXPECT_EQ(e.lParam, 9 | (11 << 16));

    // The user scrolling gives a scroll event with wParam 7 (vertical).
    auto* area = static_cast<QScrollArea*>(gadgetWidget(26));
    area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_TRUE(waitFor([](const Event& ev) { return ev.kind == EventGadget && ev.gadget == 26; }, &e));
    EXPECT_EQ(e.wParam, ScrollVertical);
    EXPECT_EQ(scrollY(26), 50);

    // Drawing in the image shows in the gadget.
    {
        DrawPass pass(50);
        ASSERT_TRUE(pass);
        box(10, 10, 20, 20, rgb(255, 0, 0));
    }
    settle();
    QImage shot = img->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(15, 15)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(35, 35)), QColor(255, 255, 255));
}

// The layer is empty after every emptying, whatever reached it since the one before: drawing in
// a pass of its own or inside another, a drawing of another thread, the image made anew.
TEST_F(GuiEvents, AnOverlayIsEmptiedWhateverReachedItSinceItWasLastEmptied) {
    constexpr int kLayer = 51;
    ASSERT_TRUE(createImage(kLayer, 400, 300, 0));
    setGadgetOverlay(27, kLayer);
    const auto empty = [] {
        const QImage layer = imageCopy(kLayer);
        for (int y = 0; y < layer.height(); ++y)
            for (int x = 0; x < layer.width(); ++x)
                if ((layer.pixel(x, y) & 0xFFFFFFu) != 0) return false;
        return true;
    };
    const std::vector<std::function<void()>> drawings = {
        [] {
            DrawPass pass(kLayer);
            setXorMode(true);
            box(10, 10, 20, 20, rgb(255, 0, 0));
        },
        [] {
            DrawPass outer(kLayer);
            DrawPass inner(kLayer);
            plot(399, 299, rgb(0, 0, 255));
        },
        [] {
            std::thread t([] {
                DrawPass pass(kLayer);
                line(0, 0, 50, 50, rgb(0, 255, 0), 3);
            });
            t.join();
        },
        [] { createImage(kLayer, 400, 300, rgb(1, 2, 3)); },
    };
    for (const auto& draw : drawings) {
        clearGadgetOverlay(27);
        EXPECT_TRUE(empty());
        draw();
        EXPECT_FALSE(empty());
        clearGadgetOverlay(27);
        EXPECT_TRUE(empty());
    }
    setGadgetOverlay(27, -1);
    freeImage(kLayer);
}

TEST_F(GuiEvents, TrackBarPanelAndEditor) {
    auto* slider = gadgetWidget(21);
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_TRUE(waitFor([](const Event& e) { return gadgetEvent(e, 21, EtChange); }));
    EXPECT_EQ(gadgetState(21), 1);
    setGadgetState(21, 50);  // held to 0..28
    EXPECT_EQ(gadgetState(21), 28);

    setGadgetState(22, 1);
    EXPECT_EQ(gadgetText(22), "second");
    EXPECT_EQ(gadgetState(22), 1);

    addEditorLine(25, "line 1");
    addEditorLine(25, "line 2");
    settle();
    EXPECT_EQ(gadgetText(25), "line 1\nline 2");
}

TEST_F(GuiEvents, WindowMessagesSizeMouseCloseAndTimers) {
    resizeWindow(kWin, 640, 480);
    Event e;
    ASSERT_TRUE(waitFor([](const Event& ev) { return ev.kind == EventSizeWindow && ev.window == kWin; }, &e));
    EXPECT_EQ(e.type, WmSize);
    EXPECT_EQ(e.lParam & 0xFFFF, 640);
    EXPECT_EQ(e.lParam >> 16, 480);
    EXPECT_EQ(windowWidth(kWin), 640);
    EXPECT_EQ(windowHeight(kWin), 480);

    QTest::mouseClick(windowClientWidget(kWin), Qt::RightButton, {}, QPoint(600, 450));
    ASSERT_TRUE(waitFor([](const Event& ev) { return ev.kind == EventMouse; }, &e));
    EXPECT_EQ(e.type, WmRButtonDown);
    EXPECT_EQ(e.lParam, 600 | (450 << 16));

    // The close box asks; the window stays until the program closes it.
    windowWidget(kWin)->close();
    ASSERT_TRUE(waitFor([](const Event& ev) { return ev.kind == EventCloseWindow; }, &e));
    EXPECT_EQ(e.window, kWin);
    EXPECT_TRUE(windowExists(kWin));

    ASSERT_TRUE(addWindowTimer(kWin, 3, 20));
    ASSERT_TRUE(waitFor([](const Event& ev) { return ev.kind == EventTimer; }, &e));
    EXPECT_EQ(e.gadget, 3);
    EXPECT_EQ(eventTimer(), 3);
    removeWindowTimer(kWin, 3);
    settle(60);
    EXPECT_FALSE(waitFor([](const Event& ev) { return ev.kind == EventTimer; }, nullptr, 100));
    EXPECT_FALSE(addWindowTimer(99, 1, 20));
}

// A checked picture item is told from an unchecked one with the same picture on screen, as a
// checked text item is; unchecking shows the picture as it was.
TEST_F(GuiEvents, ACheckedPictureItemLooksChecked) {
    ASSERT_TRUE(createMenu(1, kWin));
    menuTitle("File");
    openSubMenu("Language");
    QImage flag(16, 16, QImage::Format_RGB32);
    flag.fill(Qt::red);
    menuItem(29, "Deutsch", flag);
    menuItem(30, "English", flag);
    closeSubMenu();
    setMenuItemState(1, 29, true);
    setMenuItemState(1, 30, false);
    settle();
    QAction* checked = menuItemAction(1, 29);
    QAction* unchecked = menuItemAction(1, 30);
    ASSERT_NE(checked, nullptr);
    ASSERT_NE(unchecked, nullptr);
    QMenu* menu = nullptr;
    for (QObject* o : checked->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o)) menu = m;
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(50, 50));
    settle();
    const QImage shown = menu->grab().toImage();
    menu->hide();
    const auto picturePart = [&](QAction* a) {
        const QRect r = menu->actionGeometry(a);
        return shown.copy(r.x(), r.y(), r.height() + 8, r.height());
    };
    // Told apart at a glance: somewhere the two differ by at least half the range of a colour,
    // not by the faint grey of the toolkit's own frame on the menu's light ground.
    const QImage a = picturePart(checked), b = picturePart(unchecked);
    ASSERT_EQ(a.size(), b.size());
    int strongest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            strongest = std::max({strongest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                  std::abs(p.blue() - q.blue())});
        }
    EXPECT_GE(strongest, 128);
    setMenuItemState(1, 29, false);
    settle();
    EXPECT_EQ(checked->icon().pixmap(16, 16).toImage(), unchecked->icon().pixmap(16, 16).toImage());
}

TEST_F(GuiEvents, MenusToolbarAndStatusBar) {
    ASSERT_TRUE(createMenu(1, kWin));
    menuTitle("File");
    QImage pic(16, 16, QImage::Format_RGB32);
    pic.fill(Qt::red);
    menuItem(5, "Open", pic);
    menuBar();
    openSubMenu("Language");
    menuItem(29, "Deutsch");
    menuItem(30, "English");
    closeSubMenu();
    menuTitle("Trace");
    menuItem(87, "Trace on");
    setMenuItemState(1, 29, true);
    disableMenuItem(1, 87, true);
    setMenuItemText(1, 87, "Trace off");
    settle();
    EXPECT_EQ(windowHeight(kWin), 500) << "the menu bar leaves the inner size as asked";
    EXPECT_TRUE(menuItemState(1, 29));
    EXPECT_FALSE(menuItemState(1, 30));
    EXPECT_EQ(menuItemText(1, 87), "Trace off");
    ASSERT_NE(menuItemAction(1, 87), nullptr);
    EXPECT_FALSE(menuItemAction(1, 87)->isEnabled());
    EXPECT_TRUE(menuItemAction(1, 29)->isChecked());
    EXPECT_FALSE(menuItemAction(1, 5)->icon().isNull());
    menuItemAction(1, 30)->trigger();
    Event e;
    ASSERT_TRUE(waitFor([](const Event& ev) { return ev.kind == EventMenu; }, &e));
    EXPECT_EQ(e.gadget, 30);
    EXPECT_EQ(e.window, kWin);

    ASSERT_TRUE(createPopupMenu(370));
    menuItem(371, "Page 1");
    menuItem(372, "Page 2");
    displayPopupMenu(370, kWin, 100, 100);
    settle();
    menuItemAction(370, 372)->trigger();
    ASSERT_TRUE(waitFor([](const Event& ev) { return ev.kind == EventMenu; }, &e));
    EXPECT_EQ(e.gadget, 372);

    // Toolbar from a strip of 19x19 cells, a toggle button and the combo embedded at x 645.
    QImage strip(19 * 3, 19, QImage::Format_RGB32);
    strip.fill(Qt::blue);
    ASSERT_TRUE(createToolBar(1, kWin));
    toolBarStripButton(1, 5, strip, 0, 19, 19);
    toolBarSeparator(1);
    toolBarStripButton(1, 7, strip, 1, 19, 19, TbToggle);
    toolBarToolTip(1, 7, "Timetable");
    ASSERT_TRUE(comboGadget(79, 0, 0, 158, 22, GfEditable));
    toolBarEmbedGadget(1, 79, 645, 3);
    settle();
    auto* bar = qobject_cast<QToolBar*>(toolBarAction(1, 7)->parent());
    ASSERT_NE(bar, nullptr);
    QWidget* button = bar->widgetForAction(toolBarAction(1, 7));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "Timetable");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([](const Event& ev) { return ev.kind == EventMenu; }, &e));
    EXPECT_EQ(e.gadget, 7);
    EXPECT_TRUE(toolBarButtonState(1, 7));
    setToolBarButtonState(1, 7, false);
    settle();
    EXPECT_FALSE(toolBarAction(1, 7)->isChecked());
    EXPECT_EQ(gadgetWidget(79)->parentWidget(), bar);
    EXPECT_EQ(gadgetWidget(79)->x(), 645);

    // Status bar fields: text and a click reporting the field.
    ASSERT_TRUE(createStatusBar(1, kWin));
    for (int w : {90, 90, 26, 26, 130, 115, 2000}) addStatusBarField(1, w);
    setStatusBarText(1, 0, "Page 1", GfCenter);
    settle();
    EXPECT_EQ(statusBarText(1, 0), "Page 1");
    QTest::mouseClick(statusBarWidget(1), Qt::LeftButton, {}, QPoint(200, 5));
    ASSERT_TRUE(waitFor([](const Event& ev) { return ev.kind == EventStatusBar; }, &e));
    EXPECT_EQ(e.wParam, 2);
    EXPECT_EQ(e.lParam & 0xFFFF, 200);
    freeMenu(1);
    settle();
    EXPECT_FALSE(menuExists(1));
    EXPECT_EQ(windowHeight(kWin), 500);
}

// A gadget taken into the toolbar's row sits between the buttons around it whatever their
// widths; tight buttons are no wider than picture and border; the status bar takes its font.
TEST_F(GuiEvents, ToolbarRowGadgetTightButtonsAndStatusBarFont) {
    QImage strip(19 * 2, 19, QImage::Format_RGB32);
    strip.fill(Qt::blue);
    ASSERT_TRUE(createToolBar(2, kWin));
    toolBarStripButton(2, 78, strip, 0, 19, 19);
    ASSERT_TRUE(comboGadget(79, 0, 0, 158, 22, GfEditable));
    toolBarAddGadget(2, 79, 158);
    toolBarStripButton(2, 80, strip, 1, 19, 19);
    toolBarAddGadget(2, 999, 50);  // no such gadget: nothing happens
    toolBarAddGadget(9, 79, 50);   // no such toolbar
    settle();
    auto* bar = qobject_cast<QToolBar*>(toolBarAction(2, 78)->parent());
    ASSERT_NE(bar, nullptr);
    QWidget* before = bar->widgetForAction(toolBarAction(2, 78));
    QWidget* after = bar->widgetForAction(toolBarAction(2, 80));
    QWidget* combo = gadgetWidget(79);
    ASSERT_TRUE(before && after && combo);
    EXPECT_EQ(combo->parentWidget(), bar);
    EXPECT_EQ(combo->width(), 158);
    EXPECT_GT(combo->x(), before->geometry().right());
    EXPECT_GT(after->x(), combo->geometry().right());
    const int wide = before->width(), gap = after->x() - combo->geometry().right();
    setToolBarTight(2);
    settle();
    EXPECT_LT(before->width(), wide);
    EXPECT_LE(after->x() - combo->geometry().right(), std::min(gap, 2));
    EXPECT_GT(after->x(), combo->geometry().right());

    ASSERT_TRUE(createStatusBar(2, kWin));
    addStatusBarField(2, 90);
    setStatusBarFont(2, "Liberation Sans", 11);
    settle();
    EXPECT_EQ(statusBarWidget(2)->font().pixelSize(), 11);
    EXPECT_EQ(statusBarWidget(2)->font().family(), "Liberation Sans");
}

// Gadgets a program places in the toolbar's row beside its buttons (a chooser, check boxes)
// take the pointer there also after the window was sized, which lays the bars out anew; the
// buttons stay where they are and take their clicks.
TEST_F(GuiEvents, GadgetsInTheToolbarRowStayAboveTheBar) {
    QImage strip(19, 19, QImage::Format_RGB32);
    strip.fill(Qt::blue);
    ASSERT_TRUE(createToolBar(3, kWin));
    toolBarStripButton(3, 81, strip, 0, 19, 19);
    ASSERT_TRUE(stringGadget(82, 575, 4, 55, 22, ""));
    ASSERT_TRUE(checkBoxGadget(83, 635, 4, 60, 20, "row"));
    resizeWindow(kWin, 720, 520);
    settle();
    QWidget* client = windowClientWidget(kWin);
    auto under = [client](QWidget* w) { return client->childAt(w->mapTo(client, w->rect().center())); };
    auto hit = [&under](QWidget* w) {
        QWidget* at = under(w);
        return at == w || (at && w->isAncestorOf(at));
    };
    EXPECT_TRUE(hit(gadgetWidget(82)));
    EXPECT_TRUE(hit(gadgetWidget(83)));
    auto* bar = qobject_cast<QToolBar*>(toolBarAction(3, 81)->parent());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(hit(bar->widgetForAction(toolBarAction(3, 81))));
    QTest::mouseClick(under(gadgetWidget(83)), Qt::LeftButton);
    Event e;
    ASSERT_TRUE(waitFor([](const Event& ev) { return ev.kind == EventGadget && ev.gadget == 83; }, &e));
}

TEST(GuiWindows, HiddenCentredAndStateNumbers) {
    ASSERT_TRUE(openWindow(13, 0, 0, 430, 425, "Settings", WinSystemMenu | WinInvisible | WinScreenCentered));
    ASSERT_TRUE(openWindow(14, 0, 0, 300, 308, "Action", WinSystemMenu | WinWindowCentered, 13));
    guitest::settle();
    EXPECT_FALSE(windowVisible(13));
    EXPECT_EQ(windowWidth(13), 430) << "the inner size holds before the window is shown";
    EXPECT_EQ(windowHeight(13), 425);
    EXPECT_EQ(windowX(13), (screenWidth() - 430) / 2);
    showWindow(13, true);
    maximizeWindow(0 + 13);
    guitest::settle();
    EXPECT_TRUE(windowVisible(13));
    EXPECT_EQ(windowState(13), WindowStateMaximized);
    setWindowState(13, WindowStateNormal);
    guitest::settle();
    EXPECT_EQ(windowState(13), WindowStateNormal);
    setWindowTitle(13, "   Settings");
    EXPECT_EQ(windowTitle(13), "   Settings");
    EXPECT_EQ(windowWidget(13)->windowTitle(), "   Settings");
    closeWindow(13);
    EXPECT_FALSE(windowExists(13));
    guitest::settle();
    EXPECT_FALSE(windowExists(14)) << "an owned window closes with its owner";
    EXPECT_EQ(windowWidget(14), nullptr);
}

// A folder the program chose in a folder tree stays the tree's current folder while the tree
// reads the folders around it (here one whose neighbours come and go): the arrow keys move on
// from it, as its text says, never from the tree's top.
TEST(GuiFolderTree, AChosenFolderStaysCurrentWhileTheTreeReadsAroundIt) {
    ASSERT_TRUE(openWindow(3, 20, 20, 400, 400, "Tree", WinSystemMenu));
    ASSERT_TRUE(folderTreeGadget(70, 5, 5, 300, 300));
    char folder[] = "/tmp/rxv_tree_XXXXXX";
    const std::string base = mkdtemp(folder);
    std::atomic<bool> stop{false};
    std::thread neighbours([&] {
        for (int n = 0; !stop; n = (n + 1) % 20) {
            const std::string d = base + "/N" + std::to_string(n);
            std::filesystem::create_directory(d);
            std::filesystem::remove(d);
        }
    });
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const std::string chosen = base + "/A" + std::to_string(round) + "/Fahrplan";
        std::filesystem::create_directories(chosen);
        setFolderTreePath(70, chosen);
        EXPECT_EQ(gadgetText(70), chosen + "/");
        QElapsedTimer reading;
        reading.start();
        while (reading.elapsed() < 300) QCoreApplication::processEvents();
        QWidget* tree = gadgetWidget(70);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Left);  // to the folder above (or closing the folder first)
        QTest::keyClick(tree, Qt::Key_Left);
        EXPECT_EQ(gadgetText(70), base + "/A" + std::to_string(round) + "/");
    }
    stop = true;
    neighbours.join();
    std::filesystem::remove_all(base);
    closeWindow(3);
    guitest::settle();
}

TEST(GuiBadInput, UnknownNumbersAreNoOps) {
    EXPECT_FALSE(openWindow(-1, 0, 0, 10, 10, "", 0));
    EXPECT_FALSE(openWindow(5, 0, 0, 0, 10, "", 0));
    EXPECT_FALSE(windowExists(5));
    // Without a gadget list no gadget is made.
    EXPECT_FALSE(buttonGadget(900, 0, 0, 10, 10, "x"));
    for (int nr : {-5, 901, 123456}) {
        setGadgetText(nr, "x");
        setGadgetState(nr, 3);
        addGadgetItem(nr, -1, "row");
        setGadgetItemText(nr, 4, "y", 2);
        updateImageRect(nr, 0, 0, 5, 5);
        disableGadget(nr, true);
        freeGadget(nr);
        EXPECT_FALSE(gadgetExists(nr));
        EXPECT_EQ(gadgetText(nr), "");
        EXPECT_EQ(gadgetState(nr), 0);
        EXPECT_EQ(countGadgetItems(nr), 0);
        EXPECT_EQ(gadgetItemText(nr, 0, 0), "");
        EXPECT_EQ(gadgetWidget(nr), nullptr);
        closeWindow(nr);
        setWindowTitle(nr, "t");
        EXPECT_EQ(windowWidth(nr), 0);
        setMenuItemState(nr, 1, true);
        setStatusBarText(nr, 0, "x");
        setToolBarButtonState(nr, 1, true);
        displayPopupMenu(nr, 0);
    }
    ASSERT_TRUE(openWindow(6, 0, 0, 100, 100, "", 0));
    ASSERT_TRUE(listViewGadget(40, 0, 0, 50, 50, "a", 20));
    addGadgetItem(40, 99, "appended");  // a position past the end appends
    EXPECT_EQ(gadgetItemText(40, 0), "appended");
    EXPECT_EQ(gadgetItemText(40, -1), "");
    setGadgetItemState(40, 7, 1);
    removeGadgetItem(40, 3);
    EXPECT_EQ(countGadgetItems(40), 1);
    closeWindow(6);
    EXPECT_FALSE(gadgetExists(40)) << "a window's gadgets go with it";
    settle();
}

// A panel whose tabs do not fit its width shows them in rows, whole, and grows by the added
// rows with the gadgets below it and its window: the page keeps its size. Language-switched
// short captions take the rows away again.
// Captions are measured in the application's font: a longer text is wider, and a larger font
// set on the application widens the same text.
TEST(GuiCaptions, CaptionWidthFollowsTheApplicationFont) {
    EXPECT_EQ(plat::captionWidth(""), 0);
    const int w = plat::captionWidth("Epoche");
    EXPECT_GT(w, 0);
    EXPECT_GT(plat::captionWidth("Epoche Epoche"), w);
    const QFont saved = QGuiApplication::font();
    QFont big = saved;
    big.setPixelSize(3 * QFontInfo(saved).pixelSize());
    QGuiApplication::setFont(big);
    EXPECT_GT(plat::captionWidth("Epoche"), w);
    QGuiApplication::setFont(saved);
}

TEST(GuiPanels, TabsThatDoNotFitGoIntoRowsAndThePanelGrows) {
    constexpr int kW = 7, kPanel = 50, kInPage = 51, kBelow = 52, kBeside = 53;
    ASSERT_TRUE(openWindow(kW, 0, 0, 330, 230, "Tabs", WinSystemMenu | WinTitleBar | WinInvisible));
    ASSERT_TRUE(buttonGadget(kBelow, 5, 205, 90, 22, "OK"));
    ASSERT_TRUE(buttonGadget(kBeside, 305, 5, 20, 20, "x"));
    ASSERT_TRUE(panelGadget(kPanel, 0, 0, 300, 200));
    const char* captions[] = {"Start", "Blocks / timers", "Turnouts / keys", "Signals / buttons", "Network",
                              "End"};
    for (const char* c : captions) {
        addPanelTab(kPanel, c);
        if (c == captions[0]) {
            ASSERT_TRUE(textGadget(kInPage, 0, 0, 50, 20, "in page"));
        }
    }
    closeGadgetList();
    showWindow(kW, true);
    settle();

    auto* tabs = static_cast<QTabWidget*>(gadgetWidget(kPanel));
    QTabBar* bar = tabs->tabBar();
    const int rowH = panelTabRect(kPanel, 0).height();
    const int rows = bar->height() / rowH;
    ASSERT_GE(rows, 2) << "six tabs in 300 pixels";
    const int added = (rows - 1) * rowH;
    EXPECT_EQ(bar->height(), rows * rowH);
    for (int i = 0; i < bar->count(); ++i) {
        const QRect r = panelTabRect(kPanel, i);
        EXPECT_TRUE(bar->rect().contains(r)) << captions[i];
        const int need = bar->fontMetrics().horizontalAdvance(captions[i]) +
                         bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        EXPECT_GE(r.width(), need) << captions[i] << " is cut";
    }
    EXPECT_EQ(tabs->height(), 200 + added);
    EXPECT_EQ(gadgetWidget(kBelow)->y(), 205 + added);
    EXPECT_EQ(gadgetWidget(kBeside)->y(), 5) << "a gadget beside the panel stays";
    EXPECT_EQ(windowHeight(kW), 230 + added);
    const QSize page = tabs->widget(0)->size();

    // A tab of another row, by mouse: it is chosen, and its row comes next to the page.
    const int last = bar->count() - 1;
    const QRect lastAt = panelTabRect(kPanel, last);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, lastAt.center());
    ASSERT_TRUE(waitFor([](const Event& e) { return e.kind == EventGadget && e.gadget == kPanel; }));
    EXPECT_EQ(gadgetState(kPanel), last);
    EXPECT_EQ(gadgetText(kPanel), "End");
    EXPECT_EQ(panelTabRect(kPanel, last).bottom(), bar->height() - 1);
    // By keyboard, and by the program.
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(gadgetState(kPanel), last - 1);
    setGadgetState(kPanel, 2);
    settle();
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(panelTabRect(kPanel, 2).bottom(), bar->height() - 1);
    EXPECT_EQ(tabs->widget(2)->size(), page);

    // Short captions fit one row: the panel, the gadget below and the window are as given.
    for (int i = 0; i < bar->count(); ++i) setGadgetItemText(kPanel, i, std::to_string(i));
    settle();
    EXPECT_EQ(bar->height(), rowH);
    EXPECT_EQ(tabs->height(), 200);
    EXPECT_EQ(gadgetWidget(kBelow)->y(), 205);
    EXPECT_EQ(windowHeight(kW), 230);
    EXPECT_EQ(tabs->widget(0)->size(), page);
    closeWindow(kW);
    settle();
}

}  // namespace

RXV_GUI_TEST_MAIN

// A dialog's wait and a pause take only what they wait for: clicks meant for another window
// reach the loop that runs after them, in their order.
TEST_F(GuiEvents, WaitsThatTakeOneWindowsEventsKeepTheOthersInOrder) {
    flushEvents();
    ASSERT_TRUE(openWindow(1, 300, 300, 200, 100, "Dialog", WinSystemMenu));
    ASSERT_TRUE(buttonGadget(40, 5, 5, 80, 25, "OK"));
    closeGadgetList();
    settle(0);
    QTest::mouseClick(gadgetWidget(12), Qt::LeftButton);
    QTest::mouseClick(gadgetWidget(40), Qt::LeftButton);
    QTest::mouseClick(gadgetWidget(13), Qt::LeftButton);
    const int kind = waitWindowEventFor([](const Event& e) { return e.window == 1; }, 1000);
    EXPECT_EQ(kind, EventGadget);
    EXPECT_EQ(eventGadget(), 40);
    // Nothing of window 1 is left: the wait ends at its time-out with no current event.
    EXPECT_EQ(waitWindowEventFor([](const Event& e) { return e.window == 1; }, 30), EventNone);
    EXPECT_EQ(eventGadget(), -1);

    ASSERT_EQ(waitWindowEvent(0), EventGadget);
    const Event handled = currentEvent();
    QTest::mouseClick(gadgetWidget(14), Qt::LeftButton);
    pauseKeepingEvents(30);
    EXPECT_EQ(eventGadget(), handled.gadget) << "a pause leaves the event being handled current";
    std::vector<int> order{handled.gadget};
    while (waitWindowEvent(0) != EventNone)
        if (currentEvent().kind == EventGadget && currentEvent().type == EtLeftClick)
            order.push_back(eventGadget());
    EXPECT_EQ(order, (std::vector<int>{12, 13, 14}));
    closeWindow(1);
}
