// The help every program opens with F1: an installed page per program and language, opened
// where the help file would stand, with nothing but the page it looked for named when missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/help_files.h"
#include "common/language.h"
#include "platform/gui.h"
#include "platform/help.h"
#include "tests/support/gui_test_main.h"

namespace {

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HelpPages : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(std::string(RXV_SOURCE_DIR) + "/data");
        plat::setHelpOpener([this](const std::string& path) {
            opened_.push_back(path);
            return true;
        });
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            boxes_.push_back(c.text);
            return plat::RequesterAnswer{};
        });
        fillHelpFileTable();
    }
    void TearDown() override {
        plat::setHelpOpener({});
        plat::setRequesterAnswerHook({});
        std::filesystem::current_path(old_);
    }
    std::filesystem::path old_;
    std::vector<std::string> opened_, boxes_;
};

// Desk, loco database, launcher, settings, track-diagram, timetable and route editor, as each
// program's F1 names them, in German and English.
TEST_F(HelpPages, EveryProgramOpensItsPageInGermanAndEnglish) {
    const struct {
        int program;
        const char* name;
    } programs[] = {{0, "Ostravel"},  {1, "Durmalet"}, {2, "Fenwarly"}, {3, "Einstellungen"},
                    {4, "Brendamor"}, {5, "Cadelvin"}, {6, "Elvorant"}};
    for (const auto& p : programs)
        for (int language : {1, 2}) {
            opened_.clear();
            EXPECT_TRUE(openProgramHelp(p.program, language)) << p.name << " " << language;
            ASSERT_EQ(opened_.size(), 1u) << p.name << " " << language;
            const std::string& path = opened_[0];
            EXPECT_EQ(path.substr(path.size() - 5), ".html") << path;
            const std::string page = read(path);
            EXPECT_NE(page.find(language == 1 ? "lang=\"de\"" : "lang=\"en\""), std::string::npos) << path;
            const std::string title = page.substr(page.find("<h1>"));
            EXPECT_NE(title.find(p.program == 3 ? (language == 1 ? "Einstellungen" : "Settings") : p.name),
                      std::string::npos)
                << path;
            EXPECT_NE(page.find("F1"), std::string::npos) << "its keys: " << path;
        }
    EXPECT_TRUE(boxes_.empty());
}

// A page that is installed but that the desktop cannot open is named as not opened, not as
// missing, in German and English.
TEST_F(HelpPages, APageTheDesktopCannotOpenIsNotCalledMissing) {
    plat::setHelpOpener([](const std::string&) { return false; });
    for (int language : {1, 2}) {
        boxes_.clear();
        Sprache = language;
        EXPECT_FALSE(openProgramHelp(5, language));
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].rfind(SetupTextTabelle[229] + "\n\n", 0), 0u) << boxes_[0];
        EXPECT_NE(SetupTextTabelle[229], SetupTextTabelle[216]);
        EXPECT_NE(boxes_[0].find(language == 1 ? "CadelvinV3.html" : "CadelvinV3_EN.html"),
                  std::string::npos);
    }
    Sprache = 1;
}

// A language without pages opens nothing and names the page it looked for.
TEST_F(HelpPages, AMissingPageIsNamedInTheBox) {
    EXPECT_FALSE(openProgramHelp(5, 3));
    EXPECT_TRUE(opened_.empty());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("CadelvinV3_IT.html"), std::string::npos) << boxes_[0];
}

}  // namespace

RXV_GUI_TEST_MAIN
