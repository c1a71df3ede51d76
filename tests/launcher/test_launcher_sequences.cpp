// Random sequences of what a user does with the launcher, each step through its windows with real
// input, against a model: the language chosen in the menu, the settings window opened and closed
// every way (confirm, cancel, Esc, close box, its button again) with a colour changed in it or not,
// the status bar's popup with the interface tool, backups into two folders (with the layout, the
// locomotive database or without) and restores from them with and without the preference files and
// the database, another program changing a timetable or the database, the start keys and buttons
// (a program file missing now and then), the web pages' menu items, and quitting and starting
// again. After every step the launcher runs in
// the language the model says (it changes only when a restore brings the launcher's own file back),
// shows the settings window exactly when it is open, holds the colours of the shared file but for
// one the open window changed, uses the backup folder last chosen, and its own file holds what the
// model says; a start key starts its program whenever no settings window exists, and the restore
// copies from the folder its tree shows, offering the database where that folder has its folder.
// At the end the launcher's file holds the language and the backup folder. A test after the
// sequences checks that they opened every window of the launcher's window table.
#include <QImage>
#include <QPoint>
#include <array>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>

#include "common/settings_window.h"
#include "common/views.h"
#include "layout/draw_settings.h"
#include "platform/gui_test_access.h"
#include "platform/serial.h"
#include "tests/launcher/launcher_test_install.h"
#include "tests/launcher/launcher_windows.h"
#include "tests/support/device_peer.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/sequences.h"
#include "tests/support/view_coverage.h"
#include "tests/support/window_check.h"

using launchertest::LauncherTest;
using launchertest::readFile;
using launchertest::writeFile;

namespace {

constexpr const char* kOwnFile = "RX_PREF_Menue_Client_V3.pref";
constexpr const char* kDeskFile = "RX_PREF_Zozuririd_Client_V3.pref";
constexpr const char* kTimetable = "Fahrplan/Sequenz.fp3";
constexpr const char* kDatabase = "LokDB_V4.dat";

// ---- the model ---------------------------------------------------------------------------------

// A backup folder: what the backups into it wrote.
struct Folder {
    std::string timetable;  // empty: none backed up
    std::string database;   // the locomotive database backed up, empty: none
    bool prefs = false;     // preference files backed up
    int ownLanguage = 0;    // the language of the launcher's file backed up, 0: none
    bool ownColour = true;  // the shared file backed up held the user's own free-block colour
};

// The free-block colour the installed shared file holds, the user's own; its default button in
// the settings window gives the standard one.
constexpr int32_t kOwnColour = 0x102030;
constexpr int32_t kStandardColour = 0;

struct Model {
    int lang = 1;      // the language the launcher runs in
    int fileLang = 0;  // the language the launcher's own file holds, 0: no file
    int folder = -1;   // the backup folder in use, -1: none
    bool settingsOpen = false;
    bool ownColour = true;        // the shared file holds the user's own free-block colour
    bool windowStandard = false;  // the open settings window's default button gave the standard
    // The line widths typed into the open settings window (145, 146), 0: none typed.
    std::array<int, 2> typedWidths{};
    std::string timetable;  // the installed timetable
    std::string database;   // the installed locomotive database
    int edits = 0;
    std::array<Folder, 2> folders;
};

// ---- the windows of the launcher's window table the sequences opened -------------------------

std::set<std::string>& windowsOpened() {
    static std::set<std::string> names;
    return names;
}
int casesRun = 0;

// The table's message boxes, told by the text they say.
const std::vector<std::pair<std::string, int>> kBoxTexts = {{"web page without address", 309},
                                                            {"program file missing", 320}};

// Notes each numbered window of the table as it shows.
class WindowsShown : public QObject {
  public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show) return false;
        static const std::vector<wincheck::WindowOpening> table = launcherwindows::rows();
        for (const wincheck::WindowOpening& row : table)
            if (row.window >= 0 && o == plat::windowWidget(row.window)) windowsOpened().insert(row.name);
        return false;
    }
};

class Sut : public LauncherTest {
  public:
    using LauncherTest::backupLogCount;
    using LauncherTest::chooseFromThePopup;
    using LauncherTest::handleQueued;
    using LauncherTest::inBackupWindow;
    using LauncherTest::loopUntilEnded;
    using LauncherTest::messagesContaining;
    using LauncherTest::runBackupWindow;
    using LauncherTest::settleToolkit;
    using LauncherTest::startedPrograms;
    using LauncherTest::Step;

