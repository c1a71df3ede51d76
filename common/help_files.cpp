/*
 * Builds each help file's name from a stem per program and a suffix per language, and opens the
 * one asked for. fillHelpFileTable has to run first, since the lookups read whatever the table
 * holds and an empty cell gives just the folder. The ".html" name is derived from the ".chm" name,
 * so both follow the same table.
 */
#include "common/help_files.h"

#include "common/language.h"
#include "platform/gui.h"
#include "platform/help.h"
#include "platform/paths.h"

std::string HilfeDateiTabelle[6][21];

void fillHelpFileTable() {
    static const char* const kStems[8] = {"ZozuriridV3", "Durmalet",   "HauptmenueV3", "EinstellungenV3",
                                          "BrendamorV3", "CadelvinV3", "ElvorantV3",   "GantrivoV3"};
    // Indexed by language, so entry 0 only fills the place before language 1. Program 0 becomes
    // "ZozuriridV3.chm" in language 1 and "ZozuriridV3_EN.chm" in language 2.
    static const char* const kSuffix[4] = {"", "", "_EN", "_IT"};
    for (auto& row : HilfeDateiTabelle)
        for (auto& s : row) s.clear();
    for (int lang = 1; lang <= 3; ++lang)
        for (int p = 0; p < 8; ++p)
            HilfeDateiTabelle[lang][p] = std::string(kStems[p]) + kSuffix[lang] + ".chm";
}

std::string helpFile(int program, int language) {
    if (program < 0 || program > 20 || language < 0 || language > 5) return "Help\\";
    return "Help\\" + HilfeDateiTabelle[language][program];
}

std::string helpPage(int program, int language) {
    const std::string file = helpFile(program, language);
    const size_t dot = file.rfind(".chm");
    // Only a ".chm" at the very end is exchanged; a bare "Help\" passes through unchanged.
    return dot != std::string::npos && dot + 4 == file.size() ? file.substr(0, dot) + ".html" : file;
}

std::string helpFilePath(int program, int language) {
    const std::string path = plat::resolvePath(helpPage(program, language));
    return !path.empty() && path[0] == '/' ? path : plat::currentFolder() + "/" + path;
}

bool openProgramHelp(int program, int language) {
    // For an empty cell both names below would be the bare folder, so neither is tried and the box
    // comes at once.
    const bool named = program >= 0 && program <= 20 && language >= 0 && language <= 5 &&
                       !HilfeDateiTabelle[language][program].empty();
    // The help file where one is installed, else the page of the same name beside it.
    bool found = false;
    for (const std::string& file : {helpFile(program, language), helpPage(program, language)}) {
        if (!named || !plat::fileExists(file)) continue;
        found = true;
        if (plat::openHelpFile(file)) return true;
    }
    // A page that is there but that the desktop cannot open is not called missing.
    SetupSpracheLesenPr();
    plat::messageRequester(SetupTextTabelle[160],
                           SetupTextTabelle[found ? 229 : 216] + "\n\n" + helpFilePath(program, language),
                           plat::MbOk | plat::MbIconInfo);
    return false;
}
