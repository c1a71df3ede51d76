// Durmalet through its own start-up in a temporary installation folder: the form, saving, the
// duplicate window, the layout by decoder system, the list and the printouts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desk/shared/language.h"
#include "desk/shared/loco_db_file.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "platform/printing.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/language_texts.h"
#include "tests/support/meaning_table.h"

namespace {

std::string readFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

locodb::LocoEntry loco(const std::string& name, int address, int system = 0) {
    locodb::LocoEntry e;
    e.name = name;
    e.sxAddress = static_cast<int16_t>(address);
    e.delay = 5;
    e.decoderSystem = static_cast<uint8_t>(system);
    if (system != 0) {
        e.addressAt97 = 1;
        e.secondAddress = static_cast<int16_t>(address);
    }
    return e;
}

std::string database(const std::vector<locodb::LocoEntry>& locos) {
    std::string bytes(locos.size() * locodb::kRecordSize, '\0');
    for (size_t i = 0; i < locos.size(); ++i) {
        std::array<float, 32> points{};
        points[1] = 10.5f;
        locodb::encodeEntry(locos[i], points, reinterpret_cast<uint8_t*>(&bytes[i * locodb::kRecordSize]));
    }
    return bytes;
}

class Durmalet : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/rxv_durmalet_XXXXXX";
        folder_ = mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        for (const char* f : {"LokDB_V4.Lang_DE", "LokDB_Prog_V4.Lang_DE", "LokDB_DecoderSystem_1.dat",
                              "LokDB_DecoderSystem_2.dat", "Setup_V4.Lang_DE", "RX_PREF_Alle_Client_V3.pref"})
            std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/" + f, folder_ + "/" + f);
        std::filesystem::current_path(folder_);
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            asked.push_back(c.title + "|" + c.text);
            plat::RequesterAnswer a;
            a.code = answer;
            if (c.kind == plat::RequesterKind::OpenFile) {
                a.code = fileAnswer.empty() ? plat::IdCancel : plat::IdOk;
                a.text = fileAnswer;
            }
            return a;
        });
    }
    void TearDown() override {
        for (int w : {kLokListeFenster, kKategorienFenster, kDoppeltFenster, kLokDbFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        plat::setRequesterAnswerHook(nullptr);
        plat::setPrintToPdf("");
        guitest::settle();
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    void start(const std::vector<locodb::LocoEntry>& locos, const std::string& argument = "RXVMenu") {
        startWithFile(database(locos), argument);
    }
    void startWithFile(const std::string& bytes, const std::string& argument = "RXVMenu") {
        std::ofstream(locodb::kFileName, std::ios::binary) << bytes;
        LokDbDateiName = locodb::kFileName;
        LokDbListe.clear();
        LokAngezeigt = 0;
        lokDbEnded = false;
        ASSERT_TRUE(lokDbStartUp(argument));
        guitest::settle();
    }
    void loop(int passes = 10) {
        for (int i = 0; i < passes; ++i) eventLoopPass(5);
    }
    void click(int gadget) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        QTest::mouseClick(w, Qt::LeftButton);
        loop();
    }
    void type(int gadget, const std::string& text) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        QWidget* edit = w->focusProxy() ? w->focusProxy() : w;
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromStdString(text));
        loop();
    }

    std::string folder_;
    std::filesystem::path old_;
    std::vector<std::string> asked;
    int answer = plat::IdYes;
    std::string fileAnswer;  // what a file requester returns
};

TEST_F(Durmalet, StartsEmptyOrWithTheNamedLoco) {
    start({loco("V 200", 20), loco("E 10", 10)});
    EXPECT_EQ(plat::gadgetText(1000), "");
    EXPECT_EQ(LokDbAktuell, -1);
    EXPECT_EQ(plat::gadgetText(1068), "2");
    EXPECT_EQ(plat::countGadgetItems(1000), 2);
    EXPECT_TRUE(plat::gadgetVisible(1043)) << "the form is laid out for SX1";
    EXPECT_FALSE(plat::gadgetVisible(1247));
    plat::closeWindow(kLokDbFenster);

    start({loco("V 200", 20), loco("E 10", 10)}, "V 200");
    EXPECT_EQ(plat::gadgetText(1002), "20");
    EXPECT_EQ(plat::gadgetText(1123), "10.5");
    plat::closeWindow(kLokDbFenster);

    start({loco("V 200", 20)}, "Unbekannt");
    EXPECT_EQ(plat::gadgetText(1000), "Unbekannt");
    EXPECT_EQ(plat::gadgetText(1002), "");
}

// The KCU's mode is the low four bits of its bus value; 13 to 15 have no name (the table has 13
// rows), and the start shows none rather than reading past the table.
TEST_F(Durmalet, StartShowsTheKcuModeOnlyWhenItHasAName) {
    lokdb::KcuVorhanden = 1;
    for (int mode : {0x0F, 0x03}) {
        lokDbSetBusValue(0, 110, 0xF0 | mode);
        start({loco("V 200", 20)});
        EXPECT_EQ(plat::statusBarText(kLokDbStatusBar, 0), lokDbText(386) + ": " + kcuModeName(mode)) << mode;
        plat::closeWindow(kLokDbFenster);
    }
    EXPECT_EQ(kcuModeName(0x0F), "");
    EXPECT_EQ(kcuModeName(0xF3), KcuBetriebsartTabelle[3]);
    lokdb::KcuVorhanden = 0;
    lokDbSetBusValue(0, 110, 0);
}

