// Requesters: real dialogs answered by simulated input, the test hook, and the file patterns.
#include <QFont>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/gui_test_access.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/typing.h"
#include "tests/support/window_check.h"

using namespace plat;

namespace {

// Runs `act` on the modal dialog once it is up.
template <class D, class F>
void whenDialogShows(F act) {
    // The requesters block in an event loop of their own until the dialog closes, so a test cannot
    // act after the call. Call this helper first: the timer ticks inside that loop, finds the
    // dialog and answers it. It has no parent and removes itself once it has found its dialog.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        // With no modal widget up, or one of another type, the cast gives null and the timer polls
        // again 10 ms later. So a wait for a QColorDialog can be started while the font dialog is
        // still the modal one.
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
            // Stopping comes before `act`, because `act` may run an event loop itself (a wait, a
            // second dialog); a timer still running would then call it again on the same dialog.
            timer->stop();
            // Not a plain delete: the timer's own signal is still being delivered here.
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}

TEST(GuiRequesters, MessageBoxAnswersAreTheWindowsCodes) {
    struct Case {
        int flags;
        QMessageBox::StandardButton press;
        int expected;
    } cases[] = {
        {MbOk | MbIconError, QMessageBox::Ok, IdOk},
        {MbYesNo | MbIconQuestion, QMessageBox::Yes, IdYes},
        {MbYesNo | MbIconWarning, QMessageBox::No, IdNo},
        {MbYesNoCancel, QMessageBox::Cancel, IdCancel},
        {MbYesNoCancel | MbIconInfo, QMessageBox::No, IdNo},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.flags);
        std::string caption;
        // `caption` can be captured by reference because the box is answered before
        // messageRequester returns, within the same round of the loop.
        whenDialogShows<QMessageBox>([&caption, c](QMessageBox* box) {
            caption = box->windowTitle().toStdString();
            QTest::mouseClick(box->button(c.press), Qt::LeftButton);
        });
        EXPECT_EQ(messageRequester("Error", "Text", c.flags), c.expected);
        EXPECT_EQ(caption, "Error");
    }
    // No as the default button: Return answers No.
    whenDialogShows<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    // The key goes to the box and not to one of its buttons, so the answer depends on which button
    // is the default: the second of Yes and No.
    EXPECT_EQ(messageRequester("Q", "Delete?", MbYesNo | MbIconError | MbDefButton2), IdNo);
}

// A question whose cause goes while it is open goes away by itself, answered with Cancel; while
// its cause holds it is a question as any other.
TEST(GuiRequesters, AQuestionGoesWhenItsCauseIsGone) {
    bool cause = true;
    bool shown = false;
    whenDialogShows<QMessageBox>([&](QMessageBox*) {
        shown = true;
        // The box is up for 300 ms with its cause intact before the cause goes, so closing is a
        // reaction to the change and not a refusal to open.
        QTimer::singleShot(300, [&cause] { cause = false; });
    });
    // MbYesNo offers no Cancel button, so IdCancel tells the caller that nobody answered, which
    // IdNo would not.
    EXPECT_EQ(questionRequester("Stellwerk", "Copy?", MbYesNo, [&cause] { return cause; }), IdCancel);
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // With the cause back, the same question must stay up until the click, and give IdNo for it.
    cause = true;
    whenDialogShows<QMessageBox>(
        [](QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton); });
    EXPECT_EQ(questionRequester("Stellwerk", "Copy?", MbYesNo, [&cause] { return cause; }), IdNo);
}

