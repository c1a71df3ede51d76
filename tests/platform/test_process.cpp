/*
 * Runs small shell scripts as child programs through startProgram and checks what the returned
 * handle reports while they run, after they end and after release. InstallFolder writes the
 * scripts into a temporary folder and makes it the base folder, so a bare name like Werkzeug.exe
 * is found there. Script and test talk through files in that folder: args.txt carries the
 * arguments out, stop tells a waiting script to end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process.h"

using namespace plat;

namespace {

struct InstallFolder {
    std::string path;
    InstallFolder() {
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/rxv_proc_XXXXXX";
        path = mkdtemp(tmpl);
        setBaseFolder(path);
    }
    ~InstallFolder() {
        // The base folder is process-wide, so reset it before the folder it names is deleted.
        setBaseFolder("");
        std::system(("rm -rf '" + path + "'").c_str());
    }
    void script(const std::string& name, const std::string& body, bool executable = true) {
        const std::string p = path + "/" + name;
        // The temporary stream closes at the end of this statement, so the script is complete
        // before anything starts it.
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        chmod(p.c_str(), executable ? 0755 : 0644);
    }
    std::string read(const std::string& name) {
        std::ifstream f(path + "/" + name);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

}  // namespace

TEST(Process, StartAndWaitGivesTheExitCodeAndOneArgument) {
    InstallFolder inst;
    inst.script("Werkzeug.exe", "printf '%s|%s' \"$#\" \"$1\" > \"" + inst.path + "/args.txt\"\nexit 3");
    int code = -1;
    ProgramHandle h = startProgram("WERKZEUG.EXE", "Von Stellwerk; rm -rf /", true, &code);
    ASSERT_NE(h, 0);
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(programRunning(h));
    EXPECT_EQ(programExitCode(h), 3);
    // The argument arrives as one argument, never read by a shell.
    EXPECT_EQ(inst.read("args.txt"), "1|Von Stellwerk; rm -rf /");
    releaseProgram(h);

    ASSERT_NE(startProgram("Werkzeug.exe", "", true, &code), 0);
    EXPECT_EQ(inst.read("args.txt"), "0|");  // an empty argument passes none
}

TEST(Process, StartWithoutWaitingAndAskWhetherItRuns) {
    InstallFolder inst;
    inst.script("Cadelvinserv.exe", "while [ ! -e \"" + inst.path + "/stop\" ]; do sleep 0.02; done\nexit 0");
    const uint64_t t0 = msLineRead();
    ProgramHandle h = startProgram("Cadelvinserv.exe", "VonStellwerk", false);
    ASSERT_NE(h, 0);
    // The script cannot end before the stop file exists, so a start that waited would hang here.
    EXPECT_LT(msLineRead() - t0, 1000u);
    EXPECT_TRUE(programRunning(h));
    EXPECT_EQ(programExitCode(h), -1);
    EXPECT_FALSE(waitProgram(h, 50));
    std::ofstream(inst.path + "/stop") << "";
    EXPECT_TRUE(waitProgram(h, 5000));
    EXPECT_FALSE(programRunning(h));
    EXPECT_EQ(programExitCode(h), 0);
    releaseProgram(h);
    EXPECT_FALSE(programRunning(h));  // forgotten handle
    // -1 means no exit code is known, both while running and after release, even though 0 was
    // reported before.
    EXPECT_EQ(programExitCode(h), -1);
}

TEST(Process, FailuresGiveNoHandle) {
    InstallFolder inst;
    inst.script("Text.exe", "exit 0", false);  // not executable
    EXPECT_EQ(startProgram("Fehlt.exe", "", false), 0);
    EXPECT_EQ(startProgram("Text.exe", "", false), 0);
    EXPECT_EQ(startProgram("", "", true), 0);
    EXPECT_FALSE(programRunning(0));
    // A bare name is never looked up through PATH.
    EXPECT_EQ(startProgram("sh", "-c", true), 0);
}

TEST(Process, SignalledProgramReportsTheSignal) {
    InstallFolder inst;
    inst.script("Absturz.exe", "kill -9 $$");
    int code = 0;
    ASSERT_NE(startProgram("Absturz.exe", "", true, &code), 0);
    // The shell kills itself and so has no exit status; signal 9 is reported as 137.
    EXPECT_EQ(code, 128 + 9);
}
