// The backup window: backing up into a folder and restoring from it, the marks that tell
// which files changed, the log, and the failures that keep their ticks.
#include <QDir>
#include <QFileSystemModel>
#include <QRect>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/file_marks.h"
#include "platform/files.h"
#include "platform/gui_test_access.h"
#include "tests/launcher/launcher_test_install.h"
#include "tests/support/gui_test_main.h"

using launchertest::LauncherTest;
using launchertest::readFile;
using launchertest::writeFile;

namespace {

class LauncherBackup : public LauncherTest {
  protected:
    void SetUp() override {
        LauncherTest::SetUp();
        writeFile("Stellwerk/OhneFs.bws", "layout without route file\r\n");
        writeFile("Fahrplan/Tag.fp3", "timetable\r\n");
        writeFile("LokDB_V4.dat", std::string(1024, 'L'));
        writeFile("RX_PREF_Menue_Client_V3.pref", "[Sprache]\r\nSprache = 1\r\n");
        std::string tmpl = "/tmp/rxv_backup_XXXXXX";
        backup_ = std::string(mkdtemp(tmpl.data())) + "/";
        ASSERT_TRUE(start());
    }
    void TearDown() override {
        plat::setBackupMarkName("user.rxvelon.backup");
        std::error_code ec;
        std::filesystem::remove_all(backup_, ec);
        LauncherTest::TearDown();
    }

    // The backup window opened by key D, `steps` run in it, closed by its close button.
    void inBackupWindow(std::vector<Step> steps) {
        EXPECT_TRUE(LauncherTest::inBackupWindow(std::move(steps)));
    }

    static int row(int list, const std::string& name) {
        for (int i = 0; i < plat::countGadgetItems(list); ++i)
            if (plat::gadgetItemText(list, i) == name) return i;
        return -1;
    }
    // The preference files restored from `SicherungPfad` in the backup window, which then closes.
    void restorePreferenceFiles() {
        inBackupWindow({
            [] {
                plat::setGadgetState(49, 1);
                plat::setGadgetState(73, 1);
                runBackupWindow();
            },
            Step([] { return backupLogCount(languageFileText(295)) > 0; }, [] {}),
        });
    }

