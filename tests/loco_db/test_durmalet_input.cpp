// What the user types into the locomotive database's form is what a save writes, or a box says
// why not: limits that follow the record, fields saved as read when not edited, paths, names,
// the new-loco box, the question before typed input would be dropped, and the windows a
// language switch builds anew with what was entered.
#include <cstring>

#include "loco_db/interface_thread.h"
#include "loco_db/programming.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "tests/loco_db/durmalet_fixture.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/window_check.h"

namespace {

using namespace durmalettest;

class DurmaletInput : public Durmalet {
  protected:
    void TearDown() override {
        for (int w : {13, 22})
            if (plat::windowExists(w)) plat::closeWindow(w);
        stopInterfaceThread(true);
        Durmalet::TearDown();
    }
    // Everything in the field replaced by `text`, typed key by key.
    void retype(int gadget, const std::string& text) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        QWidget* edit = w->focusProxy() ? w->focusProxy() : w;
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        loop();
        type(gadget, text);
    }
    // The decoder system chosen in its box with the arrow keys, as a user does.
    void chooseSystem(int system) {
        QWidget* box = plat::gadgetWidget(1003);
        box->setFocus();
        while (plat::gadgetState(1003) < system) QTest::keyClick(box, Qt::Key_Down), loop();
        while (plat::gadgetState(1003) > system) QTest::keyClick(box, Qt::Key_Up), loop();
    }
    void menu(int item) {
        wincheck::chooseMenuItem(kLokDbMenue, item);
        loop();
    }
    // Titles of the boxes shown since the last clear.
    std::vector<std::string> titles() const {
        std::vector<std::string> t;
        for (const std::string& a : asked) t.push_back(a.substr(0, a.find('|')));
        return t;
    }
    bool askedWithTitle(int text) const {
        const std::vector<std::string> t = titles();
        return std::find(t.begin(), t.end(), lokDbText(text)) != t.end();
    }
    // Answers the question about unsaved input with `code`, every other box with Yes.
    void answerUnsaved(int code) {
        answerFor = [code](const plat::RequesterCall& c) {
            return c.title == lokDbText(480) ? code : int(plat::IdYes);
        };
    }
    QLineEdit* lineEdit(int gadget) {
        QWidget* w = plat::gadgetWidget(gadget);
        if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
        return qobject_cast<QLineEdit*>(w);
    }
};

locodb::LocoEntry withText32(locodb::LocoEntry e, const std::string& text) {
    e.text32 = text;
    return e;
}

// ---- values saved other than shown -------------------------------------------------------------

// A decoder system with shorter addresses never cuts the address shown: it stays whole, and a
// save refuses it with a box while it does not fit; back in a system it fits, it is saved whole.
TEST_F(DurmaletInput, ADecoderSystemChangeNeverCutsTheAddress) {
    start({loco("Lang", 1234, 5), loco("Kurz", 7)}, "Lang");
    ASSERT_EQ(plat::gadgetText(1002), "1234");
    chooseSystem(3);  // DCC with three-digit addresses
    EXPECT_EQ(plat::gadgetText(1002), "1234");
    chooseSystem(5);
    EXPECT_EQ(plat::gadgetText(1002), "1234");
    chooseSystem(0);  // SX1: at most 111
    EXPECT_EQ(plat::gadgetText(1002), "1234");
    const std::string before = readFile(locodb::kFileName);
    for (int system : {0, 3}) {
        chooseSystem(system);
        asked.clear();
        click(1062);
        EXPECT_TRUE(askedWithTitle(100)) << system;
        EXPECT_EQ(readFile(locodb::kFileName), before) << system << ": nothing written";
        EXPECT_EQ(plat::gadgetText(1002), "1234");
    }
    chooseSystem(5);
    click(1062);
    const std::optional<locodb::LocoEntry> saved = savedLoco("Lang");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->secondAddress, 1234);
    EXPECT_EQ(saved->decoderSystem, 5);
}

// A save takes an address only within the chosen system's range, as its name gives it ("DCC 28
// (1-127)" takes 1 to 127, not every three-digit number); outside it the box names the range and
// nothing is written.
TEST_F(DurmaletInput, AnAddressOutsideTheSystemsRangeIsRefused) {
    start({loco("Lang", 1234, 5)}, "Lang");
    const struct {
        int system;
        const char* address;
        const char* range;  // empty: the save takes the address
    } cases[] = {{3, "500", "1 bis 127"}, {3, "128", "1 bis 127"}, {3, "0", "1 bis 127"},
                 {3, "127", ""},          {7, "256", "1 bis 255"}, {7, "255", ""},
                 {1, "0", "1 bis 9999"},  {5, "9999", ""},         {0, "0", ""},
                 {0, "111", ""}};
    for (const auto& c : cases) {
        chooseSystem(c.system);
        retype(1002, c.address);
        const std::string before = readFile(locodb::kFileName);
        asked.clear();
        click(1062);
        const std::string what = std::to_string(c.system) + " " + c.address;
        if (*c.range) {
            ASSERT_EQ(asked.size(), 1u) << what;
            EXPECT_TRUE(askedWithTitle(100)) << what;
            EXPECT_NE(asked[0].find(c.range), std::string::npos) << what << ": " << asked[0];
            EXPECT_EQ(readFile(locodb::kFileName), before) << what << ": nothing written";
            EXPECT_EQ(plat::gadgetText(1002), c.address) << what;
        } else {
            EXPECT_TRUE(asked.empty()) << what;
            const std::optional<locodb::LocoEntry> saved = savedLoco("Lang");
            ASSERT_TRUE(saved) << what;
            EXPECT_EQ(c.system ? saved->secondAddress : saved->sxAddress, std::atoi(c.address)) << what;
        }
    }
}