// A language line numbered beyond 16 bits names no text: 2^16 + 1 does not overwrite text 1.
TEST_F(Durmalet, LanguageNumbersBeyondSixteenBitsAreSkipped) {
    Sprache = 1;
    readLanguageTables();
    const std::string one = lokDbText(1), prog = ProgTextTabelle[2];
    ASSERT_FALSE(one.empty());
    std::ofstream(lokDbLanguageFile(1), std::ios::app | std::ios::binary) << "65537, Falsch\r\n";
    std::ofstream(lokDbProgLanguageFile(1), std::ios::app | std::ios::binary) << "-65534, Falsch\r\n";
    readLanguageTables();
    EXPECT_EQ(lokDbText(1), one);
    EXPECT_EQ(ProgTextTabelle[2], prog);
}

TEST_F(Durmalet, TypingFindsALocoAndBrowsingStopsAtBothEnds) {
    start({loco("Alpha", 1), loco("Beta", 2), loco("Gamma", 3)});
    type(1000, "Beta");
    EXPECT_EQ(plat::gadgetText(1002), "2");
    EXPECT_EQ(LokAngezeigt, 1);
    click(1073);  // last
    EXPECT_EQ(plat::gadgetText(1000), "Gamma");
    click(1070);  // next, past the end
    EXPECT_EQ(plat::statusBarText(kLokDbStatusBar, 0), lokDbText(228));
    EXPECT_EQ(plat::gadgetText(1000), "Gamma");
    EXPECT_EQ(LokAngezeigt, 1) << "an unsuccessful browse keeps the shown loco";
    click(1072);  // first
    click(1071);  // previous, before the start
    EXPECT_EQ(plat::statusBarText(kLokDbStatusBar, 0), lokDbText(227));
    EXPECT_EQ(plat::gadgetText(1000), "Alpha");
}

TEST_F(Durmalet, SavingAChangedFieldWritesItsBytes) {
    start({loco("Alpha", 1), loco("Beta", 2)}, "Beta");
    plat::setGadgetText(1008, "Baureihe 9");
    plat::setGadgetText(1016, "-5");
    click(1062);
    const std::string bytes = readFile(locodb::kFileName);
    ASSERT_EQ(bytes.size(), 2u * locodb::kRecordSize);
    const locodb::LocoEntry b = locodb::decodeEntry(reinterpret_cast<const uint8_t*>(bytes.data()) + 1024, 1);
    EXPECT_EQ(b.name, "Beta");
    EXPECT_EQ(b.text32, "Baureihe 9");
    EXPECT_EQ(b.timerCorrection, -5);
    EXPECT_FLOAT_EQ(GeschwindigkeitTabelle[1][1], 10.5f);
}

TEST_F(Durmalet, ANewLocoIsAskedForAndChecked) {
    start({loco("Alpha", 1)});
    answer = plat::IdNo;
    type(1000, "Neu");
    plat::setGadgetText(1002, "7");
    plat::setGadgetText(1004, "1");
    click(1062);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), lokDbText(101) + "|" + lokDbText(140) + lokDbText(143)) << "delay 1 is refused";
    plat::setGadgetText(1004, "3");
    asked.clear();
    click(1062);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].substr(0, 9), "Neue Lok|");
    EXPECT_EQ(readFile(locodb::kFileName).size(), 1024u) << "declined: nothing written";
    answer = plat::IdYes;
    click(1062);
    EXPECT_EQ(readFile(locodb::kFileName).size(), 2048u);
    EXPECT_EQ(LokDbListe.size(), 2u);
}

TEST_F(Durmalet, FieldChecksRefuseOutOfRangeValues) {
    start({loco("Alpha", 1)});
    const struct {
        int gadget;
        std::string value;
        int title;
    } cases[] = {{1002, "112", 100}, {1004, "255", 101}, {1006, "40000", 98}};
    for (const auto& c : cases) {
        asked.clear();
        type(c.gadget, c.value);
        ASSERT_FALSE(asked.empty()) << c.gadget;
        EXPECT_EQ(asked[0].substr(0, asked[0].find('|')), lokDbText(c.title));
        EXPECT_EQ(plat::gadgetText(c.gadget), "") << c.gadget;
    }
}

TEST_F(Durmalet, TwoEqualNamesOpenWindow30AndTheChosenEntryGoes) {
    locodb::LocoEntry a = loco("Gleich", 3), b = loco("Gleich", 4);
    b.pictureFile = "anders.jpg";
    start({a, b});
    bool opened = false;
    QTimer::singleShot(200, [&] {
        opened = plat::windowExists(kDoppeltFenster);
        if (!opened) return;
        EXPECT_EQ(plat::gadgetItemText(1282, 29, 2), "anders.jpg");
        QTest::mouseClick(plat::gadgetWidget(1284), Qt::LeftButton);
    });
    LokDbSpeichernPr(0);
    EXPECT_TRUE(opened);
    ASSERT_EQ(LokDbListe.size(), 1u);
    EXPECT_EQ(LokDbListe[0].sxAddress, 3);
    EXPECT_EQ(readFile(locodb::kFileName).size(), 1024u);
}

TEST_F(Durmalet, DeletingTheLastLocoWritesAnEmptyFile) {
    start({loco("Einzig", 1)}, "Einzig");
    click(1064);
    EXPECT_EQ(readFile(locodb::kFileName).size(), 0u);
    EXPECT_TRUE(LokDbListe.empty());
}