    std::string backup_;
};

TEST_F(LauncherBackup, BackupCopiesTickedFilesAndTheirSiblingsThenTicksOnlyChangedOnes) {
    inBackupWindow({
        [&] {
            // Every file is new: all ticked; the preference box is ticked when the window opens.
            EXPECT_EQ(plat::gadgetItemState(54, row(54, "Bahnhof.bws")), 1);
            EXPECT_EQ(plat::gadgetItemState(54, row(54, "OhneFs.bws")), 1);
            EXPECT_EQ(plat::gadgetItemState(58, row(58, "Tag.fp3")), 1);
            EXPECT_EQ(plat::gadgetState(63), 1);
            EXPECT_EQ(plat::gadgetState(64), 1);
            plat::setFolderTreePath(57, backup_);
        },
        [&] {
            EXPECT_EQ(plat::gadgetText(57), backup_);
            runBackupWindow();
        },
        Step([] { return backupLogCount(languageFileText(232)) > 0; },
             [&] {
                 for (const char* f :
                      {"Stellwerk/Bahnhof.bws", "Stellwerk/Bahnhof.fs", "Stellwerk/Bahnhof.drm",
                       "Stellwerk/OhneFs.bws", "Fahrplan/Tag.fp3", "LokDB/LokDB_V4.dat",
                       "Setup/RX_PREF_Alle_Client_V3.pref", "Setup/RX_PREF_Menue_Client_V3.pref"})
                     EXPECT_TRUE(std::filesystem::is_regular_file(backup_ + f)) << f;
                 EXPECT_EQ(readFile(backup_ + "Stellwerk/Bahnhof.bws"), readFile("Stellwerk/Bahnhof.bws"));
                 // One line per copied file; the route file of the layout that has one, no more.
                 const std::string ok = " " + languageFileText(220);
                 EXPECT_EQ(backupLogCount(languageFileText(209) + "Bahnhof.bws"), 1);
                 EXPECT_EQ(backupLogCount(languageFileText(209) + "Bahnhof.fs"), 1);
                 EXPECT_EQ(backupLogCount("OhneFs.fs"), 0);
                 EXPECT_EQ(backupLogCount(".drm"), 0);
                 EXPECT_EQ(backupLogCount(languageFileText(223)), 1);
                 EXPECT_EQ(backupLogCount(languageFileText(225)), 1);
                 EXPECT_EQ(backupLogCount(languageFileText(227)), 1);
                 EXPECT_EQ(backupLogCount(languageFileText(232)), 1);
                 // Names shorter than 36 characters are padded to 36.
                 const auto lines = backupLogLines();
                 const auto it = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                     return l.find("Bahnhof.bws") != std::string::npos;
                 });
                 ASSERT_NE(it, lines.end());
                 EXPECT_EQ(it->find(languageFileText(219)), languageFileText(209).size() + 36);
                 EXPECT_EQ(plat::gadgetItemState(54, 0), 0);
                 EXPECT_EQ(plat::gadgetState(63), 0);
                 EXPECT_EQ(plat::gadgetState(64), 0);
                 EXPECT_EQ(SicherungPfad, backup_);
             }),
    });
    // A layout rewritten through temp + rename since the backup is ticked again; the others not.
    plat::writeLines("Stellwerk/OhneFs.bws", {"changed"});
    inBackupWindow({[&] {
        EXPECT_EQ(plat::gadgetItemState(54, row(54, "Bahnhof.bws")), 0);
        EXPECT_EQ(plat::gadgetItemState(54, row(54, "OhneFs.bws")), 1);
        EXPECT_EQ(plat::gadgetItemState(58, row(58, "Tag.fp3")), 0);
        EXPECT_EQ(plat::gadgetState(63), 0);
        // The marks are extended attributes only: the content and time stayed.
        EXPECT_EQ(readFile("Fahrplan/Tag.fp3"), "timetable\r\n");
    }});
}

TEST_F(LauncherBackup, FailedCopyKeepsItsTickAndIsLogged) {
    writeFile(backup_ + "Fahrplan", "a file where the folder should be");
    inBackupWindow({
        [&] { plat::setFolderTreePath(57, backup_); },
        [&] { runBackupWindow(); },
        Step([] { return backupLogCount(languageFileText(232)) > 0; },
             [&] {
                 EXPECT_EQ(plat::gadgetItemState(58, row(58, "Tag.fp3")), 1);
                 EXPECT_EQ(backupLogCount(languageFileText(209) + "Tag.fp3"), 1);
                 const auto lines = backupLogLines();
                 for (const auto& l : lines)
                     if (l.find("Tag.fp3") != std::string::npos) {
                         EXPECT_NE(l.find(languageFileText(221)), std::string::npos) << l;
                     }
                 EXPECT_EQ(backupLogCount(languageFileText(248)), 1);
                 EXPECT_EQ(plat::gadgetItemState(54, 0), 0);
             }),
    });
    EXPECT_EQ(plat::backupMarkState("Fahrplan/Tag.fp3"), plat::BackupMark::Changed);
}