// A loco whose stored address has more digits than its system takes is shown whole too.
TEST_F(DurmaletInput, AStoredAddressLongerThanItsSystemIsShownWhole) {
    start({loco("Kurz", 7), loco("Zu lang", 1000, 3)}, "Kurz");
    click(1070);  // next
    ASSERT_EQ(plat::gadgetText(1000), "Zu lang");
    EXPECT_EQ(plat::gadgetText(1002), "1000");
}

// Each field takes no more than its part of the record holds: a typed text stops at the field's
// width, a number beyond what the record keeps is refused with a box and left out of the field,
// and what the field then shows is saved and read back.
TEST_F(DurmaletInput, EveryFieldsLimitFollowsTheRecord) {
    start({loco("Alpha", 5)}, "Alpha");
    const struct {
        int gadget;
        std::string typed, kept;
    } texts[] = {{1005, "Dampflokomotive", "Dampflokom"},
                 {1009, std::string(60, 'h'), std::string(48, 'h')},
                 {1010, std::string(30, 'n'), std::string(20, 'n')},
                 {1011, std::string(60, 'b'), std::string(50, 'b')},
                 {1020, std::string(30, 'a'), std::string(20, 'a')},
                 {1021, "01.02.2024 morgens", "01.02.2024 m"},
                 {1013, "-1234", "-123"},
                 {1015, "123456", "12345"},
                 {1016, "-1234567", "-12345"}};
    for (const auto& t : texts) {
        retype(t.gadget, t.typed);
        EXPECT_EQ(plat::gadgetText(t.gadget), t.kept) << t.gadget;
    }
    plat::setGadgetText(1016, "");
    const struct {
        int gadget;
        std::string value;
        int title;
    } refused[] = {{1007, "279621", 104}, {1007, "300000", 104}, {1015, "40000", 112}, {1015, "32768", 112}};
    for (const auto& r : refused) {
        asked.clear();
        retype(r.gadget, r.value);
        EXPECT_TRUE(askedWithTitle(r.title)) << r.gadget << " " << r.value;
        EXPECT_EQ(plat::gadgetText(r.gadget), "") << r.gadget << " " << r.value;
    }
    retype(1007, "279620");
    retype(1015, "32767");
    retype(1013, "127");
    asked.clear();
    click(1062);
    EXPECT_TRUE(asked.empty()) << asked.front();
    const std::optional<locodb::LocoEntry> saved = savedLoco("Alpha");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->runningTime, 279620 * 60);
    EXPECT_EQ(saved->maxSpeed, 32767);
    EXPECT_EQ(saved->number169, "127");
    EXPECT_EQ(saved->text14, "Dampflokom");
    EXPECT_EQ(saved->text49, std::string(48, 'h'));
    EXPECT_EQ(saved->text99, std::string(20, 'n'));
    EXPECT_EQ(saved->text119, std::string(50, 'b'));
    EXPECT_EQ(saved->text172, std::string(20, 'a'));
    EXPECT_EQ(saved->text192, "01.02.2024 m");
    EXPECT_EQ(plat::gadgetText(1007), "279620");
}

// A character outside the record's code page is refused the moment it is typed, with a word; the
// field never shows it, and the save writes what the field shows.
TEST_F(DurmaletInput, ATextTheRecordCannotHoldIsRefused) {
    start({loco("Alpha", 5)}, "Alpha");
    asked.clear();
    const int refusals = plat::refusedCharacterCount();
    retype(1008, "Łódź 1");
    EXPECT_EQ(plat::refusedCharacterCount(), refusals + 2);
    EXPECT_EQ(plat::gadgetText(1008), "ód 1");
    asked.clear();
    click(1062);
    EXPECT_EQ(savedLoco("Alpha")->text32, "ód 1");
}

