// The editor's language files hold every text its object dialogs show: captions, labels,
// tooltips, prompts and the messages of their checks, in German and in English.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Text lines by number, read the way the editor files them: number, comma, text.
std::map<int, std::string> readLanguageFile(const std::string& path) {
    std::map<int, std::string> texts;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t komma = line.find(',');
        if (komma == std::string::npos || komma == 0) continue;
        int n = 0;
        bool digits = true;
        for (size_t i = 0; i < komma; ++i) {
            if (line[i] < '0' || line[i] > '9')
                digits = false;
            else
                n = n * 10 + (line[i] - '0');
        }
        if (digits && n > 0) texts[n] = line.substr(komma + 1);
    }
    return texts;
}

struct DialogTexts {
    const char* dialog;
    std::vector<int> numbers;
};

const std::vector<DialogTexts> kDialogs = {
    {"block dialog",
     {100, 101, 102, 103, 104, 105, 107, 108, 109, 111, 113, 121, 123, 124, 125, 126, 127, 128, 129, 131, 132,
      133, 134, 135, 136, 137, 141, 142, 151, 152, 153, 710, 711, 712, 713, 714, 728, 741, 785, 786, 787}},
    {"block delete window", {143, 146, 147, 148, 149, 150}},
    {"block labels and arrows",
     {154, 155, 156, 157, 159, 160, 161, 162, 163, 164, 165, 166, 170, 789, 790, 791, 792}},
    {"turnout dialog", {221, 230, 231, 232, 233, 236, 237, 238, 239, 240, 244, 245, 246, 247, 256, 257, 259}},
    {"turnout commands",
     {253, 262, 269, 270, 271, 277, 281, 285, 286, 291, 293, 295, 296, 297, 298, 299, 380, 381, 382}},
    {"signal dialog", {300, 301, 302, 313, 314, 315, 316, 320, 321, 322, 352, 355, 356, 357, 365, 368, 369}},
    {"signal commands", {305, 326, 332, 333, 342, 345, 346, 349, 350, 358, 359, 372, 377}},
    // Numbers the code takes from tables and switches rather than naming them in a call.
    {"turnout command table",
     {147, 161, 206, 218, 248, 251, 252, 272, 273, 274, 275, 276, 278, 281, 289, 725}},
    {"signal type headers", {213, 214, 215, 216, 217, 334, 335}},
    {"signal command status texts", {147, 161, 326, 342, 345, 346, 349, 725}},
    {"push-button pattern checks", {452, 453, 455, 456, 457, 458}},
    {"push-button and barrier switch captions", {420, 421}},
    {"label moves of push-buttons and LEDs", {414, 444, 514, 521}},
    {"block label statuses and questions", {147, 154, 159, 160, 161, 162, 163, 164}},
    {"graphic symbol delete questions", {664, 665, 666}},
    {"learn toggle", {390, 391}},
    {"push-button dialog",
     {420, 423, 424, 425, 426, 427, 428, 429, 430, 431, 432, 433, 434, 435, 460, 461, 462, 463, 464, 479}},
    {"push-button commands", {414, 415, 417, 418, 419, 444, 445, 446, 447, 450, 478}},
    {"LED dialog", {516, 517, 520, 527, 531, 536, 543}},
    {"LED commands", {514, 515, 521, 522, 523, 524, 528, 542}},
    {"display tools", {670, 672, 674, 681, 682, 683, 684, 685, 686, 688, 689, 695, 697, 699, 776}},
    {"turntable tools",
     {552, 553, 554, 555, 556, 557, 559, 561, 565, 566, 567, 568, 580, 581, 582, 590, 591}},
    {"barrier tools", {621, 622, 627, 630, 631, 632, 633, 634, 635, 636, 637, 638, 639, 640, 641}},
    {"texts and symbols",
     {600, 603, 604, 608, 609, 610, 611, 612, 651, 652, 653, 654, 655, 656, 658, 662, 663, 664, 665}},
};

TEST(EditorLanguageTexts, EveryDialogTextIsInBothLanguageFiles) {
    for (const char* datei : {"Brendamor_V4.Lang_DE", "Brendamor_V4.Lang_EN"}) {
        const std::map<int, std::string> texts =
            readLanguageFile(std::string(RXV_SOURCE_DIR) + "/data/" + datei);
        ASSERT_FALSE(texts.empty()) << datei;
        for (const DialogTexts& d : kDialogs)
            for (int n : d.numbers) {
                const auto it = texts.find(n);
                ASSERT_NE(it, texts.end()) << datei << ": text " << n << " of the " << d.dialog;
                EXPECT_NE(it->second.find_first_not_of(' '), std::string::npos)
                    << datei << ": text " << n << " of the " << d.dialog << " is blank";
            }
    }
}