// A preference file the installation does not have is logged as not present, not as an error,
// and the footer says what happened: all present files copied, a failure, or none present.
TEST_F(LauncherBackup, ThePreferenceFooterSaysWhatHappened) {
    const std::vector<std::string> present = {"RX_PREF_Alle_Client_V3.pref",
                                              "RX_PREF_Zozuririd_Client_V3.pref", "RX_VELON_Default_V3.pref",
                                              "RX_PREF_Menue_Client_V3.pref"};
    const struct {
        const char* what;
        int footer;
        int failures;
    } cases[] = {{"as installed", 232, 0}, {"one unreadable", 342, 1}, {"none present", 343, 0}};
    for (const auto& c : cases) {
        if (c.footer == 342) {
            std::filesystem::create_directory("Pelmarisk.pref");  // not a file: its copy fails
        }
        if (c.footer == 343) {
            std::filesystem::remove("Pelmarisk.pref");
            for (const std::string& f : present) std::filesystem::remove(f);
        }
        const auto done = [] {
            return backupLogCount(languageFileText(232)) + backupLogCount(languageFileText(342)) +
                       backupLogCount(languageFileText(343)) >
                   0;
        };
        inBackupWindow({
            [&] { plat::setFolderTreePath(57, backup_); },
            [&] { runBackupWindow(); },
            Step(done,
                 [&] {
                     EXPECT_EQ(backupLogCount(languageFileText(c.footer)), 1) << c.what;
                     const std::string error = " " + languageFileText(221);
                     const std::string absent = " " + languageFileText(341);
                     int errors = 0;
                     for (const std::string& l : backupLogLines())
                         if (l.find(".pref") != std::string::npos && l.size() >= error.size() &&
                             l.compare(l.size() - error.size(), error.size(), error) == 0)
                             ++errors;
                     EXPECT_EQ(errors, c.failures) << c.what;
                     EXPECT_EQ(backupLogCount("Quellobard.pref"), 1);
                     EXPECT_EQ(backupLogCount(absent), c.footer == 343 ? 18 : 14 - c.failures) << c.what;
                 }),
        });
    }
}

TEST_F(LauncherBackup, NothingChosenOrNoTargetGiveMessagesAndCopyNothing) {
    inBackupWindow({
        [&] { runBackupWindow(); },  // no target folder
        [&] {
            EXPECT_EQ(messagesContaining(languageFileText(230)), 1);
            plat::setFolderTreePath(57, backup_);
            for (int b : {56, 60}) QTest::mouseClick(plat::gadgetWidget(b), Qt::LeftButton);
        },
        [&] {
            plat::setGadgetState(63, 0);
            plat::setGadgetState(64, 0);
            runBackupWindow();
        },
        [&] { EXPECT_EQ(messagesContaining(languageFileText(229)), 1); },
    });
    EXPECT_FALSE(std::filesystem::exists(backup_ + "Stellwerk"));
}

TEST_F(LauncherBackup, RestoreCopiesTheTickedFilesBack) {
    for (const char* f : {"Stellwerk/Bahnhof.bws", "Stellwerk/Bahnhof.fs", "Stellwerk/Bahnhof.drm"})
        writeFile(backup_ + f, std::string("backup of ") + f);
    writeFile(backup_ + "Setup/RX_PREF_Alle_V3.pref", "[Alle]\r\n");
    std::filesystem::create_directory(backup_ + "LokDB");  // empty: the box is enabled all the same
    SicherungPfad = backup_;
    const std::string before = readFile("LokDB_V4.dat");
    inBackupWindow({
        [&] {
            EXPECT_EQ(plat::countGadgetItems(65), 1);
            EXPECT_TRUE(plat::gadgetEnabled(72));
            plat::setGadgetState(49, 1);
            QTest::mouseClick(plat::gadgetWidget(66), Qt::LeftButton);
        },
        [&] {
            plat::setGadgetState(72, 1);
            plat::setGadgetState(73, 1);
            runBackupWindow();
        },
        Step([] { return backupLogCount(languageFileText(295)) > 0; },
             [&] {
                 EXPECT_EQ(readFile("Stellwerk/Bahnhof.bws"), "backup of Stellwerk/Bahnhof.bws");
                 EXPECT_EQ(readFile("Stellwerk/Bahnhof.fs"), "backup of Stellwerk/Bahnhof.fs");
                 EXPECT_EQ(readFile("Stellwerk/Bahnhof.drm"), "backup of Stellwerk/Bahnhof.drm");
                 EXPECT_EQ(readFile("RX_PREF_Alle_V3.pref"), "[Alle]\r\n");
                 EXPECT_EQ(plat::gadgetItemState(65, 0), 0);
                 EXPECT_EQ(backupLogCount(languageFileText(239) + "Bahnhof.fs"), 1);
                 EXPECT_EQ(backupLogCount(languageFileText(243)), 1);
                 // The empty LokDB folder: the database's failure, and the file stays as it was.
                 EXPECT_EQ(backupLogCount(languageFileText(246)), 1);
                 EXPECT_EQ(backupLogCount(languageFileText(295)), 1);
             }),
    });
    EXPECT_EQ(readFile("LokDB_V4.dat"), before);
}

