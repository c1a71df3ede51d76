// The locomotive database started through its own start-up in a temporary installation folder,
// with the database file a test gives, its requesters answered by the test: the fixture of the
// database's GUI tests.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/language.h"
#include "common/loco_db_file.h"
#include "common/views.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/printing.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/view_coverage.h"

namespace durmalettest {

inline std::string readFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The loco of that name as the database file holds it.
inline std::optional<locodb::LocoEntry> savedLoco(const std::string& name) {
    const std::string bytes = readFile(locodb::kFileName);
    for (size_t i = 0; i + locodb::kRecordSize <= bytes.size(); i += locodb::kRecordSize) {
        const locodb::LocoEntry e =
            locodb::decodeEntry(reinterpret_cast<const uint8_t*>(bytes.data()) + i, 0);
        if (e.name == name) return e;
    }
    return std::nullopt;
}

// A title that shows no table: the main window's, or one of the program's texts (with the
// blanks and the program's name some titles put around it).
inline bool fixedTitle(const std::string& title) {
    if (title == FensterTitelPr()) return true;
    std::string t = plat::trimBlanks(title);
    if (t.rfind("RX-VELON ", 0) == 0) t = plat::trimBlanks(t.substr(9));
    return viewcheck::isTextOf(t, {{LokDbTextTabelle, kLokDbTextCount},
                                   {ProgTextTabelle, kProgTextCount},
                                   {SetupTextTabelle, kSetupTextCount}});
}

// Every open view shows a fresh fill of itself (or, with `only`, the views whose name starts so:
// a window waiting for its own buttons, during an operation the others follow after), and every
// list, combo and title on screen belongs to a view: "" when so, else the first that does not.
inline std::string viewProblem(const std::string& only = std::string()) {
    for (const std::string& stale : views::differences())
        if (stale.rfind(only, 0) == 0) return stale;
    const std::vector<std::string> unviewed = viewcheck::unviewed(fixedTitle);
    return unviewed.empty() ? std::string() : unviewed.front();
}

inline locodb::LocoEntry loco(const std::string& name, int address, int system = 0) {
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

inline std::string database(const std::vector<locodb::LocoEntry>& locos) {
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
        Sprache = 1;  // a test that printed in English leaves no English start behind
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            asked.push_back(c.title + "|" + c.text);
            plat::RequesterAnswer a;
            a.code = answerFor ? answerFor(c) : answer;
            if (c.kind == plat::RequesterKind::OpenFile) {
                a.code = fileAnswer.empty() ? plat::IdCancel : plat::IdOk;
                a.text = fileAnswer;
            }
            if (c.kind == plat::RequesterKind::Input) {
                a.code = inputAnswer.empty() ? plat::IdCancel : plat::IdOk;
                a.text = inputAnswer;
            }
            return a;
        });
    }
    void TearDown() override {
        // The next test starts as a new process would, without this one's interface thread.
        stopInterfaceThread(true);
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
        // As in a new process: the form starts in the first system's layout, whatever an
        // earlier test chose.
        AktuellesDecoderSystem = 0;
        SystemArt = 1;
        lokDbEnded = false;
        // Nor does an earlier start's interface thread run: the start would wait for it to pause.
        stopInterfaceThread(true);
        ASSERT_TRUE(lokDbStartUp(argument));
        guitest::settle();
    }
    // The event loop until the events in hand are handled (typing queues one per key). A pass
    // takes what is queued and what the toolkit has posted; none waits for more to come.
    void loop(int passes = -1) {
        if (passes < 0) passes = minPasses;
        for (int i = 0; i < 500 && (i < passes || plat::pendingEvents() > 0); ++i) eventLoopPass(0);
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
        // Key by key; a letter without a key of its own comes as the text of a key press.
        for (const QChar ch : QString::fromStdString(text)) {
            if (ch.unicode() < 128)
                QTest::keyClick(edit, ch.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        loop();
    }

    // A click on a column header of a list view, as the user sorts.
    void clickHeader(int gadget, int column, const std::string& first = "Beta") {
        auto* list = static_cast<QTreeWidget*>(plat::gadgetWidget(gadget));
        ASSERT_NE(list, nullptr) << gadget;
        QHeaderView* h = list->header();
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        // The click lands while the loop waits for events, as a user's does.
        QTimer::singleShot(0, h, [h, at] { QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at); });
        loop();
        if (!first.empty()) {
            EXPECT_EQ(plat::gadgetItemText(gadget, 0, 0), first) << "sorted";
        }
    }
    void clickRow(int gadget, const std::string& firstColumn) {
        auto* list = static_cast<QTreeWidget*>(plat::gadgetWidget(gadget));
        ASSERT_NE(list, nullptr) << gadget;
        QTreeWidgetItem* item =
            list->findItems(QString::fromStdString(firstColumn), Qt::MatchExactly, 0).value(0);
        ASSERT_NE(item, nullptr) << firstColumn;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        loop();
    }
    // Window 30 answered while it is open (its loop waits for a button) and noted in `seen`.
    void answerDuplicateWindow(QTimer& guard, bool& seen) {
        QObject::connect(&guard, &QTimer::timeout, [&seen] {
            if (!plat::windowExists(kDoppeltFenster)) return;
            seen = true;
            QTest::mouseClick(plat::gadgetWidget(1283), Qt::LeftButton);
        });
        guard.start(50);
    }
    // The locos of the database file: name -> SX1 address and text of field 32; a name that
    // stands twice fails the test.
    std::map<std::string, std::pair<int, std::string>> fileLocos() {
        const std::string bytes = readFile(locodb::kFileName);
        std::map<std::string, std::pair<int, std::string>> locos;
        for (size_t i = 0; i + locodb::kRecordSize <= bytes.size(); i += locodb::kRecordSize) {
            const locodb::LocoEntry e =
                locodb::decodeEntry(reinterpret_cast<const uint8_t*>(bytes.data()) + i, 0);
            EXPECT_TRUE(locos.emplace(e.name, std::make_pair(e.sxAddress, e.text32)).second)
                << "twice: " << e.name;
        }
        return locos;
    }

    std::string folder_;
    std::filesystem::path old_;
    std::vector<std::string> asked;
    int answer = plat::IdYes;
    std::string fileAnswer;   // what a file requester returns
    std::string inputAnswer;  // what the input requester returns
    // When set, the answer to each message box (else `answer`).
    std::function<int(const plat::RequesterCall&)> answerFor;
    int minPasses = 10;  // of the event loop after each input
};

}  // namespace durmalettest