TEST(GuiRequesters, AMessageBoxIsWideEnoughForItsWholeTitle) {
    // A short text under a long title (a window manager cuts what does not fit in the bar).
    const std::string title = "Sichern / Wiederherstellen (D) - Sichern / Wiederherstellen (D)";
    int width = 0, titleWidth = 0;
    whenDialogShows<QMessageBox>([&](QMessageBox* box) {
        // The title is measured in bold, at the box's own font size, so that a title bar with bold
        // text is covered too.
        QFont bold = box->font();
        bold.setBold(true);
        titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
        width = box->width();
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(messageRequester(title, "OK?", MbOk | MbIconInfo), IdOk);
    // The box needs room beyond the text itself: a title 400 pixels wide asks for a box of at
    // least 501.
    EXPECT_GT(width, titleWidth + 100);
}

TEST(GuiRequesters, KeysInAMessageBoxAreNotKeysOfTheWindow) {
    // Return in the box must not reach the desk's window as a key (it would set a route).
    ASSERT_TRUE(openWindow(0, 0, 0, 300, 200, "Desk", WinSystemMenu));
    // Return (13) becomes a shortcut of the window, so a key that slipped through would show up as
    // a menu event if not as a key event. The check at the end looks for both kinds.
    addKeyboardShortcut(0, 13, 359);
    activateWindow(0);
    // The box takes the active window as its parent, so the window must be active before the
    // requester is called.
    ASSERT_TRUE(QTest::qWaitForWindowActive(windowWidget(0), 1000));
    guitest::settle();
    bool owned = false;
    whenDialogShows<QMessageBox>([&owned](QMessageBox* box) {
        owned = box->parentWidget() == windowWidget(0);
        QTest::keyClick(box, Qt::Key_Return);
        // The box is also the context of this single shot: if it is destroyed before the second is
        // over, the callback is dropped and does not touch a dead box.
        QTimer::singleShot(1000, box, [box] { box->done(0); });  // if the key was taken, fail, not hang
    });
    EXPECT_EQ(messageRequester("Error", "Text", MbOk), IdOk);
    EXPECT_TRUE(owned) << "the box belongs to the active window";
    std::vector<Event> seen;
    // The predicate accepts no event, so the wait lasts its full 100 ms and `seen` gathers what
    // arrives meanwhile.
    guitest::waitFor([](const Event&) { return false; }, nullptr, 100, &seen);
    for (auto& e : seen) EXPECT_TRUE(e.kind != EventKey && e.kind != EventMenu) << e.kind << " " << e.wParam;
    closeWindow(0);
    guitest::settle();
}

// The input requester's field types what every field of the programs types: Alt with a letter
// types nothing (it is a menu key), in either case, while the plain and shifted letters go in.
TEST(GuiRequesters, AltWithALetterTypesNothingIntoTheInputRequester) {
    ASSERT_TRUE(openWindow(0, 0, 0, 300, 200, "Editor", WinSystemMenu));
    setMainWindow(0);
    guitest::settle();
    std::string field;
    whenDialogShows<QInputDialog>([&field](QInputDialog* d) {
        auto* edit = d->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // End drops any selection and puts the cursor behind "Seq ", so that what is typed is
        // added to the given text and does not replace it.
        QTest::keyClick(edit, Qt::Key_End);
        for (char c : std::string("OAXKBSENZoaxkbsenz")) {
            // Qt's key codes for letters are those of the capitals; the case goes into the
            // modifiers. 'O' is sent as Key_O with Alt and Shift, 'o' as Key_O with Alt alone.
            const auto key = static_cast<Qt::Key>(std::toupper(c));
            const Qt::KeyboardModifiers mods =
                Qt::AltModifier | (std::isupper(c) ? Qt::ShiftModifier : Qt::NoModifier);
            // The event carries the letter as its text although Alt is down, so the field has
            // something it could insert and must decline it because of the modifier.
            QTest::sendKeyEvent(QTest::Press, edit, key, QString(QChar(c)), mods);
            QTest::sendKeyEvent(QTest::Release, edit, key, QString(QChar(c)), mods);
        }
        QTest::keyClicks(edit, "Tag");
        field = edit->text().toStdString();
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // Starts as true, so the check below passes only if the requester itself writes false.
    bool cancelled = true;
    EXPECT_EQ(inputRequester("Sequenz", "Name:", "Seq ", &cancelled), "Seq Tag");
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(field, "Seq Tag");
    setMainWindow(-1);
    closeWindow(0);
    guitest::settle();
}

TEST(GuiRequesters, ColourRequesterKeepsBgrAndCustomColours) {
    setCustomColour(3, rgb(1, 2, 3));
    whenDialogShows<QColorDialog>([](QColorDialog* d) { d->accept(); });
    EXPECT_EQ(colourRequester(rgb(10, 20, 200)), std::int64_t(rgb(10, 20, 200)));
    EXPECT_EQ(customColour(3), rgb(1, 2, 3));
    whenDialogShows<QColorDialog>([](QColorDialog* d) { d->reject(); });
    // Rejecting gives -1 and not the colour the dialog started with, so a caller can tell it from
    // accepting that colour unchanged.
    EXPECT_EQ(colourRequester(rgb(10, 20, 200)), -1);
    EXPECT_EQ(customColour(16), 0u);  // out of range
}

// The input requester's field refuses the separator it is given as the user types it, with the
// refusal word; what else is typed comes back.
TEST(GuiRequesters, InputRequesterRefusesTheSeparatorItIsGiven) {
    setRefusedCharacterWord([] { return std::string("not stored:"); });
    // The count runs on across requesters, so the test compares with its value beforehand and
    // expects one more for the one comma.
    const int before = refusedCharacterCount();
    whenDialogShows<QInputDialog>([](QInputDialog* d) {
        QLineEdit* e = d->findChild<QLineEdit*>();
        if (e) guitest::typeText(e, "Gleis 1, West");
        d->accept();
    });
    EXPECT_EQ(inputRequester("Name", "Enter a name", "", nullptr, ","), "Gleis 1 West");
    EXPECT_EQ(refusedCharacterCount(), before + 1);
    whenDialogShows<QInputDialog>([](QInputDialog* d) {
        if (QLineEdit* e = d->findChild<QLineEdit*>()) guitest::typeText(e, "a,b");
        d->accept();
    });
    // Without the separator argument the comma is an ordinary character and stays in the text.
    EXPECT_EQ(inputRequester("Name", "Enter a name", ""), "a,b");
    setRefusedCharacterWord(nullptr);
}

TEST(GuiRequesters, FontRequesterOffersScalableFacesSmallSizesAndColour) {
    // The real dialog: faces filtered to scalable ones, sizes 4..40, and a colour chosen in it
    // comes back with the font.
    bool scalableOnly = false;
    int lo = 0, hi = 0;
    whenDialogShows<QDialog>([&](QDialog* d) {
        // The controls are found by object name, so these four names in the font dialog must stay
        // as they are.
        auto* face = d->findChild<QFontComboBox*>("face");
        auto* size = d->findChild<QSpinBox*>("size");
        auto* bold = d->findChild<QCheckBox*>("bold");
        auto* colour = d->findChild<QPushButton*>("colour");
        ASSERT_TRUE(face && size && bold && colour);
        scalableOnly = face->fontFilters() == QFontComboBox::ScalableFonts;
        lo = size->minimum(), hi = size->maximum();
        // Selecting the old size first makes "12" replace the 9; otherwise the digits would join
        // it.
        size->selectAll();
        QTest::keyClicks(size, "12");
        QTest::keyClick(bold, Qt::Key_Space);
        // This must be set up before the click: the click opens the colour dialog and returns only
        // when that one is closed. Then the font dialog can be accepted.
        whenDialogShows<QColorDialog>([](QColorDialog* c) {
            c->setCurrentColor(QColor(0x11, 0x22, 0x33));
            c->accept();
        });
        QTest::mouseClick(colour, Qt::LeftButton);
        d->accept();
    });
    FontChoice f;
    f.face = "Liberation Sans";
    f.pointSize = 9;
    ASSERT_TRUE(fontRequester(f, 4, 40));
    EXPECT_TRUE(scalableOnly);
    EXPECT_EQ(lo, 4);
    EXPECT_EQ(hi, 40);
    EXPECT_EQ(f.pointSize, 12);
    EXPECT_TRUE(f.bold);
    EXPECT_EQ(f.colour, rgb(0x11, 0x22, 0x33));
}

TEST(GuiRequesters, HookAnswersEveryKind) {
    std::vector<RequesterCall> calls;
    RequesterAnswer next;
    // The hook answers in place of a dialog, so no timer is needed here. It reads `next` by
    // reference: changing `next` between calls changes the following answer.
    setRequesterAnswerHook([&](const RequesterCall& c) {
        calls.push_back(c);
        return next;
    });
    next.code = IdOk;
    next.text = "/tmp/Stellwerk/x.drm";
    EXPECT_EQ(openFileRequester("Open", "Stellwerk/", "Text|*.drm;*.DRM|All|*.*", 1), "/tmp/Stellwerk/x.drm");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, RequesterKind::OpenFile);
    EXPECT_EQ(calls[0].pattern, "Text|*.drm;*.DRM|All|*.*");
    EXPECT_EQ(calls[0].flags, 1);

    next.text = "/tmp/out";
    // The folder comes back with a slash at its end, though the answer had none.
    EXPECT_EQ(pathRequester("Folder", "/tmp"), "/tmp/out/");
    next.text = "Sequence 4";
    bool cancelled = true;
    EXPECT_EQ(inputRequester("Name", "Enter a name", "old", &cancelled), "Sequence 4");
    EXPECT_FALSE(cancelled);
    next.font.face = "Arial";
    next.font.pointSize = 72;
    FontChoice f;
    EXPECT_TRUE(fontRequester(f));
    EXPECT_EQ(f.face, "Arial");
    EXPECT_EQ(f.pointSize, 40) << "sizes are limited to 4..40";
    next.font.colour = rgb(9, 8, 7);
    EXPECT_TRUE(fontRequester(f));
    EXPECT_EQ(f.colour, rgb(9, 8, 7)) << "the colour chosen with the font comes back";
    next.colour = rgb(1, 2, 3);
    EXPECT_EQ(colourRequester(0), std::int64_t(rgb(1, 2, 3)));

    // A default answer counts as cancelled, and each requester reports that its own way: empty for
    // files and folders (no lone slash), the old text plus the flag for input, false for fonts, -1
    // for colours.
    next = RequesterAnswer{};  // cancelled
    EXPECT_EQ(saveFileRequester("Save", "", "All|*.*"), "");
    EXPECT_EQ(pathRequester("Folder", "/tmp"), "");
    EXPECT_EQ(inputRequester("Name", "Enter a name", "old", &cancelled), "old");
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(fontRequester(f));
    EXPECT_EQ(colourRequester(0), -1);
    next.code = IdYes;
    EXPECT_EQ(messageRequester("Loktausch", "Swap?", MbYesNo), IdYes);
    EXPECT_EQ(calls.back().title, "Loktausch");
    // The hook holds references to this test's locals, so it must be gone before they are.
    setRequesterAnswerHook(nullptr);
}

// A German size ("577 Bytes"), type or date in the file requester's list is shown whole.
TEST(GuiRequesters, FileRequesterColumnsShowSizesTypesAndDatesWhole) {
    namespace fs = std::filesystem;
    // A folder of its own: two copies of this test may run at once.
    std::string name = (fs::temp_directory_path() / "rxv_file_columns_XXXXXX").string();
    // mkdtemp writes the real name over the X's in place, so `name` holds the folder's path
    // afterwards.
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    const fs::path folder = name;
    fs::create_directories(folder / "Stellwerk");
    // The toolkit's dialog takes its columns from the user's settings of an earlier dialog: a
    // first dialog has none.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(folder.string()));
    std::ofstream(folder / "Lokliste.dat", std::ios::binary) << std::string(577, 'x');
    std::ofstream(folder / "Bahnhof.bws", std::ios::binary) << "[Gleisbild]\r\n";
    std::ofstream(folder / "Zug.pdf", std::ios::binary) << "%PDF-1.4\n";
    for (const char* language : {"de", "en"}) {
        SCOPED_TRACE(language);
        setToolkitLanguage(language);
        std::vector<std::string> cut;
        bool listed = false;
        whenDialogShows<QFileDialog>([&](QFileDialog* d) {
            auto* details = d->findChild<QTreeView*>(QStringLiteral("treeView"));
            if (details) {
                // The four rows are the subfolder and the three files below; the dialog's model
                // fills in the background, so they must be waited for.
                listed =
                    QTest::qWaitFor([&] { return details->model()->rowCount(details->rootIndex()) >= 4; });
                QTest::qWait(50);  // the columns follow the rows' texts
                cut = wincheck::columnsCut(details);
            }
            // Outside the `if`, so that the requester returns even when no details view is found;
            // `listed` then stays false and fails the test.
            d->reject();
        });
        EXPECT_EQ(openFileRequester("Öffnen", folder.string() + "/", "Alle|*.*", 0), "");
        EXPECT_TRUE(listed);
        std::string all;
        for (const std::string& c : cut) all += "\n  " + c;
        EXPECT_TRUE(cut.empty()) << all;
    }
    setToolkitLanguage("");
    fs::remove_all(folder);
}

TEST(GuiRequesters, PatternsBecomeCaseInsensitiveFilters) {
    // Each pattern gets a lower and an upper case form without repeats, and "*.*" turns into "*",
    // which also takes names without a dot.
    EXPECT_EQ(requesterFilters("Text|*.drm;*.DRM|All|*.*"),
              (std::vector<std::string>{"Text (*.drm *.DRM)", "All (*)"}));
    EXPECT_EQ(requesterFilters("  Gleisbild|*.bws|  text|*.*"),
              (std::vector<std::string>{"Gleisbild (*.bws *.BWS)", "text (*)"}));
    // A mixed-case name stays first as written, followed by its lower and upper case forms: three
    // in all.
    EXPECT_EQ(requesterFilters("V2 Lokdatenbank|RX_LokDB.dat"),
              (std::vector<std::string>{"V2 Lokdatenbank (RX_LokDB.dat rx_lokdb.dat RX_LOKDB.DAT)"}));
    EXPECT_TRUE(requesterFilters("").empty());
    EXPECT_TRUE(requesterFilters("no pattern").empty());

    // The index counts pairs from 0: 0 is Text, 1 is All, and 2 or -1 match nothing. The whole
    // name must fit, so "plan.drm.bak" fails, while "Plan.Drm" passes in any case.
    const std::string p = "Text|*.drm|All|*.*";
    struct Case {
        int index;
        const char* name;
        bool match;
    } cases[] = {{0, "plan.drm", true},  {0, "PLAN.DRM", true},      {0, "Plan.Drm", true},
                 {0, "plan.txt", false}, {0, "plan.drm.bak", false}, {1, "README", true},
                 {2, "plan.drm", false}, {-1, "plan.drm", false}};
    for (auto c : cases)
        EXPECT_EQ(requesterPatternMatches(p, c.index, c.name), c.match) << c.index << " " << c.name;
}

}  // namespace

RXV_GUI_TEST_MAIN