// The shipped decoder-system files agree with the kinds the program gives the ten systems: an
// "MM 14" loco gets the Motorola layout and 14 speed cells, a long-address DCC system four
// address digits, and every name carries its kind's protocol word.
TEST_F(Durmalet, TheLayoutFollowsTheDecoderSystemAndItsFileLine) {
    std::vector<locodb::LocoEntry> locos;
    for (int s = 0; s <= 9; ++s) locos.push_back(loco("Sys" + std::to_string(s), 3 + s, s));
    start(locos);
    enum Kind { Sx1, Sx2, Dcc, Mm };
    const struct {
        int system;
        Kind kind;
        int steps;   // the highest step: the list's complete-table check and the run's warm-up step
        int digits;  // of the address: SX1 up to 111, short DCC 127, MM 255, the others 9999
    } cases[] = {{0, Sx1, 31, 3}, {1, Sx2, 127, 4}, {2, Dcc, 14, 3}, {3, Dcc, 28, 3}, {4, Dcc, 126, 3},
                 {5, Dcc, 28, 4}, {6, Dcc, 126, 4}, {7, Mm, 14, 3},  {8, Mm, 14, 3},  {9, Dcc, 14, 4}};
    const char* const words[] = {"SX1", "SX2", "DCC", "MM"};
    const int frames[] = {0, 314, 348, 349};
    for (const auto& c : cases) {
        SCOPED_TRACE("system " + std::to_string(c.system));
        plat::setGadgetText(1000, "");
        type(1000, "Sys" + std::to_string(c.system));
        ASSERT_EQ(plat::gadgetState(1003), c.system);
        const std::string name = DecoderSystemTabelle.name[c.system];
        EXPECT_EQ(name.rfind(words[c.kind], 0), 0u) << name;
        EXPECT_EQ(plat::gadgetVisible(1043), c.kind == Sx1);
        EXPECT_EQ(plat::gadgetVisible(1247), c.kind != Sx1);
        if (c.kind != Sx1) {
            EXPECT_EQ(plat::gadgetText(1247), lokDbText(frames[c.kind]));
        }
        EXPECT_EQ(plat::gadgetVisible(1248), c.kind == Sx2 || c.kind == Dcc);
        EXPECT_EQ(plat::gadgetVisible(1249), c.kind == Sx2 || c.kind == Mm || c.system >= 5);
        EXPECT_EQ(DecoderSystemTabelle.zahl[c.system][1], c.steps);
        EXPECT_EQ(static_cast<QLineEdit*>(plat::gadgetWidget(1002))->maxLength(), c.digits);
        // The cells up to the highest step are shown and labelled, the last with that step.
        const int cells = std::min(c.steps, 31);
        EXPECT_TRUE(plat::gadgetVisible(1122 + cells));
        if (cells < 31) {
            EXPECT_FALSE(plat::gadgetVisible(1123 + cells));
        }
        EXPECT_EQ(plat::gadgetText(1153 + cells), std::to_string(c.steps));
        EXPECT_EQ(plat::gadgetText(1154), std::to_string(SystemFahrstufenTabelle[c.system][1]));
        for (int k = 1; k < cells; ++k)
            EXPECT_LE(SystemFahrstufenTabelle[c.system][k], SystemFahrstufenTabelle[c.system][k + 1]) << k;
    }
}

TEST_F(Durmalet, TheListFillsEighteenRowsAndSortsByColumn) {
    std::vector<locodb::LocoEntry> five;
    for (int i = 0; i < 5; ++i) five.push_back(loco("Lok " + std::to_string(i), 50 - i));
    five[2].runningTime = 125 * 60;
    five[2].runningTimeLimit = 120;
    start(five);
    LokDbListeFensterPr(0);
    ASSERT_TRUE(plat::windowExists(kLokListeFenster));
    EXPECT_EQ(plat::countGadgetItems(1188), 18);
    SortierSpalte = 3;
    LokDbListeSortierenPr();
    EXPECT_EQ(plat::gadgetItemText(1188, 0, 0), "Lok 4") << "column 3 sorts by SX1 address";
    auto* list = static_cast<QTreeWidget*>(plat::gadgetWidget(1188));
    QTreeWidgetItem* limited = list->findItems("Lok 2", Qt::MatchExactly, 0).value(0);
    ASSERT_NE(limited, nullptr);
    EXPECT_EQ(limited->foreground(8).color(), QColor(255, 0, 0));
    EXPECT_NE(limited->foreground(0).color(), QColor(255, 0, 0));
    // Every row is 18 pixels high.
    for (int r : {0, 5, 17}) EXPECT_EQ(list->visualItemRect(list->topLevelItem(r)).height(), 18) << r;
    plat::closeWindow(kLokListeFenster);
    plat::closeWindow(kLokDbFenster);

    std::vector<locodb::LocoEntry> many;
    for (int i = 0; i < 17; ++i) many.push_back(loco("L" + std::to_string(i), i));
    start(many);
    LokDbListeFensterPr(0);
    EXPECT_EQ(plat::countGadgetItems(1188), 17);
}