// Fields shown rounded or left empty keep what the file holds when the user did not edit them:
// the decimals of field 204, running times in seconds, speed points with more than one decimal,
// numbers shown only when above 0, a category the box does not offer; a DCC loco shown after an
// SX1 loco with its function boxes ticked keeps its own (hidden) function flags.
TEST_F(DurmaletInput, AFieldTheUserDidNotEditIsSavedAsItWasRead) {
    locodb::LocoEntry f = loco("Funktion", 3);
    f.functions1 = f.functions2 = 1;
    locodb::LocoEntry g = loco("Genau", 4, 2);
    g.number204 = 12345;
    g.combo1246 = 3;
    g.runningTime = 90;
    g.totalRunningTime = 125;
    g.number169 = "-5";
    g.maxSpeed = -3;
    g.category = 30;
    g.flag1019 = 1;  // kept although box 1018 is not ticked
    std::string bytes = database({f, g});
    // A speed point with three decimals, shown with one.
    const float point = 12.345f;
    std::memcpy(&bytes[locodb::kRecordSize + locodb::kSpeedPoints + 4], &point, 4);
    startWithFile(bytes, "Funktion");
    click(1070);  // next: Genau
    ASSERT_EQ(plat::gadgetText(1000), "Genau");
    EXPECT_EQ(plat::gadgetText(1022), "1,23");
    retype(1008, "BR 01");
    click(1062);
    const std::optional<locodb::LocoEntry> saved = savedLoco("Genau");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->text32, "BR 01");
    EXPECT_EQ(saved->number204, 12345);
    EXPECT_EQ(saved->combo1246, 3);
    EXPECT_EQ(saved->runningTime, 90);
    EXPECT_EQ(saved->totalRunningTime, 125);
    EXPECT_EQ(saved->number169, "-5");
    EXPECT_EQ(saved->maxSpeed, -3);
    EXPECT_EQ(saved->category, 30);
    EXPECT_EQ(saved->flag1019, 1);
    EXPECT_EQ(saved->functions1, 0);
    EXPECT_EQ(saved->functions2, 0);
    const std::string after = readFile(locodb::kFileName);
    float read = 0;
    std::memcpy(&read, &after[locodb::kRecordSize + locodb::kSpeedPoints + 4], 4);
    EXPECT_EQ(read, point);

    // Edited, each is saved as shown.
    retype(1022, "2,5");
    retype(1007, "3");
    retype(1124, "7,5");
    click(1062);
    EXPECT_EQ(savedLoco("Genau")->number204, 25000);
    EXPECT_EQ(savedLoco("Genau")->runningTime, 180);
    EXPECT_FLOAT_EQ(GeschwindigkeitTabelle[1][2], 7.5f);
}

// A picture or sound file chosen inside the installation folder is stored relative to it, so a
// long folder does not cut it; a path that still does not fit the record is refused with a box
// and the field keeps what it showed.
TEST_F(DurmaletInput, PicturesAndSoundsAreStoredRelativeOrRefused) {
    start({loco("Alpha", 5)}, "Alpha");
    const std::string sub = "Lokbilder mit einem langen Ordnernamen fuer die Bilder";
    std::filesystem::create_directories(folder_ + "/" + sub);
    const std::string picture = sub + "/BR 01 auf der Drehscheibe.jpg";
    std::ofstream(folder_ + "/" + picture) << "x";
    ASSERT_GT((folder_ + "/" + picture).size(), 84u);
    std::string relative = picture;
    std::replace(relative.begin(), relative.end(), '/', '\\');
    ASSERT_LE(relative.size(), 84u);
    fileAnswer = folder_ + "/" + picture;
    click(1058);
    EXPECT_EQ(plat::gadgetText(1059), relative);
    click(1024);
    EXPECT_EQ(plat::gadgetText(1023), relative);
    click(1062);
    ASSERT_TRUE(savedLoco("Alpha"));
    EXPECT_EQ(savedLoco("Alpha")->pictureFile, relative);
    EXPECT_EQ(savedLoco("Alpha")->soundFile, relative);

    const std::string outside = "/tmp/" + std::string(90, 'p') + ".jpg";
    fileAnswer = outside;
    for (int button : {1058, 1024}) {
        asked.clear();
        click(button);
        EXPECT_TRUE(askedWithTitle(button == 1058 ? 97 : 120)) << button;
        EXPECT_EQ(plat::gadgetText(button == 1058 ? 1059 : 1023), relative) << button;
    }
}

// ---- typing at the start ------------------------------------------------------------------------