// Restored preference files are what the launcher holds afterwards: its end writes the restored
// language and update address (with the backup folder in use, not the restored file's), and
// the settings window confirmed after the restore writes the restored shared settings.
TEST_F(LauncherBackup, RestoredPreferencesAreWhatTheLauncherAndItsSettingsWindowHold) {
    writeFile(backup_ + "Setup/RX_PREF_Menue_Client_V3.pref",
              "[Sprache]\r\nSprache = 2\r\n[Sicherung]\r\nPfad = /anderswo/\r\n"
              "[Update]\r\nAdresse = http://restored.example/\r\n");
    std::string shared = readFile("RX_PREF_Alle_Client_V3.pref");
    const size_t at = shared.find("AutoLoadFP = 0");
    ASSERT_NE(at, std::string::npos);
    shared.replace(at, 14, "AutoLoadFP = 1");
    writeFile(backup_ + "Setup/RX_PREF_Alle_Client_V3.pref", shared);
    SicherungPfad = backup_;
    restorePreferenceFiles();
    EXPECT_EQ(Sprache, 2);
    EXPECT_EQ(UpdateBasisAdresse, "http://restored.example/");
    EXPECT_EQ(SicherungPfad, backup_);
    EXPECT_EQ(AutoLoadFP, 1);

    releaseKey(Qt::Key_T);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    clickButton(kEinstellungenOk);
    EXPECT_NE(readFile("RX_PREF_Alle_Client_V3.pref").find("AutoLoadFP = 1"), std::string::npos);

    LauncherBeendenPr(1);
    const std::string own = readFile("RX_PREF_Menue_Client_V3.pref");
    for (const std::string& line :
         std::vector<std::string>{"Sprache = 2", "Adresse = http://restored.example/", "Pfad = " + backup_})
        EXPECT_NE(own.find(line), std::string::npos) << line << " in\n" << own;
}

