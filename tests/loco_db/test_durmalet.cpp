// Durmalet through its own start-up in a temporary installation folder: the form, saving, the
// duplicate window, the layout by decoder system, the list and the printouts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "desk/shared/language.h"
#include "desk/shared/loco_db_file.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "platform/printing.h"
#include "tests/support/gui_test_main.h"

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

TEST_F(Durmalet, TheLayoutFollowsTheDecoderSystem) {
    start({loco("SX1", 1, 0), loco("SX2", 2, 1), loco("DCC14", 3, 2), loco("DCC28", 4, 3), loco("MM", 5, 7)});
    const struct {
        std::string name;
        bool sx1, params, address1249, combo1248;
        int lastCell;
    } cases[] = {{"SX1", true, false, false, false, 1153},
                 {"SX2", false, true, true, true, 1153},
                 {"DCC14", false, true, false, true, 1136},
                 {"DCC28", false, true, false, true, 1150},
                 {"MM", false, true, true, false, 1150}};
    for (const auto& c : cases) {
        plat::setGadgetText(1000, "");
        type(1000, c.name);
        EXPECT_EQ(plat::gadgetVisible(1043), c.sx1) << c.name;
        EXPECT_EQ(plat::gadgetVisible(1247), c.params) << c.name;
        EXPECT_EQ(plat::gadgetVisible(1249), c.address1249) << c.name;
        EXPECT_EQ(plat::gadgetVisible(1248), c.combo1248) << c.name;
        EXPECT_TRUE(plat::gadgetVisible(1135)) << c.name;
        EXPECT_TRUE(plat::gadgetVisible(c.lastCell)) << c.name;
        if (c.lastCell < 1153) {
            EXPECT_FALSE(plat::gadgetVisible(c.lastCell + 1)) << c.name;
        }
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
    EXPECT_NE(asked[0].find("LokDB der V1.7"), std::string::npos);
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

}  // namespace

RXV_GUI_TEST_MAIN