// A name typed right after the start at about 12 ms a key, while the program still shows the
// loco the name box completed: the keys typed while it is busy arrive together, and the change
// events of the earlier ones are handled after the box completed the later ones. The box ends
// holding exactly what was typed, and no loco is shown for it.
TEST_F(DurmaletInput, ANameTypedFasterThanTheBoxCompletesStaysAsTyped) {
    // Each row: the keys arriving together between two passes of the program over its events.
    const std::vector<std::vector<std::string>> paces = {
        {"BR", " ", "9", "9", " ", "7", "0", "1"},
        {"B", "R ", "99", " 7", "01"},
        {"BR ", "99 ", "701"},
        {"B", "R", " ", "99 701"},
    };
    for (const auto& bursts : paces) {
        std::ofstream(locodb::kFileName, std::ios::binary)
            << database({loco("BR 01 118", 10, 3), loco("BR 03 001", 11, 3), loco("E 94 279", 12)});
        LokDbDateiName = locodb::kFileName;
        LokDbListe.clear();
        LokAngezeigt = 0;
        lokDbEnded = false;
        stopInterfaceThread(true);  // a start of its own, as a new process
        ASSERT_TRUE(lokDbStartUp("RXVMenu"));
        QWidget* edit = lineEdit(1000);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        for (const std::string& keys : bursts) {
            for (const char key : keys) QTest::keyClick(edit, key);
            while (plat::pendingEvents() > 0) eventLoopPass(0);
        }
        loop();
        EXPECT_EQ(plat::gadgetText(1000), "BR 99 701") << bursts.front() << "|" << bursts[1];
        EXPECT_EQ(LokAngezeigt, 0) << bursts.front() << "|" << bursts[1];
        plat::closeWindow(kLokDbFenster);
        stopInterfaceThread(true);
        guitest::settle();
    }
}

// ---- names and the loco the user means ---------------------------------------------------------

// The box "a NEW loco" ticked over a shown loco saves the form as a new loco beside it; what the
// form showed and the user did not edit is the copy's as read, the hidden SX1 address too.
TEST_F(DurmaletInput, TheNewLocoBoxAddsANewLocoAndKeepsTheShownOne) {
    locodb::LocoEntry alpha = withText32(loco("Alpha", 300, 5), "alt");
    alpha.sxAddress = 77;
    alpha.number204 = 12345;
    start({alpha}, "Alpha");
    retype(1008, "kopiert");
    click(1038);
    ASSERT_EQ(plat::gadgetState(1001), 1);
    retype(1000, "Gamma");
    asked.clear();
    click(1062);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(titles().front(), lokDbText(450));  // asked as a new loco
    const auto locos = fileLocos();
    ASSERT_EQ(locos.size(), 2u);
    EXPECT_EQ(locos.at("Alpha").second, "alt");
    EXPECT_EQ(locos.at("Gamma").second, "kopiert");
    const std::optional<locodb::LocoEntry> gamma = savedLoco("Gamma");
    EXPECT_EQ(gamma->secondAddress, 300);
    EXPECT_EQ(gamma->sxAddress, 77);
    EXPECT_EQ(gamma->number204, 12345);
    EXPECT_EQ(plat::gadgetText(1000), "Gamma");
    EXPECT_EQ(plat::gadgetState(1001), 0) << "the new loco is now the shown one";
}

// The timer correction takes a sign, so it is no number field: what no whole number holds is
// refused with the range's word the moment it is typed, and a lone sign when the loco is saved.
TEST_F(DurmaletInput, TheTimerCorrectionTakesOnlyAWholeNumber) {
    start({loco("Alpha", 10)}, "Alpha");
    for (const char* typed : {"1,5", "-5x", "12 Sek", "1.5"}) {
        asked.clear();
        retype(1016, typed);
        ASSERT_FALSE(asked.empty()) << typed;
        EXPECT_EQ(titles().front(), lokDbText(159)) << typed;
        EXPECT_EQ(plat::gadgetText(1016), "") << typed;
    }
    asked.clear();
    retype(1016, "-");
    EXPECT_TRUE(asked.empty()) << "on its way to a number";
    click(1062);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(titles().front(), lokDbText(159));
    EXPECT_EQ(savedLoco("Alpha")->timerCorrection, 0);
    asked.clear();
    retype(1016, "-12");
    EXPECT_TRUE(asked.empty());
    click(1062);
    EXPECT_EQ(savedLoco("Alpha")->timerCorrection, -12);
}

// A number on its way passes through an empty field, a lone zero, leading zeros or a lone sign:
// none of them is refused while typed; the value is judged when saved.
TEST_F(DurmaletInput, ANumberFieldTakesAnUnfinishedEntry) {
    start({loco("Alpha", 10)}, "Alpha");
    const struct {
        int gadget;
        const char* keys;
    } entries[] = {{1002, "007"}, {1004, "07"},  {1006, "0012"},  {1007, "005"},
                   {1013, "009"}, {1013, "-09"}, {1015, "00120"}, {1016, "-07"}};
    for (const auto& e : entries) {
        asked.clear();
        retype(e.gadget, "");
        std::string shown;
        for (const char* k = e.keys; *k; ++k) {
            type(e.gadget, std::string(1, *k));
            shown += *k;
            EXPECT_EQ(plat::gadgetText(e.gadget), shown) << e.gadget;
        }
        QTest::keyClick(lineEdit(e.gadget), Qt::Key_Backspace);
        loop();
        type(e.gadget, std::string(1, e.keys[std::strlen(e.keys) - 1]));
        EXPECT_TRUE(asked.empty()) << e.gadget << ": " << (asked.empty() ? "" : asked[0]);
    }
    asked.clear();
    click(1062);
    EXPECT_TRUE(asked.empty()) << (asked.empty() ? "" : asked[0]);
    const std::optional<locodb::LocoEntry> saved = savedLoco("Alpha");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->sxAddress, 7);
    EXPECT_EQ(saved->delay, 7);
    EXPECT_EQ(saved->maxSpeed, 120);
    EXPECT_EQ(saved->timerCorrection, -7);
}