// A language chosen in the menu (written to the launcher's file only at its end) stays through a
// restore of preference files that does not bring the launcher's own file back; one that does
// gives the language that file holds.
TEST_F(LauncherBackup, ALanguageChosenInTheMenuStaysUnlessTheRestoreBringsTheLaunchersFileBack) {
    const struct {
        const char* what;
        bool ownFile;
        int language;  // after the restore
    } cases[] = {{"shared settings only", false, 2}, {"with the launcher's own file", true, 1}};
    writeFile(backup_ + "Setup/RX_PREF_Alle_Client_V3.pref", readFile("RX_PREF_Alle_Client_V3.pref"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(backup_ + "Setup/RX_PREF_Menue_Client_V3.pref");
        if (c.ownFile)
            writeFile(backup_ + "Setup/RX_PREF_Menue_Client_V3.pref", "[Sprache]\r\nSprache = 1\r\n");
        ASSERT_EQ(Sprache, 1);
        chooseMenu(2);
        ASSERT_EQ(Sprache, 2);
        SicherungPfad = backup_;
        restorePreferenceFiles();
        EXPECT_EQ(Sprache, c.language);
        EXPECT_EQ(plat::gadgetText(2), c.language == 2 ? "Control desk  (&S)" : "&Stellwerk  (S)");
        EXPECT_TRUE(plat::menuItemState(kHauptMenue, c.language));
        if (Sprache != 1) chooseMenu(1);
    }
}

// Backups in one window. The restore copies from the folder its tree and lists show: one the user
// clicked stays when a backup goes elsewhere, and lists what a backup into it wrote; a tree the
// user has not touched follows the backup just written (from the last backup folder, or from
// home with nothing chosen), also through a second backup.
TEST_F(LauncherBackup, TheRestoreCopiesFromTheFolderItsTreeShows) {
    const std::string older = backup_ + "A/", today = backup_ + "B/";
    const std::string installed = readFile("Stellwerk/Bahnhof.bws");
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", backup_.c_str(), 1);
    const struct Case {
        const char* what;
        std::string stored;                // the last backup folder when the window opens
        bool clickOlder;                   // the user clicks A in the restore tab's tree first
        std::vector<std::string> targets;  // the backups made, in this order
        std::string shown;                 // what the restore tab shows after them
    } cases[] = {
        {"A clicked, backup into B", older, true, {today}, older},
        {"opened at A, backup into B", older, false, {today}, today},
        {"nothing chosen, backup into B", "", false, {today}, today},
        {"nothing chosen, backups into A and B", "", false, {older, today}, today},
        {"A clicked, backup into A", older, true, {older}, older},
    };
    auto tree = [] { return qobject_cast<QTreeView*>(plat::gadgetWidget(68)); };
    auto olderRow = [&] {
        auto* view = tree();
        auto* files = view ? qobject_cast<QFileSystemModel*>(view->model()) : nullptr;
        if (!files) return QRect();
        return view->visualRect(files->index(QDir::cleanPath(QString::fromStdString(older))));
    };
    auto showTab = [](int tab) {
        QTabBar* tabs = plat::gadgetWidget(49)->findChild<QTabBar*>();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool shownWritten = std::find(c.targets.begin(), c.targets.end(), c.shown) != c.targets.end();
        writeFile("Stellwerk/Bahnhof.bws", installed);
        std::filesystem::remove("Stellwerk/NurInA.bws");
        for (const std::string& f : {older, today}) std::filesystem::remove_all(f);
        writeFile(older + "Stellwerk/Bahnhof.bws", "Bahnhof as backed up in A");
        writeFile(older + "Stellwerk/NurInA.bws", "only in A");
        std::filesystem::create_directories(today);
        SicherungPfad = c.stored;
        std::vector<Step> steps;
        if (c.clickOlder) {
            steps.push_back(Step([&] { showTab(1); }));
            steps.push_back(Step(
                [&] { return tree()->viewport()->rect().contains(olderRow()); },
                [&] { QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, olderRow().center()); }));
            steps.push_back(Step([&] {
                EXPECT_EQ(plat::gadgetText(68), older);
                EXPECT_NE(row(65, "NurInA.bws"), -1);
                EXPECT_EQ(row(65, "OhneFs.bws"), -1);
                showTab(0);
            }));
        }
        for (const std::string& target : c.targets) {
            steps.push_back(Step([&] {
                QTest::mouseClick(plat::gadgetWidget(55), Qt::LeftButton);
                plat::setFolderTreePath(57, target);
                runBackupWindow();
            }));
            // Done once the preference files' section ended (the first backup unticked its box).
            steps.push_back(Step(
                [] {
                    return backupLogCount(languageFileText(232)) > 0 ||
                           backupLogCount(languageFileText(299)) > 0;
                },
                [&] { EXPECT_EQ(SicherungPfad, target); }));
        }
        steps.push_back(Step([&] { showTab(1); }));
        steps.push_back(Step([&] {
            EXPECT_EQ(plat::gadgetText(68), c.shown);
            EXPECT_EQ(row(65, "NurInA.bws") != -1, c.shown == older);
            EXPECT_EQ(row(65, "OhneFs.bws") != -1, shownWritten);
            ASSERT_NE(row(65, "Bahnhof.bws"), -1);
            QTest::mouseClick(plat::gadgetWidget(66), Qt::LeftButton);
        }));
        steps.push_back(Step([] {
            writeFile("Stellwerk/Bahnhof.bws", "changed after the backup");
            runBackupWindow();
        }));
        // Done once the restore logged its layouts, or said that nothing was chosen.
        steps.push_back(Step(
            [&] {
                return backupLogCount(languageFileText(243)) > 0 ||
                       messagesContaining(languageFileText(245)) > 0;
            },
            [] {}));
        inBackupWindow(steps);
        EXPECT_EQ(readFile("Stellwerk/Bahnhof.bws"), shownWritten ? installed : "Bahnhof as backed up in A");
        for (const std::string& target : c.targets)
            EXPECT_EQ(readFile(target + "Stellwerk/Bahnhof.bws"), installed) << target;
    }
    setenv("HOME", savedHome.c_str(), 1);
}