TEST(EditorLanguageTexts, MessagesWithNumbersHaveTheirSlots) {
    // Texts that get numbers put in at "#": as many slots as values, in both languages.
    const std::vector<std::pair<int, int>> slotCounts = {
        {256, 1}, {293, 1}, {295, 1}, {296, 2}, {297, 2}, {298, 1}, {299, 2}, {369, 1}, {370, 1},
        {371, 2}, {372, 2}, {373, 1}, {374, 2}, {375, 2}, {376, 1}, {377, 1}, {380, 2}, {381, 1},
        {382, 1}, {391, 2}, {476, 1}, {477, 2}, {478, 1}, {479, 1}, {540, 1}, {541, 2}, {542, 1},
        {543, 1}, {590, 1}, {591, 1}, {612, 1}, {640, 1}, {641, 2}, {642, 1}, {643, 1}, {644, 1},
        {785, 1}, {786, 1}, {787, 2}, {789, 1}, {790, 1}, {791, 1}, {792, 2}};
    for (const char* datei : {"Brendamor_V4.Lang_DE", "Brendamor_V4.Lang_EN"}) {
        const std::map<int, std::string> texts =
            readLanguageFile(std::string(RXV_SOURCE_DIR) + "/data/" + datei);
        for (const auto& s : slotCounts) {
            const auto it = texts.find(s.first);
            ASSERT_NE(it, texts.end()) << datei << ": text " << s.first;
            const long anzahl = std::count(it->second.begin(), it->second.end(), '#');
            EXPECT_EQ(anzahl, s.second) << datei << ": text " << s.first << " \"" << it->second << "\"";
        }
    }
}

// Every text number the editor's code names in a call that shows a language text: the text
// itself, the messages and questions with slots, the boxes, the refusals and both numbers of a
// tooltip. A number added to the code without its line in the files fails here.
TEST(EditorLanguageTexts, EveryTextNumberTheCodeUsesIsInBothLanguageFiles) {
    const QRegularExpression single(QStringLiteral(R"(\b(?:t|T|text|refuse)\((\d+)\))"));
    const QRegularExpression first(QStringLiteral(
        R"(\b(?:withNumbers|withTexts|meldungText|infoBox|errorBox|askYesNo|nameAcceptable)\((\d+)\s*,)"));
    // A choice between two texts inside the call: "T(flag ? 684 : 685)".
    const QRegularExpression choice(QStringLiteral(
        R"(\b(?:t|T|text|withTexts|meldungText|infoBox|askYesNo)\(\s*[^(),?]*\?\s*(\d+)\s*:\s*(\d+)\s*[,)])"));
    const QRegularExpression tooltip(QStringLiteral(R"(\btip\(\s*\d+\s*,\s*(-?\d+)\s*,\s*(-?\d+))"));
    std::map<int, std::string> used;
    const std::string root = std::string(RXV_SOURCE_DIR) + "/diagram_editor";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".cpp" || entry.path().parent_path().filename() == "shared") continue;
        std::ifstream in(entry.path());
        std::stringstream buffer;
        buffer << in.rdbuf();
        const QString source = QString::fromStdString(buffer.str());
        const std::string file = entry.path().filename().string();
        for (const QRegularExpression* re : {&single, &first, &choice, &tooltip})
            for (auto it = re->globalMatch(source); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                for (int g = 1; g <= m.lastCapturedIndex(); ++g)
                    if (m.captured(g).toInt() > 0) used.emplace(m.captured(g).toInt(), file);
            }
    }
    ASSERT_GT(used.size(), 300u);
    for (const char* datei : {"Brendamor_V4.Lang_DE", "Brendamor_V4.Lang_EN"}) {
        const std::map<int, std::string> texts =
            readLanguageFile(std::string(RXV_SOURCE_DIR) + "/data/" + datei);
        for (const auto& [n, file] : used) {
            const auto it = texts.find(n);
            ASSERT_NE(it, texts.end()) << datei << ": text " << n << " used in " << file;
            EXPECT_NE(it->second.find_first_not_of(' '), std::string::npos)
                << datei << ": text " << n << " used in " << file << " is blank";
        }
    }
}

}  // namespace