// Renaming says why a name is not taken: longer than the record keeps, or the name of another
// loco; the form keeps the loco and what was typed into it.
TEST_F(DurmaletInput, ARenameIsRefusedWhenTooLongOrTaken) {
    start({loco("Alpha", 5), loco("Beta", 6)}, "Alpha");
    retype(1008, "BR 55");
    for (const auto& [name, title] : {std::pair<std::string, int>{"Baureihe 212", 281}, {"Beta", 453}}) {
        inputAnswer = name;
        asked.clear();
        menu(16);
        EXPECT_TRUE(askedWithTitle(title)) << name;
        EXPECT_EQ(plat::gadgetText(1000), "Alpha") << name;
        EXPECT_EQ(plat::gadgetText(1008), "BR 55") << name;
        EXPECT_EQ(plat::gadgetText(1002), "5") << name;
    }
    inputAnswer = "Alpha 2";
    menu(16);
    EXPECT_EQ(plat::gadgetText(1000), "Alpha 2");
    EXPECT_EQ(plat::gadgetText(1008), "BR 55");
    click(1062);
    const auto locos = fileLocos();
    ASSERT_EQ(locos.size(), 2u);
    EXPECT_EQ(locos.count("Alpha 2"), 1u);
    EXPECT_EQ(locos.count("Beta"), 1u);
}

// A name typed over a shown loco that is another loco's name is not saved over that loco: the
// save says the name is taken and writes nothing.
TEST_F(DurmaletInput, ASavedNameTakenByAnotherLocoIsRefused) {
    start({loco("Alpha", 5), loco("Beta", 6)}, "Alpha");
    retype(1008, "BR 55");
    answerUnsaved(plat::IdNo);  // keep what was typed: the name renames the shown loco
    retype(1000, "Beta");
    ASSERT_EQ(plat::gadgetText(1008), "BR 55");
    const std::string before = readFile(locodb::kFileName);
    asked.clear();
    click(1062);
    EXPECT_TRUE(askedWithTitle(453));
    EXPECT_EQ(readFile(locodb::kFileName), before);
    EXPECT_FALSE(plat::windowExists(kDoppeltFenster));
}

// A file with several pairs of equal names (an import) is written only when every pair is
// settled in window 30.
TEST_F(DurmaletInput, EveryPairOfEqualNamesIsSettledBeforeTheFileIsWritten) {
    start({loco("A", 1), loco("A", 2), loco("B", 3), loco("B", 4), loco("B", 5), loco("C", 6)});
    int windows = 0;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&windows] {
        if (!plat::windowExists(kDoppeltFenster)) return;
        ++windows;
        QTest::mouseClick(plat::gadgetWidget(1283), Qt::LeftButton);
    });
    guard.start(20);
    LokDbSpeichernPr(0);
    guard.stop();
    EXPECT_EQ(windows, 3);
    const auto locos = fileLocos();  // fails on a name written twice
    EXPECT_EQ(locos.size(), 3u);
}

// ---- typed input the user loses -------------------------------------------------------------

// The arrow keys, Home and End act in the text field that has the focus; only outside a text
// field do they browse, and then the question about unsaved input comes first.
TEST_F(DurmaletInput, BrowsingKeysMoveTheCursorInATextField) {
    start({loco("Alpha", 5), loco("Beta", 6), loco("Gamma", 7)}, "Beta");
    retype(1008, "Baureihe");
    QLineEdit* field = lineEdit(1008);
    ASSERT_NE(field, nullptr);
    const struct {
        Qt::Key key;
        int cursor;
    } keys[] = {{Qt::Key_Home, 0}, {Qt::Key_Right, 1}, {Qt::Key_End, 8}, {Qt::Key_Left, 7}};
    for (const auto& k : keys) {
        QTest::keyClick(field, k.key);
        loop();
        EXPECT_EQ(field->cursorPosition(), k.cursor) << k.key;
        EXPECT_EQ(plat::gadgetText(1000), "Beta") << k.key;
        EXPECT_EQ(plat::gadgetText(1008), "Baureihe") << k.key;
    }
    // The name box is a text field too.
    QTest::keyClick(lineEdit(1000), Qt::Key_End);
    QTest::keyClick(lineEdit(1000), Qt::Key_Left);
    loop();
    EXPECT_EQ(plat::gadgetText(1000), "Beta");

    // On a button the keys browse, after asking.
    QWidget* button = plat::gadgetWidget(1065);
    button->setFocus();
    answerUnsaved(plat::IdCancel);
    asked.clear();
    QTest::keyClick(button, Qt::Key_Right);
    loop();
    EXPECT_TRUE(askedWithTitle(480));
    EXPECT_EQ(plat::gadgetText(1000), "Beta");
    EXPECT_EQ(plat::gadgetText(1008), "Baureihe");
    answerUnsaved(plat::IdNo);
    QTest::keyClick(button, Qt::Key_End);
    loop();
    EXPECT_EQ(plat::gadgetText(1000), "Gamma");
}