// A backup folder chosen in the restore tab's tree with the keys fills the lists as a click does.
TEST_F(LauncherBackup, AFolderChosenWithTheKeysFillsTheRestoreLists) {
    writeFile(backup_ + "Stellwerk/Bahnhof.bws", "backup");
    inBackupWindow({
        [&] {
            plat::setGadgetState(49, 1);
            plat::setFolderTreePath(68, backup_ + "Stellwerk");
        },
        [&] {
            EXPECT_EQ(plat::countGadgetItems(65), 0);
            QWidget* tree = plat::gadgetWidget(68);
            tree->window()->activateWindow();
            tree->setFocus();
            QTest::keyClick(tree, Qt::Key_Left);  // up to the backup folder
        },
        [&] {
            EXPECT_EQ(plat::gadgetText(68), backup_);
            EXPECT_EQ(plat::countGadgetItems(65), 1);
            EXPECT_EQ(SicherungPfad, backup_);
        },
    });
}

// Both trees open at the backup folder last used; without one, at the user's home folder with
// nothing chosen (a run cannot then copy into a folder the user never picked).
TEST_F(LauncherBackup, TheTreesOpenAtTheLastBackupFolderOrAtHome) {
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    std::filesystem::create_directories(backup_ + "home/user");
    const std::string home = backup_ + "home/user";
    setenv("HOME", home.c_str(), 1);
    struct Case {
        std::string stored, chosen, shown;
    } cases[] = {
        {"", "", home},
        {backup_ + "gone/", "", home},
        {backup_, backup_, backup_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SicherungPfad = c.stored;
        inBackupWindow({[&] {
            for (int tree : {57, 68}) {
                SCOPED_TRACE(tree);
                auto* view = qobject_cast<QTreeView*>(plat::gadgetWidget(tree));
                ASSERT_NE(view, nullptr);
                auto* files = qobject_cast<QFileSystemModel*>(view->model());
                ASSERT_NE(files, nullptr);
                const QModelIndex shown = files->index(QDir::cleanPath(QString::fromStdString(c.shown)));
                EXPECT_EQ(plat::gadgetText(tree), c.chosen);
                EXPECT_EQ(view->currentIndex().isValid(), !c.chosen.empty());
                for (QModelIndex p = c.chosen.empty() ? shown : shown.parent(); p.isValid(); p = p.parent())
                    EXPECT_TRUE(view->isExpanded(p)) << files->filePath(p).toStdString();
            }
        }});
    }
    setenv("HOME", savedHome.c_str(), 1);
}

// The folder a tree opens at stands in view also among many folders, which the file model sorts
// only after it has read them (the tree keeps its scroll position in rows, not at the folder).
TEST_F(LauncherBackup, TheTreesShowTheFolderTheyOpenAtAmongManyFolders) {
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    const std::string many = backup_ + "many/";
    for (int i = 0; i < 400; ++i) std::filesystem::create_directories(many + "d" + std::to_string(1000 + i));
    const std::string folder = many + "d1350";
    setenv("HOME", folder.c_str(), 1);
    auto inView = [&](int tree) {
        auto* view = qobject_cast<QTreeView*>(plat::gadgetWidget(tree));
        auto* files = view ? qobject_cast<QFileSystemModel*>(view->model()) : nullptr;
        if (!files) return false;
        const QModelIndex i = files->index(QString::fromStdString(folder));
        const QRect r = view->visualRect(i);
        return i.isValid() && r.isValid() && view->viewport()->rect().contains(r);
    };
    for (const std::string& stored : {std::string(), folder + "/"}) {
        SCOPED_TRACE(stored);
        SicherungPfad = stored;
        QElapsedTimer guard;
        guard.start();
        // Checked once both trees have read the many folders and sorted them (the sort moves the
        // rows under a view that stays where it was), and the window has been shown; the folder
        // is given until the guard to come back into view.
        auto readAndSorted = [&](int tree) {
            auto* view = qobject_cast<QTreeView*>(plat::gadgetWidget(tree));
            auto* files = view ? qobject_cast<QFileSystemModel*>(view->model()) : nullptr;
            if (!files) return false;
            const QModelIndex parent = files->index(QString::fromStdString(many).chopped(1));
            return files->rowCount(parent) == 400 &&
                   files->index(0, 0, parent).data().toString() == "d1000" &&
                   files->index(399, 0, parent).data().toString() == "d1399";
        };
        auto settled = [&](int tree) { return readAndSorted(tree) && inView(tree); };
        // The file model sorts again while it gathers the folders' details, and the tree scrolls
        // back to the folder in its next pass: the folder is looked at once both trees have kept
        // it in view for a second (a tree that never scrolls back never does).
        QElapsedTimer steady;
        bool held = false;
        auto inViewForASecond = [&] {
            if (!(settled(57) && settled(68))) {
                steady.invalidate();
                return false;
            }
            if (!steady.isValid()) steady.start();
            held = steady.hasExpired(1000);
            return held;
        };
        inBackupWindow({
            Step([&] { return inViewForASecond() || guard.hasExpired(60000); }, [] {}),
            Step([&] {
                EXPECT_TRUE(held) << "tree 57 shows it: " << inView(57) << ", tree 68: " << inView(68);
            }),
        });
    }
    setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(LauncherBackup, LinksAreNeitherListedNorFollowed) {
    writeFile(folder_ + "/outside.bws", "outside");
    std::filesystem::create_symlink(folder_ + "/outside.bws", "Stellwerk/Link.bws");
    inBackupWindow({[&] { EXPECT_EQ(row(54, "Link.bws"), -1); }});
}

TEST_F(LauncherBackup, WithoutExtendedAttributesEveryFileCountsChangedAndTheWindowSaysSoOnce) {
    plat::setBackupMarkName("rxvtest.refused");  // a name space no file system takes
    inBackupWindow({
        Step([&] { plat::setFolderTreePath(57, backup_); }),
        Step([&] {
            EXPECT_EQ(backupLogCount(languageFileText(313)), 1);
            runBackupWindow();
        }),
        Step([] { return backupLogCount(languageFileText(232)) > 0; }, [] {}),
    });
    inBackupWindow({[&] {
        EXPECT_EQ(plat::gadgetItemState(54, row(54, "Bahnhof.bws")), 1);
        EXPECT_EQ(plat::gadgetItemState(58, row(58, "Tag.fp3")), 1);
        EXPECT_EQ(backupLogCount(languageFileText(313)), 1);
    }});
}

// Esc closes the window from whichever of its gadgets has the keyboard, as its close button does.
TEST_F(LauncherBackup, EscClosesTheWindow) {
    for (int focus : {54, 57, 62}) {
        SCOPED_TRACE(focus);
        bool open = false, closedByTheButton = false;
        // Once the window's loop runs: Esc from the gadget; should the key not close it, the close
        // button ends the loop a step later.
        LauncherTest::inBackupWindow(
            {Step([&] {
                 open = true;
                 QWidget* w = plat::gadgetWidget(focus);
                 w->window()->activateWindow();
                 w->setFocus();
                 QTest::keyClick(w, Qt::Key_Escape);
             }),
             Step([&] {
                 closedByTheButton = true;
                 QTest::mouseClick(plat::gadgetWidget(75), Qt::LeftButton);
             })},
            [this] { releaseKey(Qt::Key_D); }, true);
        EXPECT_TRUE(open);
        EXPECT_FALSE(plat::windowExists(kSicherungFenster));
        EXPECT_FALSE(closedByTheButton) << "closed by the close button, not by Esc";
        EXPECT_TRUE(plat::windowExists(kHauptFenster));
        EXPECT_FALSE(launcherEnded.load());
    }
}

TEST_F(LauncherBackup, CloseRequestForTheMainWindowClosesOnlyTheBackupWindow) {
    QTimer::singleShot(40, [] {
        plat::Event e;
        e.kind = plat::EventCloseWindow;
        e.window = kHauptFenster;
        plat::postEvent(e);
    });
    releaseKey(Qt::Key_D);
    EXPECT_FALSE(plat::windowExists(kSicherungFenster));
    EXPECT_TRUE(plat::windowExists(kHauptFenster));
    EXPECT_FALSE(launcherEnded.load());
}

}  // namespace

RXV_GUI_TEST_MAIN
