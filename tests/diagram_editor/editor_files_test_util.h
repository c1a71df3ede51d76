// Shared by the editor's file tests: an empty editor model in a temporary folder, the editor's
// services as its start connects them, and the requesters answered by a script.
#pragma once
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <deque>
#include <string>
#include <vector>

#include "common/program_services.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/files.h"
#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/diagram_writer.h"
#include "layout/file_names.h"
#include "layout/operation_state.h"
#include "layout/pages.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/paths.h"

inline std::string samplePath() {
    return std::string(RXV_SOURCE_DIR) + "/data/Stellwerk/Bahnhof.bws";
}
inline std::string fixturePath(const std::string& name) {
    return std::string(RXV_FIXTURES_DIR) + "/" + name;
}

class EditorFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        services = ProgramServices{};
        connectProgramServices(ProgramParts{});
        // Texts show their numbers, so a test sees which text a box carries.
        services.text = [](int n) { return "t" + std::to_string(n); };
        connectEditorFileServices();
        createLayoutTables();
        ListenAnlegenPr();
        createOperationStateTables();
        SeitenLayout = 7;
        SeitenLayoutBerechnenPr();
        GleisbildDateiName.clear();
        GleisbildGeaendert = false;
        rememberSavedDiagram();
        LetzteDateienListe.clear();
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            calls.push_back(c);
            plat::RequesterAnswer a;
            if (!answers.empty()) {
                a = answers.front();
                answers.pop_front();
            }
            return a;
        });
    }
    void TearDown() override { plat::setRequesterAnswerHook(nullptr); }

    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    void answerFile(const std::string& p) {
        plat::RequesterAnswer a;
        a.code = plat::IdOk;
        a.text = p;
        answers.push_back(a);
    }
    void answerCode(int code) {
        plat::RequesterAnswer a;
        a.code = code;
        answers.push_back(a);
    }
    std::string bytes(const std::string& p) const {
        std::string b;
        plat::readBytes(p, b);
        return b;
    }
    // Writes `text` (UTF-8, lines separated by "\n") as a cp1252 file with CRLF.
    void writeFile(const std::string& p, const std::string& text) const {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t e = text.find('\n'); e != std::string::npos; e = text.find('\n', start)) {
            lines.push_back(text.substr(start, e - start));
            start = e + 1;
        }
        if (start < text.size()) lines.push_back(text.substr(start));
        ASSERT_EQ(plat::writeLines(p, lines), plat::FileStatus::Ok);
    }
    // Reads as the editor's Open does: what was read is the saved state.
    bool readDiagram(const std::string& p) {
        GleisbildDateiName = p;
        const bool gelesen = GleisbildDateiLesenPr();
        if (gelesen) rememberSavedDiagram();
        return gelesen;
    }

    QTemporaryDir dir;
    std::deque<plat::RequesterAnswer> answers;
    std::vector<plat::RequesterCall> calls;
};