// The name box's open drop-down list takes the browsing keys: Home marks the first name in the
// list, the form behind it stays with its loco, and Enter shows the name marked.
TEST_F(DurmaletInput, AnOpenDropDownListTakesTheBrowsingKeys) {
    start({loco("Alpha", 5), loco("Beta", 6), loco("Gamma", 7)}, "Beta");
    lineEdit(1000)->setFocus();
    QTest::keyClick(lineEdit(1000), Qt::Key_Down, Qt::AltModifier);
    loop();
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    QWidget* keys = list->focusWidget() ? list->focusWidget() : list;
    QTest::keyClick(keys, Qt::Key_Home);
    loop();
    EXPECT_EQ(plat::gadgetText(1000), "Beta") << "browsed behind the open list";
    EXPECT_EQ(plat::gadgetText(1281), "2");
    QTest::keyClick(keys, Qt::Key_Return);
    loop();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(plat::gadgetText(1000), "Alpha");
    EXPECT_EQ(plat::gadgetText(1281), "1");
}

// Every way to another loco or an empty form asks first while typed input is not saved. The
// buttons, the menu and the list ask whether to save it: Yes saves it and goes on, No drops it
// and goes on, Cancel stays with it. The name box asks whether to drop it: No keeps it (the name
// typed then belongs to the shown loco).
TEST_F(DurmaletInput, EveryWayToAnotherLocoAsksFirst) {
    enum Outcome { Stay, SaveAndGo, DropAndGo };
    struct Way {
        std::string name;
        std::function<void()> go;
        std::string arrivesAt;  // the name shown after going
        bool nameBox = false;
    };
    const auto nameBoxDown = [this] {
        QWidget* box = plat::gadgetWidget(1000);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        loop();
    };
    const std::vector<Way> ways = {
        {"next button", [this] { click(1070); }, "Gamma"},
        {"previous button", [this] { click(1071); }, "Alpha"},
        {"first button", [this] { click(1072); }, "Alpha"},
        {"last button", [this] { click(1073); }, "Gamma"},
        {"next in the menu", [this] { menu(12); }, "Gamma"},
        {"first in the menu", [this] { menu(14); }, "Alpha"},
        {"new loco button", [this] { click(1063); }, ""},
        {"new loco in the menu", [this] { menu(2); }, ""},
        {"a row of the loco list", [this] { clickRow(1188, "Gamma"); }, "Gamma"},
        {"a name chosen in the name box", nameBoxDown, "Alpha", true},
        {"a name typed in the name box", [this] { retype(1000, "Gamma"); }, "Gamma", true},
    };
    for (const Way& way : ways) {
        const std::vector<std::pair<int, Outcome>> answers =
            way.nameBox ? std::vector<std::pair<int, Outcome>>{{plat::IdNo, Stay}, {plat::IdYes, DropAndGo}}
                        : std::vector<std::pair<int, Outcome>>{
                              {plat::IdCancel, Stay}, {plat::IdNo, DropAndGo}, {plat::IdYes, SaveAndGo}};
        for (const auto& [code, outcome] : answers) {
            const std::string at = way.name + " answered " + std::to_string(code);
            start({loco("Alpha", 5), loco("Beta", 6), loco("Gamma", 7)});
            menu(3);  // the list, opened before a loco is shown (else it offers the data sheet)
            clickRow(1188, "Beta");
            ASSERT_EQ(plat::gadgetText(1000), "Beta") << at;
            retype(1008, "getippt");
            const std::string before = readFile(locodb::kFileName);
            answerUnsaved(code);
            asked.clear();
            way.go();
            EXPECT_TRUE(askedWithTitle(480)) << at;
            if (outcome == Stay) {
                EXPECT_EQ(plat::gadgetText(1008), "getippt") << at;
                EXPECT_EQ(LokDbListe[size_t(LokDbAktuell)].name, "Beta") << at;
                EXPECT_EQ(LokAngezeigt, 1) << at;
                EXPECT_EQ(readFile(locodb::kFileName), before) << at;
            } else {
                EXPECT_EQ(plat::trimBlanks(plat::gadgetText(1000)), way.arrivesAt) << at;
                EXPECT_NE(plat::gadgetText(1008), "getippt") << at;
                EXPECT_EQ(savedLoco("Beta")->text32, outcome == SaveAndGo ? "getippt" : "") << at;
            }
            if (plat::windowExists(kLokListeFenster)) plat::closeWindow(kLokListeFenster);
            plat::closeWindow(kLokDbFenster);
            stopInterfaceThread(true);
        }
    }
}