TEST_F(Durmalet, SixtyLocosPrintFiftyTwoOnPageOne) {
    std::vector<locodb::LocoEntry> locos;
    for (int i = 0; i < 60; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Z%02d", i);
        locos.push_back(loco(name, i));
    }
    start(locos);
    const std::string pdf = folder_ + "/liste.pdf";
    plat::setPrintToPdf(pdf, 210, 297);
    LokDbListeFensterPr(1);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string txt = folder_ + "/p1.txt";
    ASSERT_EQ(std::system(("pdftotext -f 1 -l 1 " + pdf + " " + txt).c_str()), 0);
    const std::string page1 = readFile(txt);
    EXPECT_NE(page1.find("Z51"), std::string::npos);
    EXPECT_EQ(page1.find("Z52"), std::string::npos);
    ASSERT_EQ(std::system(("pdftotext -f 2 -l 2 " + pdf + " " + txt).c_str()), 0);
    EXPECT_NE(readFile(txt).find("Z59"), std::string::npos);
}

// The printed list heads each column with its own word and prints nothing for an empty number;
// the data sheet prints no caption without its word. Both printouts stay in the build folder
// (durmalet_list_DE.pdf ...) to be looked at, in German and English.
TEST_F(Durmalet, ThePrintoutsHeadTheirColumnsAndLeaveNoCaptionEmpty) {
    locodb::LocoEntry a = loco("Alpha", 5), b = loco("Beta", 1234, 3);
    a.text119 = "DB";
    a.number169 = "0";
    a.text14 = "Dampflok";
    b.text99 = "III";
    start({a, b});
    for (const char* lang : {"DE", "EN"}) {
        SCOPED_TRACE(lang);
        std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/LokDB_V4.Lang_" + lang,
                                   std::string("LokDB_V4.Lang_") + lang,
                                   std::filesystem::copy_options::overwrite_existing);
        Sprache = std::string(lang) == "DE" ? 1 : 2;
        readLanguageTables();
        const auto printed = [&](const std::string& name) {
            const std::string pdf = old_.string() + "/durmalet_" + name + "_" + lang + ".pdf";
            EXPECT_EQ(std::system(("pdftotext -layout " + pdf + " " + folder_ + "/out.txt").c_str()), 0);
            std::vector<std::string> lines;
            std::istringstream in(readFile(folder_ + "/out.txt"));
            for (std::string l; std::getline(in, l);) lines.push_back(l);
            return lines;
        };
        const auto words = [](const std::string& line) {
            std::vector<std::string> w;
            std::istringstream in(line);
            for (std::string x; in >> x;) w.push_back(x);
            return w;
        };
        plat::setPrintToPdf(old_.string() + "/durmalet_list_" + lang + ".pdf", 210, 297);
        LokDbListeFensterPr(1);
        std::string head, alpha;
        for (const std::string& l : printed("list")) {
            if (l.find(lokDbText(286)) != std::string::npos) head = l;
            if (l.find("Alpha") != std::string::npos) alpha = l;
        }
        // The headings in the order of the columns they stand over, each once.
        size_t at = 0;
        for (int text : {286, 110, 111, 315, 343, 344, 347, 287}) {
            const size_t found = head.find(lokDbText(text), at);
            ASSERT_NE(found, std::string::npos) << text << " in \"" << head << "\"";
            at = found + lokDbText(text).size();
        }
        EXPECT_EQ(head.find(lokDbText(315), head.find(lokDbText(315)) + 1), std::string::npos) << head;
        const std::vector<std::string> row = words(alpha);
        ASSERT_GE(row.size(), 4u) << alpha;
        EXPECT_EQ(row[2], "5") << "no number is printed for an empty one: " << alpha;

        plat::setGadgetText(1000, "Beta");
        ASSERT_EQ(LokDbSuchenPr(), 1);
        plat::setPrintToPdf(old_.string() + "/durmalet_datasheet_" + lang + ".pdf", 210, 297);
        ASSERT_EQ(DruckerEinrichtenPr("Lok-DB"), 1);
        datenblattDruckenPr();
        std::string sheet;
        for (const std::string& l : printed("datasheet")) {
            sheet += l + "\n";
            for (const std::string& w : words(l)) EXPECT_NE(w, ":") << "a caption without its word: " << l;
        }
        for (int text : {99, 390, 391, 105, 109})
            EXPECT_NE(sheet.find(lokDbText(text) + ":"), std::string::npos) << text << "\n" << sheet;
    }
    // The next case starts in German, as the installation does.
    Sprache = 1;
}

TEST_F(Durmalet, TheDataSheetPrintsTheShownLocoWithItsPicture) {
    std::filesystem::copy_file(std::string(RXV_FIXTURES_DIR) + "/loco_picture.png", folder_ + "/bild.png");
    locodb::LocoEntry e = loco("Datenlok", 17);
    e.pictureFile = folder_ + "/bild.png";
    start({e}, "Datenlok");
    ASSERT_EQ(plat::gadgetText(1000), "Datenlok");
    const std::string pdf = folder_ + "/blatt.pdf";
    plat::setPrintToPdf(pdf, 210, 297);
    LokDbListeFensterPr(0);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string txt = folder_ + "/blatt.txt";
    ASSERT_EQ(std::system(("pdftotext " + pdf + " " + txt).c_str()), 0);
    const std::string text = readFile(txt);
    EXPECT_NE(text.find("Datenlok"), std::string::npos);
    EXPECT_NE(text.find("17"), std::string::npos);
    const std::string list = folder_ + "/bilder.txt";
    ASSERT_EQ(std::system(("pdfimages -list " + pdf + " > " + list).c_str()), 0);
    const std::string bilder = readFile(list);
    EXPECT_GE(std::count(bilder.begin(), bilder.end(), '\n'), 3) << "header and one picture";
}