    void SetUp() override {
        LauncherTest::SetUp();
        for (const char* p : {"Ostravel.obx", "Cadelvin.obx", "Elvorant.obx", "Brendamor.obx", "Durmalet.obx",
                              "Gantrivo.obx"})
            launchertest::writeRecordingProgram(p);
        writeFile("Holvenstad.exe", "#!/bin/sh\nexit 0\n", true);
        std::string tmpl = "/tmp/rxv_sequence_backups_XXXXXX";
        root_ = std::string(mkdtemp(tmpl.data())) + "/";
        // Each folder has its timetable folder already: the restore tab's tree reaches the
        // backup folder from it with the keys.
        for (int f = 0; f < 2; ++f) std::filesystem::create_directories(folder(f) + "Fahrplan");
        const char* home = std::getenv("HOME");
        home_ = home ? home : "";
        setenv("HOME", root_.c_str(), 1);
        qApp->installEventFilter(&shown_);
        ++casesRun;
    }
    // A failing step ends the sequence by an exception, which skips TearDown: the watcher thread
    // and the folders go all the same.
    ~Sut() override {
        if (!tornDown_) TearDown();
    }
    void TearDown() override {
        tornDown_ = true;
        qApp->removeEventFilter(&shown_);
        setenv("HOME", home_.c_str(), 1);
        LauncherTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    std::string folder(int f) const { return f < 0 ? std::string() : root_ + (f == 0 ? "A/" : "B/"); }

    // The fixture's input helpers, failing the step with what was missing (a test framework's
    // assertion would end the step without saying it to the sequence's report).
    void clickButton(int gadget) {
        QWidget* w = plat::gadgetWidget(gadget);
        if (!w) RC_FAIL("no gadget " + std::to_string(gadget) + " to click");
        QTest::mouseClick(w, Qt::LeftButton);
        handleQueued();
    }
    void releaseKey(Qt::Key k) {
        QWidget* w = plat::windowWidget(kHauptFenster);
        if (!w) RC_FAIL("no main window to release a key in");
        QTest::keyRelease(w, k);
        handleQueued();
    }
    void chooseMenu(int item) {
        QAction* a = plat::menuItemAction(kHauptMenue, item);
        if (!a) RC_FAIL("no menu item " + std::to_string(item));
        a->trigger();
        handleQueued();
    }

    bool begin() {
        if (!start()) return false;
        handleQueued();
        return true;
    }

    // After an end: the windows are gone as they are when the process ends, and the launcher
    // starts again.
    bool restart() {
        stopWatcherThread();
        for (int w : {kSicherungFenster, kEinstellungenFenster, kPanelFenster, kPanelRahmen, kHauptFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        settleToolkit();
        plat::flushEvents();  // what the windows of the ended process had queued ends with it
        plat::releaseSingleInstance();
        std::filesystem::remove("started.log");
        return begin();
    }

    bool ended() const { return launcherEnded.load(); }

    // The end's question about settings not taken over, asked since `before` of them.
    int settingsQuestions() const { return messagesContaining(SetupTextTabelle[232]); }
    void noteSettingsQuestion(int before, bool settingsOpen) const {
        if (settingsQuestions() == before) return;
        RC_ASSERT(settingsOpen);
        windowsOpened().insert("end question about settings not taken over");
    }

    // The boxes of the window table said so far.
    void noteBoxesShown() const {
        for (const auto& [name, text] : kBoxTexts)
            if (messagesContaining(languageFileText(text)) > 0) windowsOpened().insert(name);
    }

    // Where the open settings window stands: where it opened, or where the user moved it.
    std::optional<QPoint> settingsPlace;

  private:
    std::string root_, home_;
    bool tornDown_ = false;
    WindowsShown shown_;
};

// The language the launcher's own file holds, 0 when there is none.
int fileLanguage() {
    if (!std::filesystem::exists(kOwnFile)) return 0;
    const std::string text = readFile(kOwnFile);
    const size_t at = text.find("Sprache = ");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 10);
}

// The backup folder the launcher's own file holds.
std::string fileFolder() {
    const std::string text = readFile(kOwnFile);
    const size_t at = text.find("Pfad = ");
    if (at == std::string::npos) return "?";
    const size_t end = text.find_first_of("\r\n", at);
    return text.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
}

// Every list and combo of an open window is filled by a view or declared to show no table, and
// every title is written by a view.
void checkEveryShownTableIsAView() {
    const std::vector<std::string> lines =
        viewcheck::unviewed([](const std::string& t) { return t.empty(); });
    if (!lines.empty()) RC_FAIL("not followed by a view: " + lines.front());
}

// How thick the non-background line crossing column `x` of `image` is.
int thicknessAt(int image, int x, plat::Colour background) {
    const QImage img = plat::imageCopy(image);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        n += (img.pixel(x, y) & 0xFFFFFFu) != (plat::toQRgb(background) & 0xFFFFFFu);
    return n;
}

// The line widths' preview shows the widths the fields hold: a block line as thick as a line of
// the width in 145, crossing column 10 alone.
void checkLineWidthPreview() {
    constexpr int kPreview = 113, kReference = 9113;
    const plat::Colour background = static_cast<plat::Colour>(FarbTabelle[ColBackground]);
    RC_ASSERT(plat::createImage(kReference, 100, 50, background));
    {
        plat::DrawPass pass(kReference);
        RC_ASSERT(static_cast<bool>(pass));
        plat::line(0, 30, 100, 30, background ^ 0xFFFFFFu, static_cast<int8_t>(plat::gadgetState(145)));
    }
    const int want = thicknessAt(kReference, 10, background), shown = thicknessAt(kPreview, 10, background);
    if (shown != want)
        RC_FAIL("the preview's block line is " + std::to_string(shown) + " thick, the width " +
                plat::gadgetText(145) + " draws " + std::to_string(want));
}

// What holds after every step.
void checkLauncher(const Model& m, Sut& s) {
    RC_ASSERT(!s.ended());
    RC_ASSERT(int(Sprache) == m.lang);
    RC_ASSERT(plat::gadgetText(2) == (m.lang == 1 ? "&Stellwerk  (S)" : "Control desk  (&S)"));
    RC_ASSERT(plat::menuItemState(kHauptMenue, m.lang));
    // The popup and the status line speak that language too.
    for (int i = 0; i < 6; ++i)
        RC_ASSERT(plat::menuItemText(kPopupMenue, 402 + i) == languageFileText(145 + i));
    const std::string status = plat::statusBarText(kStatusLeiste, 2);
    RC_ASSERT(status == "   " + languageFileText(345) ||
              status == "   " + languageFileText(115) + std::string(20, ' ') + languageFileText(137));
    RC_ASSERT(plat::windowExists(kEinstellungenFenster) == m.settingsOpen);
    RC_ASSERT((FensterTabelle[kEinstellungenFenster] != 0) == m.settingsOpen);
    RC_ASSERT(settingsWindowOpen.load() == m.settingsOpen);
    if (m.settingsOpen) {
        // The window stays where it opened or was moved to, also when a language switch rebuilt
        // it, and shows the widths typed, with a preview drawn from them.
        const QPoint at(plat::windowX(kEinstellungenFenster), plat::windowY(kEinstellungenFenster));
        if (!s.settingsPlace) s.settingsPlace = at;
        if (at != *s.settingsPlace)
            RC_FAIL("the settings window stands at " + std::to_string(at.x()) + "," + std::to_string(at.y()) +
                    ", not at " + std::to_string(s.settingsPlace->x()) + "," +
                    std::to_string(s.settingsPlace->y()));
        for (int i = 0; i < 2; ++i)
            if (m.typedWidths[size_t(i)] != 0)
                RC_ASSERT(plat::gadgetText(145 + i) == std::to_string(m.typedWidths[size_t(i)]));
        checkLineWidthPreview();
    } else {
        s.settingsPlace.reset();
    }
    RC_ASSERT(!plat::windowExists(kSicherungFenster));
    RC_ASSERT(SicherungPfad == s.folder(m.folder));
    RC_ASSERT(readFile(kTimetable) == m.timetable);
    RC_ASSERT(readFile(kDatabase) == m.database);
    RC_ASSERT(fileLanguage() == m.fileLang);
    // The colours are the shared file's but while the settings window holds one not confirmed.
    RC_ASSERT(FarbTabelle[ColBlockFree] ==
              (m.ownColour && !(m.settingsOpen && m.windowStandard) ? kOwnColour : kStandardColour));
    // Every open view shows what showing it anew would.
    const std::vector<std::string> stale = views::differences();
    if (!stale.empty()) RC_FAIL("a view differs from a fresh fill: " + stale.front());
    checkEveryShownTableIsAView();
}

using Cmd = rc::state::Command<Model, Sut>;

struct Action : Cmd {
    void run(const Model& m, Sut& s) const final {
        Model next = m;
        apply(next);
        // A failure is said where it happens: shrinking plays the sequence again, and where the
        // second play passes, the report would not say what failed.
        try {
            act(m, next, s);
            s.noteBoxesShown();
            checkLauncher(next, s);
        } catch (const rc::detail::CaseResult& failed) {
            std::ostringstream step;
            show(step);
            std::cerr << "step \"" << step.str() << "\" failed: " << failed.description << std::endl;
            throw;
        }
    }
    // `after` is the model once the step is done.
    virtual void act(const Model& before, const Model& after, Sut& s) const = 0;
};

// The launcher has ended (a program started, or quit): its file holds the language and the backup
// folder; it is started again, in that language.
// The end with the settings window open asks about what it holds changed, answered Yes: its
// values are taken over as by its OK.
void endedAndStartedAgain(Model& m) {
    if (m.settingsOpen && m.windowStandard) m.ownColour = false;
    m.fileLang = m.lang;
    m.settingsOpen = false;
    m.windowStandard = false;
    m.typedWidths = {};
}
void checkEnd(const Model& after, Sut& s) {
    s.loopUntilEnded();
    RC_ASSERT(s.ended());
    RC_ASSERT(fileLanguage() == after.lang);
    RC_ASSERT(fileFolder() == s.folder(after.folder));
}

// ---- steps -------------------------------------------------------------------------------------

// A language from the menu; the two not installed are offered disabled and do nothing.
struct ChooseLanguage : Action {
    int item = *rc::gen::weightedOneOf<int>({{4, rc::gen::inRange(1, 3)}, {1, rc::gen::inRange(3, 5)}});
    void apply(Model& m) const override {
        if (item <= 2) m.lang = item;
    }
    void act(const Model&, const Model&, Sut& s) const override { s.chooseMenu(item); }
    void show(std::ostream& os) const override { os << "language " << item; }
};

// Button 11 toggles the settings window; key T opens it and is ignored while it is open.
// Opened, the window's default button of the free-block colour is clicked now and then.
struct SettingsButtonOrKey : Action {
    bool key = *rc::gen::arbitrary<bool>();
    bool colour = *rc::gen::arbitrary<bool>();
    void apply(Model& m) const override {
        if (!key || !m.settingsOpen) {
            m.settingsOpen = !m.settingsOpen;
            m.windowStandard = m.settingsOpen && colour;
            m.typedWidths = {};
        }
    }
    void act(const Model&, const Model& after, Sut& s) const override {
        if (key)
            s.releaseKey(Qt::Key_T);
        else
            s.clickButton(11);
        if (after.windowStandard) s.clickButton(128);
    }
    void show(std::ostream& os) const override {
        os << (key ? "key T" : "button 11") << (colour ? ", then the colour's default if opened" : "");
    }
};

enum class SettingsEnd { Confirm, Cancel, Esc, CloseBox };

struct CloseSettings : Action {
    SettingsEnd end =
        *rc::gen::element(SettingsEnd::Confirm, SettingsEnd::Cancel, SettingsEnd::Esc, SettingsEnd::CloseBox);
    void checkPreconditions(const Model& m) const override { RC_PRE(m.settingsOpen); }
    void apply(Model& m) const override {
        if (end == SettingsEnd::Confirm && m.windowStandard) m.ownColour = false;
        m.settingsOpen = false;
        m.windowStandard = false;
        m.typedWidths = {};
    }
    void act(const Model&, const Model& after, Sut& s) const override {
        switch (end) {
            case SettingsEnd::Confirm:
                s.clickButton(kEinstellungenOk);
                // The control desk's workspace takes the language the launcher runs in.
                RC_ASSERT(readFile(kDeskFile).find("Sprache = " + std::to_string(after.lang)) !=
                          std::string::npos);
                break;
            case SettingsEnd::Cancel:
                s.clickButton(kEinstellungenAbbruch);
                break;
            case SettingsEnd::Esc:
                wincheck::pressKey(kEinstellungenFenster, Qt::Key_Escape);
                s.handleQueued();
                break;
            case SettingsEnd::CloseBox:
                wincheck::closeBox(kEinstellungenFenster);
                s.handleQueued();
                break;
        }
    }
    void show(std::ostream& os) const override {
        const char* names[] = {"confirm", "cancel", "Esc", "close box"};
        os << "settings " << names[int(end)];
    }
};

// The default button of the free-block colour in the settings window: the colour changes at once.
struct DefaultColour : Action {
    void checkPreconditions(const Model& m) const override { RC_PRE(m.settingsOpen); }
    void apply(Model& m) const override { m.windowStandard = true; }
    void act(const Model&, const Model&, Sut& s) const override { s.clickButton(128); }
    void show(std::ostream& os) const override { os << "settings: free-block colour's default"; }
};

// A line width typed into the open settings window, as the user types it (a width of 16 or more
// shows 15).
struct TypeLineWidth : Action {
    int field = *rc::gen::inRange(0, 2);
    int width = *rc::gen::weightedOneOf<int>({{5, rc::gen::inRange(1, 16)}, {1, rc::gen::inRange(16, 30)}});
    void checkPreconditions(const Model& m) const override { RC_PRE(m.settingsOpen); }
    void apply(Model& m) const override { m.typedWidths[size_t(field)] = std::min(width, 15); }
    void act(const Model&, const Model&, Sut& s) const override {
        QWidget* spin = plat::gadgetWidget(145 + field);
        if (!spin) RC_FAIL("no line width field " + std::to_string(145 + field));
        QLineEdit* edit = spin->findChild<QLineEdit*>();
        if (!edit) RC_FAIL("the line width field has no line to type in");
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::number(width));
        s.handleQueued();
    }
    void show(std::ostream& os) const override {
        os << "settings: width " << width << " typed into " << 145 + field;
    }
};

// The user drags the open settings window elsewhere.
struct MoveSettings : Action {
    int x = *rc::gen::inRange(0, 400);
    int y = *rc::gen::inRange(0, 300);
    void checkPreconditions(const Model& m) const override { RC_PRE(m.settingsOpen); }
    void apply(Model&) const override {}
    void act(const Model&, const Model&, Sut& s) const override {
        QWidget* w = plat::windowWidget(kEinstellungenFenster);
        if (!w) RC_FAIL("no settings window to move");
        w->move(x, y);
        s.handleQueued();
        s.settingsPlace = QPoint(plat::windowX(kEinstellungenFenster), plat::windowY(kEinstellungenFenster));
    }
    void show(std::ostream& os) const override { os << "settings window moved to " << x << "," << y; }
};

// An item of the status bar's popup: 407 runs the interface tool, which builds the main window
// anew (the settings window goes with the old one); the others do nothing. Often the user has
// opened the settings window just before (button 11), so that the tool meets it open.
struct Popup : Action {
    int item = *rc::gen::weightedOneOf<int>({{3, rc::gen::just(407)}, {1, rc::gen::inRange(402, 407)}});
    bool settingsFirst = *rc::gen::arbitrary<bool>();
    void apply(Model& m) const override {
        if (settingsFirst && !m.settingsOpen) {
            m.settingsOpen = true;
            m.windowStandard = false;
        }
        if (item == 407) {
            m.settingsOpen = false;
            m.windowStandard = false;
        }
        if (!m.settingsOpen) m.typedWidths = {};
    }
    void act(const Model& before, const Model&, Sut& s) const override {
        if (settingsFirst && !before.settingsOpen) s.clickButton(11);
        RC_ASSERT(s.chooseFromThePopup(item));
    }
    void show(std::ostream& os) const override {
        os << (settingsFirst ? "settings window opened, then " : "") << "popup " << item;
    }
};

// Another program of the suite writes the timetable or the locomotive database.
struct EditFile : Action {
    bool database = *rc::gen::arbitrary<bool>();
    void apply(Model& m) const override {
        (database ? m.database : m.timetable) =
            (database ? "database, edit " : "timetable, edit ") + std::to_string(++m.edits);
    }
    void act(const Model&, const Model& after, Sut&) const override {
        if (database)
            writeFile(kDatabase, after.database);
        else
            writeFile(kTimetable, after.timetable);
    }
    void show(std::ostream& os) const override { os << (database ? "database" : "timetable") << " edited"; }
};

// The web pages' menu items; without an address a box says so.
struct WebPage : Action {
    int item = *rc::gen::inRange(5, 7);
    void apply(Model&) const override {}
    void act(const Model&, const Model&, Sut& s) const override {
        const int before = s.messagesContaining(languageFileText(309));
        s.chooseMenu(item);
        RC_ASSERT(s.messagesContaining(languageFileText(309)) == before + 1);
    }
    void show(std::ostream& os) const override { os << "menu item " << item; }
};

// The backup window's log holds one of these texts (a section's last line).
bool anyLogged(std::initializer_list<int> texts) {
    for (int t : texts)
        if (Sut::backupLogCount(languageFileText(t)) > 0) return true;
    return false;
}

// How the backup window is opened (key D only while no settings window is open; it is ignored
// then) and closed.
enum class BackupEnd { Button, Esc, CloseBox };
struct BackupWindowStep : Action {
    bool byKey = *rc::gen::arbitrary<bool>();
    BackupEnd end = *rc::gen::element(BackupEnd::Button, BackupEnd::Esc, BackupEnd::CloseBox);
    int target = *rc::gen::inRange(0, 2);
    bool prefs = *rc::gen::arbitrary<bool>();