// Nothing typed, nothing asked; the exit asks as browsing does.
TEST_F(DurmaletInput, TheExitAsksOnlyForUnsavedInput) {
    start({loco("Alpha", 5), loco("Beta", 6)}, "Alpha");
    click(1070);
    EXPECT_EQ(plat::gadgetText(1000), "Beta");
    EXPECT_TRUE(asked.empty());
    retype(1008, "getippt");
    answerUnsaved(plat::IdCancel);
    plat::windowWidget(kLokDbFenster)->close();  // the close box
    loop();
    EXPECT_TRUE(askedWithTitle(480));
    EXPECT_FALSE(lokDbEnded);
    EXPECT_EQ(plat::gadgetText(1008), "getippt");
    answerUnsaved(plat::IdYes);
    click(1066);
    EXPECT_TRUE(lokDbEnded);
    EXPECT_EQ(savedLoco("Beta")->text32, "getippt");
}

// The number of field 169 takes the record's whole range, -128 to 127: a minus sign typed on the
// way to a negative number stays, a lone sign is judged when saved, and a negative number saved
// is shown again as saved. What no whole number holds is refused with the range's word.
TEST_F(DurmaletInput, TheSignedNumberTakesANegativeValue) {
    start({loco("Alpha", 5)}, "Alpha");
    asked.clear();
    retype(1013, "-");
    EXPECT_EQ(plat::gadgetText(1013), "-");
    EXPECT_TRUE(asked.empty()) << "on its way to a number";
    click(1062);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(titles().front(), lokDbText(111));
    asked.clear();
    retype(1013, "-128");
    EXPECT_TRUE(asked.empty()) << asked.front();
    click(1062);
    ASSERT_EQ(savedLoco("Alpha")->number169, "-128");
    FormularLeerenPr(0);
    plat::setGadgetText(1000, "Alpha");
    ASSERT_TRUE(LokDbSuchenPr());
    LokZeigenPr(0);
    EXPECT_EQ(plat::gadgetText(1013), "-128");
    for (const char* typed : {"-129", "-5x", "7 Sek"}) {
        asked.clear();
        retype(1013, typed);
        EXPECT_TRUE(askedWithTitle(111)) << typed;
        EXPECT_EQ(plat::gadgetText(1013), "") << typed;
    }
}

// A value a field refuses is taken out of it, and a save then writes what the field shows.
TEST_F(DurmaletInput, ARefusedValueIsNotSaved) {
    start({loco("Alpha", 5)}, "Alpha");
    retype(1013, "42");
    click(1062);
    ASSERT_EQ(savedLoco("Alpha")->number169, "42");
    asked.clear();
    retype(1013, "218");
    EXPECT_TRUE(askedWithTitle(111));
    EXPECT_EQ(plat::gadgetText(1013), "");
    click(1062);
    EXPECT_EQ(plat::gadgetText(1013), "");
    EXPECT_EQ(plat::parseIntPrefix(savedLoco("Alpha")->number169), 0);
}

// The form asks for the decoder system before the address: the system box comes first in the
// order of the keyboard focus, and an address typed after choosing DCC is not checked as SX1's.
TEST_F(DurmaletInput, ANewLocosSystemIsChosenBeforeItsAddress) {
    start({loco("Alpha", 5)});
    QWidget* window = plat::windowWidget(kLokDbFenster);
    window->activateWindow();
    lineEdit(1000)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), plat::gadgetWidget(1003));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), lineEdit(1002));
    loop();
    type(1000, "Neu");
    chooseSystem(6);
    asked.clear();
    type(1002, "300");
    EXPECT_TRUE(asked.empty());
    type(1004, "4");
    click(1062);
    ASSERT_TRUE(savedLoco("Neu"));
    EXPECT_EQ(savedLoco("Neu")->secondAddress, 300);
}

// ---- windows through a language switch ---------------------------------------------------------

class DurmaletSwitch : public DurmaletInput {
  protected:
    void SetUp() override {
        DurmaletInput::SetUp();
        for (const char* f : {"LokDB_V4.Lang_EN", "LokDB_Prog_V4.Lang_EN", "Setup_V4.Lang_EN"})
            std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/" + f, folder_ + "/" + f);
        std::ofstream("LokDB_V3.pref", std::ios::binary) << "[Sprache]\r\nSprache = 1\r\n";
    }
};

// A switch puts back an address longer than the chosen system takes as it stood, not cut.
TEST_F(DurmaletSwitch, ALanguageSwitchKeepsAnAddressLongerThanItsSystem) {
    start({loco("Lang", 1234, 5)}, "Lang");
    chooseSystem(3);
    ASSERT_EQ(plat::gadgetText(1002), "1234");
    click(1185);  // the measurement window and the interface settings, opened again after it
    menu(10);
    ASSERT_TRUE(plat::windowExists(22));
    menu(5);  // English
    ASSERT_EQ(Sprache, 2);
    EXPECT_EQ(plat::gadgetState(1003), 3);
    EXPECT_EQ(plat::gadgetText(1002), "1234");
}

