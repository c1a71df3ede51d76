#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/clock.h"
#include "platform/help.h"
#include "platform/sound.h"

using namespace plat;

// Runs first: before any application object exists, sound is silently absent.
TEST(Sound, WithoutApplicationNothingHappens) {
    EXPECT_FALSE(soundStart());
    EXPECT_FALSE(soundAvailable());
    beep(2200, 600);
    EXPECT_FALSE(playWav("/nonexistent.wav"));
    stopWav();
    EXPECT_FALSE(wavPlaying());
}

TEST(Sound, BeepNeverBlocksAndMissingWavFails) {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    const uint64_t t0 = msLineRead();
    soundStart();  // true only where an output device exists
    beep(4500, 50);
    beep(2200, 600);  // cuts the first one
    EXPECT_LT(msLineRead() - t0, 3000u);
    EXPECT_FALSE(playWav("/nonexistent/sound.wav"));

    // A short WAV file: plays where a device exists, refused cleanly where none does.
    char tmpl[] = "/tmp/rxv_snd_XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    const std::string wav = folder + "/Klick.wav";
    {
        std::ofstream f(wav, std::ios::binary);
        const uint32_t dataSize = 800, riffSize = 36 + dataSize, fmtSize = 16, rate = 8000, byteRate = 8000;
        const uint16_t pcm = 1, channels = 1, align = 1, bits = 8;
        f.write("RIFF", 4).write(reinterpret_cast<const char*>(&riffSize), 4).write("WAVEfmt ", 8);
        f.write(reinterpret_cast<const char*>(&fmtSize), 4).write(reinterpret_cast<const char*>(&pcm), 2);
        f.write(reinterpret_cast<const char*>(&channels), 2).write(reinterpret_cast<const char*>(&rate), 4);
        f.write(reinterpret_cast<const char*>(&byteRate), 4).write(reinterpret_cast<const char*>(&align), 2);
        f.write(reinterpret_cast<const char*>(&bits), 2).write("data", 4);
        f.write(reinterpret_cast<const char*>(&dataSize), 4);
        for (uint32_t i = 0; i < dataSize; ++i) f.put(static_cast<char>(i % 16 < 8 ? 100 : 156));
    }
    EXPECT_EQ(playWav(folder + "/KLICK.WAV"), soundAvailable());
    setWavVolume(150);
    stopWav();
    EXPECT_FALSE(wavPlaying());
    sleepMs(50);
    app.reset();  // the sound thread ends with the application
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(Help, OpensOnlyExistingFiles) {
    char tmpl[] = "/tmp/rxv_help_XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    mkdir((folder + "/Help").c_str(), 0755);
    std::ofstream(folder + "/Help/OstravelV3.chm") << "x";

    std::string opened;
    setHelpOpener([&](const std::string& p) {
        opened = p;
        return true;
    });
    EXPECT_FALSE(openHelpFile(folder + "\\Help\\Fehlt.chm"));
    EXPECT_EQ(opened, "");
    EXPECT_TRUE(openHelpFile(folder + "\\HELP\\ostravelv3.CHM"));
    EXPECT_EQ(opened, folder + "/Help/OstravelV3.chm");

    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(folder.c_str()), 0);
    EXPECT_TRUE(openHelpFile("Help\\"));  // the language without a help file opens the folder
    EXPECT_EQ(opened, folder + "/Help/");
    ASSERT_EQ(chdir(cwd), 0);

    setHelpOpener(nullptr);
    // No GUI application here: nothing can open it, and that is reported.
    EXPECT_FALSE(openHelpFile(folder + "/Help/OstravelV3.chm"));
    std::system(("rm -rf '" + folder + "'").c_str());
}