// Every picture format the form reads shows at its size; a damaged picture colours its field
// light blue; a sound file that is not there leaves the play button disabled.
TEST_F(Durmalet, ThePictureShowsPerFormatAndAMissingSoundDisablesPlay) {
    const std::string fixtures = std::string(RXV_FIXTURES_DIR) + "/loco_picture.";
    for (const char* ext : {"jpg", "png", "tif"})
        std::filesystem::copy_file(fixtures + ext, folder_ + "/bild." + ext);
    QImage bmp(6, 4, QImage::Format_RGB32);
    bmp.fill(QColor(200, 40, 40));
    ASSERT_TRUE(bmp.save(QString::fromStdString(folder_ + "/bild.bmp"), "BMP"));
    std::ofstream(folder_ + "/kaputt.jpg", std::ios::binary)
        << std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) << std::string(40, '\x5A');
    std::ofstream(folder_ + "/pfiff.wav", std::ios::binary) << "RIFF";

    struct Case {
        const char* picture;
        const char* sound;
        bool shown;        // the picture stands in the form at 6 x 4
        QColor fieldBack;  // of field 1059
        bool playable;     // button 1025
    };
    const QColor white(255, 255, 255), lightBlue(208, 208, 255), lightRed(255, 208, 208);
    const Case cases[] = {
        {"bild.jpg", "pfiff.wav", true, white, true},
        {"bild.png", "pfiff.wav", true, white, true},
        {"bild.tif", "", true, white, false},
        {"bild.bmp", "fehlt.wav", true, white, false},
        {"kaputt.jpg", "pfiff.wav", false, lightBlue, true},
        {"fehlt.jpg", "fehlt.wav", false, lightRed, false},
    };
    std::vector<locodb::LocoEntry> locos;
    for (size_t i = 0; i < std::size(cases); ++i) {
        locodb::LocoEntry e = loco("Bildlok" + std::to_string(i), 10 + static_cast<int>(i));
        e.pictureFile = folder_ + "/" + cases[i].picture;
        if (*cases[i].sound) e.soundFile = folder_ + "/" + cases[i].sound;
        locos.push_back(e);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.picture);
        if (i == 0)
            start(locos, "Bildlok0");
        else
            click(1070);  // next loco
        ASSERT_EQ(plat::gadgetText(1000), "Bildlok" + std::to_string(i));
        EXPECT_EQ(plat::gadgetText(1061).find("6 x 4") != std::string::npos, c.shown)
            << plat::gadgetText(1061);
        if (c.shown) {
            EXPECT_EQ(plat::imageWidth(1), 6);
            EXPECT_EQ(plat::imageHeight(1), 4);
        }
        EXPECT_EQ(plat::gadgetWidget(1059)->palette().color(QPalette::Base), c.fieldBack);
        EXPECT_EQ(plat::gadgetEnabled(1025), c.playable);
    }
}

TEST_F(Durmalet, AVersion17DatabaseIsConvertedAtStartWhenTheUserAgrees) {
    const std::string old = readFile(std::string(RXV_FIXTURES_DIR) + "/lokdb_v17_two_records.dat");
    ASSERT_EQ(old.size(), 2u * locodb::kV17RecordSize);
    startWithFile(old);
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked[0].find("LokDB der V1.7"), std::string::npos) << asked[0];
    EXPECT_EQ(std::filesystem::file_size(locodb::kFileName), 2u * locodb::kRecordSize);
    EXPECT_EQ(readFile(locodb::kV17BackupName), old);
    EXPECT_EQ(LokDbListe.size(), 2u);
    EXPECT_EQ(plat::countGadgetItems(1000), 2);
}

TEST_F(Durmalet, AVersion2DatabaseIsImportedThroughTheMenu) {
    start({loco("Bleibt nicht", 3)});
    // There is no registry of an old installation: the requester asks for its file.
    std::filesystem::create_directories(folder_ + "/alt/Lokdatenbank");
    const std::string altDatei = folder_ + "/alt/Lokdatenbank/RX_LokDB.dat";
    const std::string altBytes = database({loco("Altlok B", 22), loco("Altlok A", 21)});
    std::ofstream(altDatei, std::ios::binary) << altBytes;
    fileAnswer = altDatei;
    asked.clear();
    QAction* importieren = plat::menuItemAction(kLokDbMenue, 9);
    ASSERT_NE(importieren, nullptr);
    importieren->trigger();
    loop();
    // Asked: replace the loaded locos, then save the imported ones.
    EXPECT_EQ(asked.size(), 3u) << (asked.empty() ? "" : asked[0]);
    ASSERT_EQ(LokDbListe.size(), 2u);
    EXPECT_EQ(LokDbListe[0].name, "Altlok A");
    EXPECT_EQ(LokDbListe[1].name, "Altlok B");
    EXPECT_EQ(LokDbListe[0].sxAddress, 21);
    EXPECT_EQ(LokDbDateiName, locodb::kFileName);
    // Saved into this installation's file; the old installation's file stays as it was.
    const std::string neu = readFile(locodb::kFileName);
    EXPECT_EQ(neu.size(), 2u * locodb::kRecordSize);
    EXPECT_NE(neu.find("Altlok A"), std::string::npos);
    EXPECT_EQ(neu.find("Bleibt nicht"), std::string::npos);
    EXPECT_EQ(readFile(altDatei), altBytes);
}

