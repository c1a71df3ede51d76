// Printing a sequence through the print dialog into a PDF, read back with poppler's tools.
#include <stdio.h>

#include <QTimer>

#include "layout/timetable_commands.h"
#include "platform/gui_test_access.h"
#include "platform/printing.h"
#include "platform/utf8_text.h"
#include "tests/support/gui_test_main.h"
#include "tests/timetable_editor/editor_program_fixture.h"
#include "timetable_editor/commands.h"
#include "timetable_editor/editor_preferences.h"

RXV_GUI_TEST_MAIN

namespace {

std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

class Printing : public EditorProgram {
  protected:
    void TearDown() override {
        plat::setPrintToPdf("");
        plat::setPrintOptionsHook({});
        EditorProgram::TearDown();
    }
    // Chooses in window 57 and presses print (or cancel), once the dialog waits.
    static void choose(std::vector<std::pair<int, std::string>> fields, std::vector<int> options,
                       int button = 480) {
        inDialog(57, {[fields, options, button] {
                     for (int o : options) QTest::mouseClick(plat::gadgetWidget(o), Qt::LeftButton);
                     for (const auto& f : fields) plat::setGadgetText(f.first, f.second);
                     QTest::mouseClick(plat::gadgetWidget(button), Qt::LeftButton);
                 }});
    }
};

TEST_F(Printing, OneSequenceLandscapeWithHeadGapLinesPageBreakAndNumbers) {
    if (run("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Enough actions for a second page, after a gap of missing ones.
    for (int nr = 10; nr <= 60; ++nr) {
        ListenVerweis a = createTimetableAction(1, nr);
        a->buchstabe1 = 'K';
        a->gruppe = "Kommentar";
        a->kommando = KommandoKommentar;
        a->kommentar = "Zeile " + std::to_string(nr);
    }
    const std::string pdf = folder_ + "/plan.pdf";
    plat::setPrintToPdf(pdf);
    const int changed = FahrplanGeaendert;
    choose({}, {484});
    plat::toolBarAction(kEditorToolBar, 605)->trigger();  // the current printer, no printer dialog
    runLoop();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(FahrplanGeaendert, changed);
    const std::string info = run("pdfinfo '" + pdf + "'");
    EXPECT_EQ(std::stoi(info.substr(info.find("Pages:") + 6)), 2) << info;
    // Landscape A4: the page is wider than high.
    const std::string size = info.substr(info.find("Page size:") + 10);
    EXPECT_GT(std::stod(size), std::stod(size.substr(size.find('x') + 1))) << size;
    const std::string text = run("pdftotext -layout '" + pdf + "' -");
    // (pdftotext gives runs of blanks as one)
    EXPECT_NE(text.find(plat::withoutAccessMark(fahrplanText(1)) + ": Fahrplan\\Bahnhof.fp3"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Pendel West-Ost"), std::string::npos);
    EXPECT_NE(text.find("0001"), std::string::npos);
    const auto gapLine = [&text](const std::string& nr) {
        const size_t at = text.find(nr + " ");
        return at != std::string::npos && text.find_first_not_of(' ', at + 4) == text.find("----", at);
    };
    EXPECT_TRUE(gapLine("0005"));  // one gap line for the missing 5..9
    EXPECT_FALSE(gapLine("0006"));
    EXPECT_NE(text.find("Zeile 60"), std::string::npos);
    EXPECT_TRUE(gapLine("0061"));
    // The page head repeats on the second page.
    const size_t second = text.find('\f');
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(text.find(fahrplanText(109), second), std::string::npos);
    // Page numbers 1 and 2 stand alone at the foot of their pages.
    EXPECT_NE(text.rfind(" 1\n", second), std::string::npos);
    EXPECT_NE(text.find(" 2\n", second), std::string::npos);
}

// A state column prints the word the grid shows in the editor's language, not the word the file
// holds for the desk.
TEST_F(Printing, StateWordsPrintAsTheGridShowsThem) {
    if (run("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ListenVerweis a = createTimetableAction(1, 40);
    a->buchstabe1 = 'T';
    a->buchstabe2 = 'B';
    a->kommando = KommandoTesteBlock;
    a->gruppe = "Teste";
    a->kommandoText = "Block";
    a->bezeichnung1 = "Blk";
    a->wert1 = a->wert1Text = "5";
    a->bezeichnung2 = "ob";
    a->parameterWert2 = "belegt";
    a->ja = 41;
    a->nein = 42;
    FahrplanSpracheWechselnPr(2);
    runLoop();
    const std::string pdf = folder_ + "/words.pdf";
    plat::setPrintToPdf(pdf);
    choose({}, {484});
    plat::toolBarAction(kEditorToolBar, 605)->trigger();
    runLoop();
    const std::string text = run("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(text.find("ob: occupied"), std::string::npos) << text;
    EXPECT_EQ(text.find("belegt"), std::string::npos) << text;
}

// Every page head shows its texts whole, in both languages: the file menu's title without its
// access mark, a label that ends in a colon with one colon, and a sequence name of umlauts cut
// at 80 letters, never inside a letter.
TEST_F(Printing, PageHeadsShowTheirTextsWhole) {
    if (run("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    std::string name;
    for (int i = 0; i < 45; ++i) name += "\xC3\xAD\xC3\xAF";  // "íï" 45 times: 90 letters, 180 bytes
    ListenVerweis kopf = timetableAction(1, 0);
    ASSERT_NE(kopf, nullptr);
    kopf->kommandoText = name;
    SequenzAuswahlFuellenPr();
    for (int sprache : {1, 2}) {
        SCOPED_TRACE(sprache);
        FahrplanSpracheWechselnPr(static_cast<int8_t>(sprache));
        SequenzAuswahlFuellenPr();
        for (int quer : {484, 485}) {
            SCOPED_TRACE(quer);
            const std::string pdf =
                folder_ + "/kopf" + std::to_string(sprache) + std::to_string(quer) + ".pdf";
            plat::setPrintToPdf(pdf);
            choose({{483, "3"}}, {484, quer});
            FahrplanDruckenPr(0);
            ASSERT_TRUE(std::filesystem::exists(pdf));
            const std::string text = run("pdftotext '" + pdf + "' -");
            EXPECT_EQ(text.find('&'), std::string::npos) << text;
            EXPECT_EQ(text.find("::"), std::string::npos) << text;
            EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << text;  // no broken letter
            EXPECT_NE(text.find(plat::withoutAccessMark(fahrplanText(1)) + ":"), std::string::npos) << text;
            EXPECT_NE(text.find(fahrplanText(244) + " V 200"), std::string::npos) << text;
            EXPECT_NE(text.find(plat::utf8Left(name, 80)), std::string::npos) << text;
            EXPECT_EQ(text.find(plat::utf8Left(name, 81)), std::string::npos) << text;
        }
    }
}

TEST_F(Printing, CancelledDialogAndSequenceZeroPrintNothing) {
    const std::string pdf = folder_ + "/none.pdf";
    plat::setPrintToPdf(pdf);
    choose({}, {}, 481);
    FahrplanDruckenPr(1);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_FALSE(plat::windowExists(57));
    // The close box of another window (the main window) ends the dialog as well; should the
    // dialog still be open later, print is pressed, which the missing file would show.
    inDialog(57, {[] { plat::windowWidget(kEditorWindow)->close(); },
                  [] { QTest::mouseClick(plat::gadgetWidget(480), Qt::LeftButton); }});
    FahrplanDruckenPr(1);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_FALSE(plat::windowExists(57));
    EXPECT_TRUE(plat::windowExists(kEditorWindow));
    // Esc cancels it as the other dialogs' Esc does.
    inDialog(57, {[] { QTest::keyClick(plat::windowWidget(57), Qt::Key_Escape); },
                  [] { QTest::mouseClick(plat::gadgetWidget(480), Qt::LeftButton); }});
    FahrplanDruckenPr(1);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_FALSE(plat::windowExists(57));
    choose({{479, "0"}}, {478});
    FahrplanDruckenPr(1);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(Printing, ActionRangeBeyondTheSequenceIsHeldToItsActions) {
    if (run("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string pdf = folder_ + "/range.pdf";
    plat::setPrintToPdf(pdf);
    choose({{482, "0"}, {483, "9999"}}, {485});
    FahrplanDruckenPr(1);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string text = run("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(text.find("0000"), std::string::npos);  // action 0 with the loco and the name
    EXPECT_NE(text.find("V 200"), std::string::npos);
    EXPECT_EQ(text.find("3000"), std::string::npos);
}

// Ctrl+P prints as menu item 7 does, and the page head names the loco the sequence holds now:
// after a replacement the new one, after a new timetable none.
TEST_F(Printing, CtrlPAndMenuPrintTheLocoTheSequenceHoldsNow) {
    if (run("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string pdf = folder_ + "/loco.pdf";
    const auto printed = [&](const std::function<void()>& print) {
        std::filesystem::remove(pdf);
        plat::setPrintToPdf(pdf);
        choose({}, {484});
        print();
        runLoop();
        return std::filesystem::exists(pdf) ? run("pdftotext -layout '" + pdf + "' -")
                                            : std::string("(none)");
    };
    const std::string oldHead = plat::labelled(fahrplanText(244), "V 200");
    inDialog(54, {[] { QTest::mouseClick(plat::gadgetWidget(466), Qt::LeftButton); }});
    LoknameErsetzenPr("BR 218");
    runLoop();
    const std::string afterReplacing =
        printed([] { QTest::keyClick(plat::windowWidget(kEditorWindow), Qt::Key_P, Qt::ControlModifier); });
    EXPECT_NE(afterReplacing.find(plat::labelled(fahrplanText(244), "BR 218")), std::string::npos)
        << afterReplacing;
    EXPECT_EQ(afterReplacing.find("V 200"), std::string::npos) << afterReplacing;

    answer_ = plat::IdYes;  // menu 33: a new timetable, its name not given
    plat::menuItemAction(kEditorMenu, 33)->trigger();
    runLoop();
    const std::string afterNew = printed([] { plat::menuItemAction(kEditorMenu, 7)->trigger(); });
    EXPECT_EQ(afterNew.find(fahrplanText(244)), std::string::npos) << afterNew;
    EXPECT_EQ(afterNew.find("BR 218"), std::string::npos) << afterNew;
}

TEST(PrintDialogFlags, FlagsTextNamesTheOptions) {
    struct Case {
        const char* flags;
        bool noSelection, hideFile;
    } cases[] = {
        {"FLAGS=1048580", true, true}, {"FLAGS=4", true, false}, {" flags = 1048576", false, true},
        {"FLAGS=0", false, false},     {"", false, false},       {"ORIENTATION=2,FLAGS=1048580", true, true},
    };
    for (const Case& c : cases) {
        const plat::PrintDialogOptions o = plat::readPrintDialogFlags(c.flags);
        EXPECT_EQ(o.noSelection, c.noSelection) << c.flags;
        EXPECT_EQ(o.hidePrintToFile, c.hideFile) << c.flags;
    }
}

// The printer requester of the menu offers neither a selection nor printing into a file.
TEST_F(Printing, PrinterDialogOffersNoSelectionAndNoFile) {
    std::vector<plat::PrintDialogOptions> shown;
    plat::setPrintOptionsHook([&shown](const plat::PrintDialogOptions& o, std::string&, double&, double&) {
        shown.push_back(o);
        return false;
    });
    choose({}, {});
    FahrplanDruckenPr(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].noSelection);
    EXPECT_TRUE(shown[0].hidePrintToFile);

    // The system's own requester gets the same options.
    plat::setPrintOptionsHook({});
    int seen = 0;
    bool toFile = true, selection = true;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        ++seen;
        toFile = dialog->testOption(QAbstractPrintDialog::PrintToFile);
        selection = dialog->testOption(QAbstractPrintDialog::PrintSelection);
        dialog->reject();
    });
    poll.start(20);
    choose({}, {});
    FahrplanDruckenPr(1);
    poll.stop();
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(toFile);
    EXPECT_FALSE(selection);
}

}  // namespace