    bool opensByKey(const Model& m) const { return byKey && !m.settingsOpen; }
    std::function<void()> opener(const Model& m, Sut& s) const {
        if (opensByKey(m)) return [&s] { s.releaseKey(Qt::Key_D); };
        return [&s] { s.clickButton(8); };
    }
    Sut::Step closer() const {
        const BackupEnd e = end;
        return Sut::Step([e] {
            if (e == BackupEnd::Button)
                QTest::mouseClick(plat::gadgetWidget(75), Qt::LeftButton);
            else if (e == BackupEnd::Esc)
                wincheck::pressKey(kSicherungFenster, Qt::Key_Escape);
            else
                wincheck::closeBox(kSicherungFenster);
        });
    }
    void showOpenClose(std::ostream& os) const {
        const char* ends[] = {"button", "Esc", "close box"};
        os << (byKey ? "key D" : "button 8") << ", folder " << (target == 0 ? "A" : "B")
           << (prefs ? " with" : " without") << " preference files, closed by " << ends[int(end)];
    }
};

// The timetables (and the preference files when chosen) backed up into folder A or B.
// The restore tab offers the locomotive database exactly where the folder it shows has the
// database's folder (a backup into that folder makes it).
void checkRestoreDatabaseBox(std::vector<std::string>& problems) {
    const std::string shown = plat::gadgetText(68);
    std::error_code ec;
    const bool there = !shown.empty() && std::filesystem::is_directory(shown + "LokDB", ec);
    if (plat::gadgetEnabled(72) != there)
        problems.push_back(std::string("the restore tab's database box is ") +
                           (there ? "disabled" : "enabled") + " for the folder " + shown);
}

// Folder `from` chosen in the restore tab's tree with the keys.
std::vector<Sut::Step> chooseRestoreFolder(const std::string& from) {
    return {Sut::Step([from] {
                plat::setGadgetState(49, 1);
                plat::setFolderTreePath(68, from + "Fahrplan");
            }),
            // Once the tree shows the timetable folder (it reads folders as it goes).
            Sut::Step([from] { return plat::gadgetText(68) == from + "Fahrplan/"; },
                      [] {
                          QWidget* tree = plat::gadgetWidget(68);
                          tree->window()->activateWindow();
                          tree->setFocus();
                          QTest::keyClick(tree, Qt::Key_Left);  // up to the backup folder
                      })};
}

// Now and then the user has first chosen the same folder in the restore tab (with the keys):
// its lists then show what the backup has just written there.
struct Backup : BackupWindowStep {
    bool restoreTabFirst = *rc::gen::arbitrary<bool>();
    bool layouts = *rc::gen::arbitrary<bool>();   // the installed layout backed up as well
    bool database = *rc::gen::arbitrary<bool>();  // and the locomotive database
    void apply(Model& m) const override {
        Folder& f = m.folders[size_t(target)];
        f.timetable = m.timetable;
        if (database) f.database = m.database;
        if (prefs) {
            f.prefs = true;
            f.ownColour = m.ownColour;
            if (m.fileLang != 0) f.ownLanguage = m.fileLang;
        }
        m.folder = target;
    }
    void act(const Model& before, const Model&, Sut& s) const override {
        const std::string to = s.folder(target);
        const bool wantPrefs = prefs, wantLayouts = layouts, wantDatabase = database;
        auto seen = std::make_shared<std::string>();
        auto stale = std::make_shared<std::vector<std::string>>();
        auto restoreListed = std::make_shared<bool>(false);
        std::vector<Sut::Step> steps;
        if (restoreTabFirst) {
            steps = chooseRestoreFolder(to);
            steps.push_back(
                Sut::Step([to] { return plat::gadgetText(68) == to; }, [] { plat::setGadgetState(49, 0); }));
        }
        steps.push_back(Sut::Step([to, wantPrefs, wantLayouts, wantDatabase] {
            QTest::mouseClick(plat::gadgetWidget(wantLayouts ? 55 : 56),
                              Qt::LeftButton);                          // every layout or none
            QTest::mouseClick(plat::gadgetWidget(59), Qt::LeftButton);  // every timetable
            plat::setGadgetState(63, wantDatabase ? 1 : 0);
            plat::setGadgetState(64, wantPrefs ? 1 : 0);
            plat::setFolderTreePath(57, to);
        }));
        steps.push_back(Sut::Step([seen] {
            *seen = plat::gadgetText(57);
            Sut::runBackupWindow();
        }));
        // Done once the preference files' section ended; the window's views then show what
        // showing them anew would, the restore lists what the backup wrote and offers the
        // database where the folder it shows has the database's folder now.
        steps.push_back(Sut::Step(
            [] {
                return anyLogged({232, 342, 343, 299});
            },
            [stale, restoreListed] {
                *stale = views::differences();
                for (const std::string& line :
                     viewcheck::unviewed([](const std::string& t) { return t.empty(); }))
                    stale->push_back("not followed by a view: " + line);
                checkRestoreDatabaseBox(*stale);
                for (int i = 0; i < plat::countGadgetItems(69); ++i)
                    if (plat::gadgetItemText(69, i) == "Sequenz.fp3") *restoreListed = true;
            }));
        steps.push_back(closer());
        const bool closed = s.inBackupWindow(steps, opener(before, s), true);
        RC_ASSERT(closed);
        RC_ASSERT(*seen == to);
        RC_ASSERT(readFile(to + kTimetable) == before.timetable);
        if (database) RC_ASSERT(readFile(to + "LokDB/" + kDatabase) == before.database);
        if (!stale->empty())
            RC_FAIL("in the backup window a view differs from a fresh fill: " + stale->front());
        RC_ASSERT(*restoreListed);
    }
    void show(std::ostream& os) const override {
        os << "backup " << (layouts ? "with the layout " : "") << (database ? "with the database " : "")
           << (restoreTabFirst ? "(the restore tab at the same folder first) " : "") << "by ";
        showOpenClose(os);
    }
};

// Folder A or B chosen in the restore tab's tree with the keys; its timetables (and the
// preference files and the locomotive database when chosen) restored. The database's box can be
// ticked only where the folder has the database's folder: a backup into it made one, which holds
// the database when that backup took it.
struct Restore : BackupWindowStep {
    bool database = *rc::gen::arbitrary<bool>();
    void apply(Model& m) const override {
        const Folder& f = m.folders[size_t(target)];
        m.folder = target;
        if (!f.timetable.empty()) m.timetable = f.timetable;
        if (database && !f.database.empty()) m.database = f.database;
        if (prefs && f.prefs) {
            // Restored preference files are read as at a start: the settings window goes, the
            // language comes from the launcher's own file only when that file came back.
            m.settingsOpen = false;
            m.windowStandard = false;
            m.typedWidths = {};
            m.ownColour = f.ownColour;
            if (f.ownLanguage != 0) m.lang = m.fileLang = f.ownLanguage;
        }
    }
    void act(const Model& before, const Model&, Sut& s) const override {
        const std::string from = s.folder(target);
        const bool wantPrefs = prefs, wantDatabase = database;
        const bool backedUp = !before.folders[size_t(target)].timetable.empty();
        const int refusals = s.messagesContaining(languageFileText(245));
        auto shown = std::make_shared<std::string>();
        auto problems = std::make_shared<std::vector<std::string>>();
        std::vector<Sut::Step> steps = chooseRestoreFolder(from);
        const std::vector<Sut::Step> rest = {
            Sut::Step([shown, wantPrefs, wantDatabase] {
                *shown = plat::gadgetText(68);
                QTest::mouseClick(plat::gadgetWidget(70), Qt::LeftButton);  // every timetable
                plat::setGadgetState(73, wantPrefs ? 1 : 0);
                if (wantDatabase)
                    QTest::mouseClick(plat::gadgetWidget(72), Qt::LeftButton, {},
                                      QPoint(5, plat::gadgetHeight(72) / 2));
                Sut::runBackupWindow();
            }),
            // Done once the last section chosen ended, or a box said nothing was chosen.
            Sut::Step(
                [wantPrefs, wantDatabase, backedUp, refusals, &s] {
                    if (wantPrefs) return anyLogged({295, 344, 343});
                    if (wantDatabase && backedUp) return anyLogged({244, 246});
                    if (backedUp) return anyLogged({255, 269});
                    return s.messagesContaining(languageFileText(245)) > refusals;
                },
                [problems] {
                    for (const std::string& line :
                         viewcheck::unviewed([](const std::string& t) { return t.empty(); }))
                        problems->push_back("not followed by a view: " + line);
                    checkRestoreDatabaseBox(*problems);
                }),
            closer()};
        steps.insert(steps.end(), rest.begin(), rest.end());
        const bool closed = s.inBackupWindow(steps, opener(before, s), true);
        RC_ASSERT(closed);
        RC_ASSERT(*shown == from);
        if (!problems->empty()) RC_FAIL("in the backup window, " + problems->front());
    }
    void show(std::ostream& os) const override {
        os << "restore " << (database ? "with the database " : "") << "by ";
        showOpenClose(os);
    }
};

// A start key: without a settings window it starts its program and the launcher ends (and is
// started again); with one it does nothing.
struct StartKey : Action {
    int entry = *rc::gen::inRange(1, 7);
    void apply(Model& m) const override {
        if (!m.settingsOpen) endedAndStartedAgain(m);
    }
    void act(const Model& before, const Model& after, Sut& s) const override {
        static const Qt::Key keys[7] = {Qt::Key_unknown, Qt::Key_S, Qt::Key_F, Qt::Key_E,
                                        Qt::Key_G,       Qt::Key_L, Qt::Key_M};
        s.releaseKey(keys[entry]);
        if (before.settingsOpen) {
            RC_ASSERT(!s.ended());
            RC_ASSERT(!std::filesystem::exists("started.log"));
            return;
        }
        checkEnd(after, s);
        const std::vector<std::string> started = s.startedPrograms();
        RC_ASSERT(started.size() == 1u);
        RC_ASSERT(started[0].rfind(ProgrammTabelle[entry] + "|", 0) == 0u);
        RC_ASSERT(s.restart());
    }
    void show(std::ostream& os) const override {
        os << "start key "
           << "SFEGLM"[entry - 1];
    }
};

// A start button (the settings window open or not): it starts its program and the launcher ends
// (and is started again); with the program's file missing a box names the file and the launcher
// stays.
struct StartButton : Action {
    int entry = *rc::gen::inRange(1, 6);
    bool missing = *rc::gen::weightedOneOf<bool>({{2, rc::gen::just(false)}, {1, rc::gen::just(true)}});
    void apply(Model& m) const override {
        if (!missing) endedAndStartedAgain(m);
    }
    void act(const Model& before, const Model& after, Sut& s) const override {
        const std::string file = ProgrammTabelle[entry];
        const std::string away = file + ".away";
        if (missing) std::filesystem::rename(file, away);
        const int said = s.messagesContaining(file);
        const int asked = s.settingsQuestions();
        s.clickButton(entry + 1);
        s.noteSettingsQuestion(asked, before.settingsOpen);
        if (missing) {
            std::filesystem::rename(away, file);
            RC_ASSERT(!s.ended());
            RC_ASSERT(s.messagesContaining(file) == said + 1);
            RC_ASSERT(!std::filesystem::exists("started.log"));
            return;
        }
        checkEnd(after, s);
        const std::vector<std::string> started = s.startedPrograms();
        RC_ASSERT(started.size() == 1u);
        RC_ASSERT(started[0].rfind(file + "|", 0) == 0u);
        RC_ASSERT(s.restart());
    }
    void show(std::ostream& os) const override {
        os << "start button " << entry + 1 << (missing ? ", its program file missing" : "");
    }
};

// Quit by key X (ignored while the settings window is open), button 12 or the main window's
// close box, and start again.
enum class QuitBy { KeyX, Button, CloseBox };
struct Quit : Action {
    QuitBy by = *rc::gen::element(QuitBy::KeyX, QuitBy::Button, QuitBy::CloseBox);
    bool quits(const Model& m) const { return by != QuitBy::KeyX || !m.settingsOpen; }
    void apply(Model& m) const override {
        if (quits(m)) endedAndStartedAgain(m);
    }
    void act(const Model& before, const Model& after, Sut& s) const override {
        const int asked = s.settingsQuestions();
        if (by == QuitBy::KeyX) {
            s.releaseKey(Qt::Key_X);
        } else if (by == QuitBy::Button) {
            s.clickButton(12);
        } else {
            wincheck::closeBox(kHauptFenster);
            s.handleQueued();
        }
        s.noteSettingsQuestion(asked, before.settingsOpen);
        if (!quits(before)) {
            RC_ASSERT(!s.ended());
            return;
        }
        checkEnd(after, s);
        RC_ASSERT(s.restart());
    }
    void show(std::ostream& os) const override {
        const char* names[] = {"key X", "button 12", "close box"};
        os << "quit by " << names[int(by)] << ", start again";
    }
};

}  // namespace