TEST_F(Durmalet, CategoriesAreAllWrittenAtExit) {
    start({loco("Alpha", 1)});
    KategorienTabelle[3] = "Güterzug";
    KategorienTabelle[33] = "Museum";
    ProgrammBeendenPr();
    EXPECT_TRUE(lokDbEnded);
    std::vector<std::string> lines;
    std::ifstream f("LokKategorien.dat");
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines[32], " 33, Museum\r");
    // Exit step 2 without programming mode: two writes of 0 to bus 0, address 106.
    ASSERT_GE(BusSchreibListe.size(), 2u);
    EXPECT_EQ(BusSchreibListe.back().address, 106);
    BusSchreibListe.clear();
    for (std::string& k : KategorienTabelle) k.clear();
}

// Every text number Durmalet's code can show, through whatever helper or table it passes, is in
// the German and the English file of its kind, and the two files of a kind hold the same numbers.
TEST(DurmaletTexts, EveryTextTheCodeCanShowIsInBothLanguages) {
    langtest::TextScan ui;
    ui.sources = {"loco_db"};
    ui.excluded = {"loco_db/interface_settings/"};
    ui.functions = {
        {"lokDbText"},
        {"tip", 1, {"loco_db/form.cpp"}},
        {"label", 4, {"loco_db/form.cpp"}},
        {"refuse", 1, {"loco_db/form.cpp"}},
        {"stop", 0, {"loco_db/save.cpp"}},
        {"number", 0, {"loco_db/duplicate_window.cpp"}},
        {"texts", 0, {"loco_db/duplicate_window.cpp"}},
        {"values", 0, {"loco_db/duplicate_window.cpp"}},
        {"line", 0, {"loco_db/list_print.cpp"}},
        {"heading", 0, {"loco_db/list_print.cpp"}},
        {"programmingFailure"},
        {"upperTitle"},
        {"statusLine", 0, {"loco_db/sx1_programming.cpp"}},
        {"button", 4, {"loco_db/parameter_windows.cpp"}},
    };
    ui.tables = {
        {"loco_db/list_print.cpp", "heads", {1}},        {"loco_db/speed_measurement.cpp", "tips", {1}},
        {"loco_db/form.cpp", "leftRows", {0}, "", -990}, {"loco_db/form.cpp", "middle", {}, "", -990},
        {"loco_db/list_print.cpp", "texts", {0}},
    };
    ui.ranges = {
        {51, 60, "the extra-byte boxes' captions (odd) and tooltips (even)"},
        {66, 73, "the motor options' captions (even) and tooltips (odd)"},
        {227, 228, "browsing past either end"},
        {264, 266, "interface port states 4, 2, 3"},
    };
    ui.indirect = {
        {"loco_db/form.cpp", "r[0]-990", "leftRows"},
        {"loco_db/form.cpp", "middle[i]-990", "middle"},
        {"loco_db/form.cpp", "51+2*i", "range 51-60"},
        {"loco_db/form.cpp", "52+2*i", "range 51-60"},
        {"loco_db/form.cpp", "66+2*i", "range 66-73"},
        {"loco_db/form.cpp", "67+2*i", "range 66-73"},
        {"loco_db/form.cpp", "text", "the label and tip helpers' callers"},
        {"loco_db/form.cpp", "title", "the refuse helper's callers"},
        {"loco_db/duplicate_window.cpp", "51+2*i", "range 51-60"},
        {"loco_db/duplicate_window.cpp", "labelText", "the row helpers' callers"},
        {"loco_db/list_print.cpp", "51+2*i", "range 51-60"},
        {"loco_db/list_print.cpp", "labelText", "the line helper's callers"},
        {"loco_db/list_print.cpp", "text", "the heading helper's callers"},
        {"loco_db/list_print.cpp", "h.second", "heads"},
        {"loco_db/list_print.cpp", "t.first", "texts"},
        {"loco_db/speed_measurement.cpp", "t.second", "tips"},
        {"loco_db/decoder_programming.cpp", "uiText", "programmingFailure and upperTitle callers"},
        {"loco_db/sx1_programming.cpp", "uiText", "statusLine callers"},
        {"loco_db/parameter_windows.cpp", "tip", "button callers"},
        {"loco_db/save.cpp", "title", "stop callers"},
    };
    const langtest::Collected used = langtest::collectTextNumbers(ui);
    langtest::expectIndirectUsesNamed(used, ui);
    langtest::expectTextsPresent(used, {"data/LokDB_V4.Lang_DE", "data/LokDB_V4.Lang_EN"});
    langtest::expectSameNumbers("data/LokDB_V4.Lang_DE", "data/LokDB_V4.Lang_EN");
    EXPECT_GT(used.numbers.size(), 300u);

    langtest::TextScan prog;
    prog.sources = {"loco_db"};
    prog.excluded = {"loco_db/interface_settings/"};
    prog.functions = {{"progText"}};
    prog.ranges = {{201, 309, "the description of parameter N is text N + 200 (N up to 109)"}};
    prog.indirect = {{"loco_db/parameter_windows.cpp", "n+200", "range 201-309"}};
    const langtest::Collected progUsed = langtest::collectTextNumbers(prog);
    langtest::expectIndirectUsesNamed(progUsed, prog);
    langtest::expectTextsPresent(progUsed, {"data/LokDB_Prog_V4.Lang_DE", "data/LokDB_Prog_V4.Lang_EN"});
    langtest::expectSameNumbers("data/LokDB_Prog_V4.Lang_DE", "data/LokDB_Prog_V4.Lang_EN");

    langtest::TextScan setup;
    setup.sources = {"loco_db/com_port_window.cpp", "loco_db/interface_settings/"};
    setup.functions = {{"setupText"}, {"SetupTextTabelle", 0, {}, true}};
    setup.indirect = {{"loco_db/com_port_window.cpp", "n", "the setupText helper's callers"}};
    const langtest::Collected setupUsed = langtest::collectTextNumbers(setup);
    langtest::expectIndirectUsesNamed(setupUsed, setup);
    langtest::expectTextsPresent(setupUsed, {"data/Setup_V4.Lang_DE", "data/Setup_V4.Lang_EN"},
                                 langtest::FileForm::Columns);
}