// The same with the address typed over a shorter stored one: the form shows the stored loco again
// (three digits) before the typed address is put back.
TEST_F(DurmaletSwitch, ALanguageSwitchKeepsATypedAddressLongerThanItsSystem) {
    start({loco("BR 01 118", 118, 5)}, "BR 01 118");
    retype(1002, "1234");
    chooseSystem(3);
    ASSERT_EQ(plat::gadgetText(1002), "1234");
    menu(5);  // English
    ASSERT_EQ(Sprache, 2);
    EXPECT_EQ(plat::gadgetState(1003), 3);
    EXPECT_EQ(plat::gadgetText(1002), "1234");
    menu(4);  // and back to German
    EXPECT_EQ(plat::gadgetText(1002), "1234");
}

// The small interface settings come back above the large measurement window, not hidden behind it.
TEST_F(DurmaletSwitch, TheComPortWindowIsNotHiddenBehindTheMeasurementWindowAfterASwitch) {
    start({loco("Alpha", 5)}, "Alpha");
    click(1185);
    menu(10);
    ASSERT_TRUE(plat::windowExists(13) && plat::windowExists(22));
    menu(5);  // English
    ASSERT_EQ(Sprache, 2);
    ASSERT_TRUE(plat::windowExists(13) && plat::windowExists(22));
    guitest::settle();
    EXPECT_EQ(plat::activeWindow(), 13);
}

// The interface settings, open at a switch, open again where they stood, on the tab shown, with
// what was set and not yet applied.
TEST_F(DurmaletSwitch, TheComPortWindowOpensAgainWithWhatWasSet) {
    start({loco("Alpha", 5)});
    menu(10);
    ASSERT_TRUE(plat::windowExists(13));
    plat::moveWindow(13, 70, 40);
    guitest::settle();
    const int x = plat::windowX(13), y = plat::windowY(13);
    // What the user sets: bus 3 on port 4, in use, as the second bus; port 2's interface.
    plat::setGadgetState(213, 3);
    plat::setGadgetState(221, 1);
    plat::setGadgetState(249, 1);
    const int typeBefore = plat::gadgetState(196);
    plat::setGadgetState(196, typeBefore == 5 ? 4 : 5);
    FormularEreignisPr(196, plat::EtComboSelect);
    programmingGadgetEvent(196, plat::EtComboSelect);
    plat::setGadgetState(204, 1);
    const int tab = plat::gadgetState(117);
    menu(5);  // English
    ASSERT_EQ(Sprache, 2);
    ASSERT_TRUE(plat::windowExists(13));
    EXPECT_EQ(comPortWindowOpen, 1);
    EXPECT_EQ(plat::windowX(13), x);
    EXPECT_EQ(plat::windowY(13), y);
    EXPECT_EQ(plat::gadgetState(117), tab);
    EXPECT_EQ(plat::gadgetState(213), 3);
    EXPECT_EQ(plat::gadgetState(221), 1);
    EXPECT_EQ(plat::gadgetState(249), 1);
    EXPECT_EQ(plat::gadgetState(196), typeBefore == 5 ? 4 : 5);
    EXPECT_EQ(plat::gadgetState(204), 1);
    EXPECT_EQ(plat::windowTitle(13), "   RX-VELON " + SetupTextTabelle[1]);
}

// The measurement window, open at a switch, opens again where it stood with its settings,
// results and the loco it measures.
TEST_F(DurmaletSwitch, TheMeasurementWindowOpensAgainWithWhatWasEntered) {
    start({loco("Alpha", 5)}, "Alpha");
    click(1185);
    ASSERT_TRUE(plat::windowExists(22));
    plat::moveWindow(22, 20, 30);
    guitest::settle();
    const int x = plat::windowX(22), y = plat::windowY(22);
    type(1208, "200");
    type(1205, "12");
    type(1196, "5");
    plat::addGadgetItem(1202, -1, "20\n2,50\n125,3");
    menu(5);  // English
    ASSERT_EQ(Sprache, 2);
    ASSERT_TRUE(plat::windowExists(22));
    EXPECT_EQ(plat::windowX(22), x);
    EXPECT_EQ(plat::windowY(22), y);
    EXPECT_EQ(plat::windowTitle(22), "   " + lokDbText(168));
    EXPECT_EQ(plat::gadgetText(1208), "200");
    EXPECT_EQ(plat::gadgetText(1209), "1257");
    EXPECT_EQ(plat::gadgetText(1205), "12");
    EXPECT_EQ(plat::gadgetText(1196), "5");
    EXPECT_EQ(plat::gadgetText(1193), "Alpha");
    EXPECT_EQ(plat::gadgetText(1194), "5");
    ASSERT_EQ(plat::countGadgetItems(1202), 1);
    EXPECT_EQ(plat::gadgetItemText(1202, 0, 2), "125,3");
    EXPECT_EQ(messFensterOffen, 1);
}

}  // namespace

RXV_GUI_TEST_MAIN