RC_GTEST_FIXTURE_PROP(Sut, LauncherSequences, ()) {
    Model m;
    // The launcher's own file: none yet, or one in either language.
    m.fileLang = *rc::gen::inRange(0, 3);
    if (m.fileLang != 0) writeFile(kOwnFile, "[Sprache]\r\nSprache = " + std::to_string(m.fileLang) + "\r\n");
    m.lang = m.fileLang == 0 ? 1 : m.fileLang;
    m.timetable = "timetable, as installed";
    writeFile(kTimetable, m.timetable);
    m.database = readFile(kDatabase);
    {
        const std::string shared = "RX_PREF_Alle_Client_V3.pref";
        std::string text = readFile(shared);
        const size_t at = text.find("BlockFrei = 0\r\n");
        RC_ASSERT(at != std::string::npos);
        writeFile(shared, text.replace(at, 13, "BlockFrei = " + std::to_string(kOwnColour)));
    }
    RC_ASSERT(begin());
    checkLauncher(m, *this);
    const auto steps =
        rc::state::gen::execOneOfWithArgs<ChooseLanguage, ChooseLanguage, SettingsButtonOrKey,
                                          SettingsButtonOrKey, CloseSettings, CloseSettings, DefaultColour,
                                          TypeLineWidth, MoveSettings, Popup, EditFile, Backup, Restore,
                                          Restore, StartKey, StartButton, WebPage, Quit>();
    // About 20 steps at most: each is a user's action through the windows, and a failure is shrunk
    // by playing its sequence again and again.
    const auto sequence = *rc::gen::scale(0.2, rc::state::gen::commands(m, steps));
    rc::state::runAll(sequence, m, *this);
    Model last = m;
    for (const auto& step : sequence) step->apply(last);
    // At the end the launcher's file holds the language and the backup folder in use (what the
    // settings window holds changed is asked about and taken over).
    const int asked = settingsQuestions();
    clickButton(12);
    noteSettingsQuestion(asked, last.settingsOpen);
    loopUntilEnded();
    RC_ASSERT(ended());
    RC_ASSERT(fileLanguage() == last.lang);
    RC_ASSERT(fileFolder() == folder(last.folder));
}

// Run after the sequences: between them they opened every window of the launcher's window table,
// so that each is checked by them (its views among them) and none is left to the window test alone.
TEST(LauncherSequenceCoverage, TheSequencesOpenEveryWindowOfTheWindowTable) {
    const char* params = std::getenv("RC_PARAMS");
    if (casesRun == 0 || (params && std::string(params).find("reproduce") != std::string::npos))
        GTEST_SKIP() << "no whole run of the sequences";
    if (::testing::UnitTest::GetInstance()->failed_test_count() > 0) GTEST_SKIP() << "the sequences failed";
    for (const wincheck::WindowOpening& row : launcherwindows::rows())
        EXPECT_EQ(windowsOpened().count(row.name), 1u) << row.name << ": no sequence opened it";
}

RXV_GUI_TEST_MAIN