// Each window's title, list headers and captions, and the boxes it shows, say what they are for,
// in German and in English, through the program's own start-up and procedures.
TEST(DurmaletTexts, WindowTextsMeanWhatTheyAreFor) {
    char tmpl[] = "/tmp/rxv_durmalet_texts_XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    const std::filesystem::path old = std::filesystem::current_path();
    for (const char* f : {"LokDB_V4.Lang_DE", "LokDB_V4.Lang_EN", "LokDB_Prog_V4.Lang_DE",
                          "LokDB_Prog_V4.Lang_EN", "LokDB_DecoderSystem_1.dat", "LokDB_DecoderSystem_2.dat",
                          "Setup_V4.Lang_DE", "Setup_V4.Lang_EN", "RX_PREF_Alle_Client_V3.pref"})
        std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/" + f, folder + "/" + f);
    std::filesystem::current_path(folder);
    std::ofstream(locodb::kFileName, std::ios::binary) << database({loco("Alpha", 5), loco("Beta", 6, 1)});
    // Each window as it looks stays in the build folder: durmalet_<window>_<DE|EN>.png.
    std::string lang;
    const auto keep = [&lang, &old](int window, const std::string& name) {
        guitest::settle();
        if (QWidget* w = plat::windowWidget(window))
            w->grab().save(QString::fromStdString(old.string() + "/durmalet_" + name + "_" + lang + ".png"));
    };
    const auto showLoco = [](const std::string& name) {
        plat::setGadgetText(1000, name);
        if (LokDbSuchenPr()) LokZeigenPr(0);
    };

    meaning::Program p;
    p.start = [&lang](int language) {
        lang = language == 1 ? "DE" : "EN";
        std::ofstream("LokDB_V3.pref", std::ios::binary) << "[Sprache]\r\nSprache = " << language << "\r\n";
        LokDbDateiName = locodb::kFileName;
        LokDbListe.clear();
        LokAngezeigt = 0;
        lokDbEnded = false;
        return lokDbStartUp("RXVMenu");
    };
    p.stop = [] {
        for (int w : {13, 21, 22, 24, 25, 26, 27, 29, kDoppeltFenster, kLokDbFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        stopInterfaceThread(true);
        guitest::settle();
    };
    p.open["main"] = [&keep] { keep(kLokDbFenster, "form"); };
    p.open["list"] = [&keep] {
        LokDbListeFensterPr(0);
        keep(kLokListeFenster, "list");
    };
    p.open["categories"] = [&keep] {
        KategorienFensterPr();
        keep(kKategorienFenster, "categories");
    };
    p.open["measurement refused"] = [] {
        plat::setGadgetText(1000, "");
        MessFensterPr();
    };
    p.open["measurement"] = [&showLoco, &keep] {
        showLoco("Alpha");
        MessFensterPr();
        keep(22, "measurement");
    };
    p.open["measurement start"] = [] { GeschwindigkeitMessenPr(); };
    p.open["duplicate"] = [&keep] {
        LokDbListe.push_back(LokDbListe[0]);
        showDuplicateWindow(0, LokDbListe.size() - 1);
        keep(kDoppeltFenster, "duplicate");
    };
    p.open["data sheet"] = [&showLoco] {
        if (plat::windowExists(kDoppeltFenster)) plat::closeWindow(kDoppeltFenster);
        LokDbListe.pop_back();
        if (plat::windowExists(21)) plat::closeWindow(21);
        showLoco("Alpha");
        LokDbListeFensterPr(0);
    };
    p.open["test controller"] = [] { ReglerFensterPr(); };
    // The test controller opens only while an interface runs and the central's format suits.
    p.open["controller"] = [&showLoco, &keep] {
        showLoco("Alpha");
        SchnittstelleLaeuft = 1;
        lokDbSetBusValue(0, 110, 11);
        ReglerFensterPr();
        keep(24, "controller");
        SchnittstelleLaeuft = 0;
    };
    p.open["sx1 programming"] = [] { Sx1ProgrammierenPr(0); };
    p.open["decoder programming"] = [] { DecoderProgrammierenPr(0); };
    p.open["parameters"] = [&showLoco, &keep] {
        showLoco("Beta");
        programmingListOperation(DecoderProgParameterFenster, decoderSystemValues(1));
        keep(26, "parameters");
    };
    p.open["cvs"] = [&keep] {
        if (plat::windowExists(26)) plat::closeWindow(26);
        programmingListOperation(DecoderProgCvFenster, decoderSystemValues(3));
        keep(29, "cvs");
    };
    p.open["delete refused"] = [] {
        FormularLeerenPr(0);
        LokLoeschenPr();
    };
    p.open["save refused"] = [] { LokDbSpeichernPr(1); };
    p.open["rename"] = [&showLoco] {
        showLoco("Alpha");
        LokNameEingebenPr();
    };
    p.open["import"] = [] { LokDbV2ImportPr(); };
    p.open["com ports"] = [&keep] {
        ComPortFensterPr();
        keep(13, "com_ports");
    };

    using namespace meaning;
    checkMeanings(p, {
                         title("main", 20, "Lokdatenbank", "Loco database"),
                         menuItem("main", kLokDbMenue, 3, "Lokliste", "Loco list"),
                         menuItem("main", kLokDbMenue, 8, "Kategorien", "Categories"),
                         gadget("main", 1078, "Lokdaten", "Loco data"),
                         gadget("main", 1083, "SX1-Decoder", "SX1 decoder"),
                         gadget("main", 1084, "SX1-Optionen", "SX1 options"),
                         gadget("main", 1085, "Geschwindigkeit", "Speed"),
                         gadget("main", 1086, "Lokbild", "picture"),
                         gadget("main", 1093, "Decodersystem", "Decoder system"),
                         gadget("main", 1111, "Funktion 1", "Function 1"),
                         gadget("main", 1018, "Kupplung", "Coupling"),
                         gadget("main", 1046, "Impulsbreite", "Pulse width"),
                         gadget("main", 1099, "Epoche", "Era"),
                         gadget("main", 1185, "Messen", "Measure"),
                         title("list", 21, "Lokliste", "Loco list"),
                         header("list", 1188, 0, "Lokname", "name"),
                         header("list", 1188, 1, "Bahnverwaltung", "Railway"),
                         header("list", 1188, 2, "Nummer", "Number"),
                         header("list", 1188, 3, "Adresse", "Address"),
                         header("list", 1188, 4, "Adresse", "Address"),
                         header("list", 1188, 5, "Decodersystem", "Decoder system"),
                         header("list", 1188, 6, "Lokart", "type"),
                         header("list", 1188, 7, "Verzögerung", "Delay"),
                         header("list", 1188, 8, "Laufzeit", "Running time"),
                         header("list", 1188, 9, "Limit", "limit"),
                         header("list", 1188, 10, "Geschw", "Speed"),
                         gadget("list", 1189, "Drucken", "Print"),
                         title("categories", 25, "Kategorien", "Categories"),
                         header("categories", 1242, 0, "Nummer", "Number"),
                         header("categories", 1242, 1, "Kategorie", "Categor"),
                         box("measurement refused", "Geschwindigkeitsmessung", "Speed measurement"),
                         boxText("measurement refused", "Lokname", "loco name"),
                         title("measurement", 22, "Geschwindigkeitsmessung", "Speed measurement"),
                         gadget("measurement", 1199, "Start", "Start"),
                         gadget("measurement", 1201, "Stopp", "Stop"),
                         header("measurement", 1202, 0, "Fahrstufe", "step"),
                         header("measurement", 1202, 1, "Zeit", "Time"),
                         header("measurement", 1202, 2, "km/h", "km/h"),
                         windowTexts("measurement", 22, "Maßstab", "Scale"),
                         windowTexts("measurement", 22, "RM-Adresse", "Feedback address"),
                         windowTexts("measurement", 22, "Warmlaufzeit", "Warm-up time"),
                         windowTexts("measurement", 22, "Messstrecke", "Measuring track"),
                         windowTexts("measurement", 22, "Radius", "Radius"),
                         box("measurement start", "Geschwindigkeitsmessung", "Speed measurement"),
                         boxText("measurement start", "Schnittstelle", "interface"),
                         title("duplicate", kDoppeltFenster, "Doppelt", "Duplicate"),
                         header("duplicate", 1282, 0, "Feld", "Field"),
                         header("duplicate", 1282, 1, "Lok-Eintrag", "Loco entry"),
                         gadget("duplicate", 1283, "Lösche", "Delete"),
                         box("data sheet", "Drucken", "Print"),
                         boxText("data sheet", "Datenblatt", "data sheet"),
                         box("test controller", "Testregler", "Test controller"),
                         boxText("test controller", "Schnittstelle", "interface"),
                         title("controller", 24, "Testregler", "Test controller"),
                         windowTexts("controller", 24, "Fahrtrichtung", "Direction"),
                         windowTexts("controller", 24, "Gleisspannung", "Track power"),
                         windowTexts("controller", 24, "Funktionen", "Functions"),
                         windowTexts("controller", 24, "Horn", "Horn"),
                         gadget("controller", 1216, "Licht", "Light"),
                         windowTexts("controller", 24, "Fahrstufe", "Speed step"),
                         box("sx1 programming", "SX1-Programmierung", "SX1 programming"),
                         box("decoder programming", "Decoder programmieren", "Decoder programming"),
                         title("parameters", 26, "Parameter", "parameters"),
                         header("parameters", 1264, 1, "Bezeichnung", "Name"),
                         header("parameters", 1264, 2, "Gespeichert", "Stored"),
                         header("parameters", 1264, 4, "Vorgabe", "Default"),
                         title("cvs", 29, "CV", "CV"),
                         header("cvs", 1264, 2, "Wert", "Value"),
                         header("cvs", 1264, 4, "Maximum", "Maximum"),
                         box("delete refused", "löschen", "Delete"),
                         boxText("delete refused", "Keine Lok", "No loco"),
                         box("save refused", "Lokname", "Loco name"),
                         boxText("save refused", "eingeben", "enter"),
                         box("rename", "umbenennen", "Rename"),
                         box("import", "Import", "import"),
                         title("com ports", 13, "Einstellungen", "Settings"),
                         tab("com ports", 117, 0, "Bus", "Bus"),
                         tab("com ports", 117, 1, "Com-Ports", "COM ports"),
                     });

    std::filesystem::current_path(old);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace

RXV_GUI_TEST_MAIN
