/*
 * Sends the global settings through ovx.cfg in a temporary folder and compares the exact text, the
 * fields, or both ends of a round trip. Both settings structures outlive a test, so the fixture
 * resets them before and after it. A test that saves and loads in turn must also reset in between
 * when it wants proof that a value came from the file.
 */
#include "wince/settings_file.h"

#include <algorithm>
#include <cctype>
#include <random>

#include <gtest/gtest.h>

#include "common/sjis.h"
#include "machine/settings.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"
#include "ui/platform_settings.h"

namespace ovx {
namespace {

class SettingsFile : public testing::Test {
protected:
    SettingsFile() {
        // The last part of the path stands for the program itself; ovx.cfg is then found beside
        // it, directly in the folder.
        hostfile_set_program_folder(folder.path("ovx-vga").c_str());
        forget();
    }
    ~SettingsFile() override { forget(); }

    static void forget() {
        settings = {};
        platform_settings = {};
    }

    TempFolder folder;
};

TEST_F(SettingsFile, WritesTheDefaultsInTableOrder) {
    ASSERT_EQ(settings_save(), 0);
    std::string expected =
        "[Orvalendrimatic]|pc_model=VX|clk_base=2457600|clk_mult=2|DIPswtch=3e 73 7b|MEMswtch=48 05 04 00 01 00 00 6e|"
        "ExMemory=1|ITF_WORK=true|HDD1FILE=|HDD2FILE=|fontfile=|biospath=|hdrvroot=|hdrv_acc=0|SampleHz=22050|"
        "Latencys=500|SNDboard=4|BEEP_vol=3|xspeaker=false|SND14vol=0c 0c 08 06 03 0c|opt26BRD=d1|opt86BRD=7f|"
        "optSPBRD=d1|optSPBVR=0|optSPBVL=0|optSPB_X=true|optMPU98=82|volume_F=64|volume_S=64|volume_A=64|volume_P=64|"
        "volume_R=64|Seek_Snd=true|Seek_Vol=80|btnRAPID=false|btn_MODE=false|MS_RAPID=false|"
        "VRAMwait=01 01 06 01 08 01|DispSync=true|Real_Pal=false|RPal_tim=32|uPD72020=false|GRCG_EGC=2|color16b=true|"
        "skipline=false|skplight=64|LCD_MODE=0|BG_COLOR=0|FG_COLOR=ffffff|pc9861_e=false|pc9861_s=17 04 1f|"
        "pc9861_j=0c 0c 02 10 3f 3f|calendar=false|USE144FD=false|s_NOWAIT=false|SkpFrame=0|F12_bind=0|"
        "e_resume=false|psp_scrn=0|pbindcur=0|pbindbtn=0|jast_snd=false|";
    // Each bar stands for a line end. The replacement holds no bar, so the loop comes to an end.
    for (size_t at; (at = expected.find('|')) != expected.npos;) expected.replace(at, 1, "\r\n");
    EXPECT_EQ(folder.read_text("ovx.cfg"), expected);
    EXPECT_FALSE(folder.has("ovx.cfg.tmp"));
}

TEST_F(SettingsFile, ReadsItsOwnSectionWithoutRegardToCase) {
    // Keys before the section or under another one are ignored, so clk_mult stays 2 and SampleHz
    // 22050. A short byte list leaves the rest alone: the third switch keeps 7b. Only the word
    // true sets a flag, so Seek_Snd=1 reads as false. Numbers wrap to the width of their field:
    // 258 - 256 = 2, and 4294967297 - 2^32 = 1. The model is cut to seven characters.
    folder.write("ovx.cfg",
                 "clk_mult=9\n[other]\nSampleHz=11025\n[ ORVALENDRIMATIC ]\n sndBOARD = 14\nDIPswtch=1 f2\n"
                 "e_resume=TRUE\nSeek_Snd=1\nExMemory=258\nclk_base=4294967297\npc_model=0123456789\nunknown=1");
    settings_load();
    EXPECT_EQ(settings.clock_multiple, 2u);
    EXPECT_EQ(settings.sample_rate, 22050);
    EXPECT_EQ(settings.sound_board, SoundBoardType::pc9801_86_adpcm);
    EXPECT_EQ(settings.dip_switches, (std::array<uint8_t, 3>{0x01, 0xF2, 0x7B}));
    EXPECT_TRUE(platform_settings.resume);
    EXPECT_FALSE(settings.seek_sound);
    EXPECT_EQ(settings.extended_memory_mb, 2);
    EXPECT_EQ(settings.base_clock, 1u);
    EXPECT_STREQ(settings.model.data(), "0123456");
}

TEST_F(SettingsFile, ReadsEveryStringBackAsItWas) {
    // The longest text that leaves room for the final null within max_path.
    const std::string all_quotes(max_path - 1, '"');
    for (const char* text :
         {"a b", "ends ", " begins", " ", "\"", "\"\"", "\"a\"", "a \"\" b", "[x]=y", "\x95\x5C", all_quotes.c_str()}) {
        sjis_copy(settings.hdd_image[0], text);
        ASSERT_EQ(settings_save(), 0);
        // Without this the old value would still be in memory, and a load that did nothing would
        // pass.
        forget();
        settings_load();
        EXPECT_STREQ(settings.hdd_image[0].data(), text);
    }
}

TEST_F(SettingsFile, AFailedSaveKeepsTheOldFileAndSaysSo) {
    folder.write("ovx.cfg", "old");
    testing::internal::CaptureStderr();
    {
        // The defaults take far more than 200 bytes, so the save fails part way. The limit ends
        // with this block, before the results are read.
        const FileSizeLimit full_disk(200);
        EXPECT_NE(settings_save(), 0);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ovx.cfg"), std::string::npos);
    EXPECT_EQ(folder.read_text("ovx.cfg"), "old");
    EXPECT_FALSE(folder.has("ovx.cfg.tmp"));
}

TEST_F(SettingsFile, SurvivesNoiseInEveryValue) {
    settings_save();
    const std::string clean = folder.read_text("ovx.cfg");
    // A fixed seed gives the same noise on each run.
    std::mt19937 random(1);
    for (int round = 0; round < 20; ++round) {
        std::string text;
        for (const char c : clean) {
            text += c;
            // Puts 0 to 599 bytes in front of each value. Setting bit 4 rules out null, carriage
            // return and line feed (0x0A becomes 0x1A), so the noise stays within its line.
            for (unsigned n = c == '=' ? random() % 600 : 0; n > 0; --n) text += static_cast<char>(random() | 0x10);
        }
        folder.write("ovx.cfg", text);
        settings_load();
        EXPECT_NE(std::find(settings.model.begin(), settings.model.end(), '\0'), settings.model.end());
        EXPECT_EQ(settings.hostdrv_root.back(), '\0');
    }
}

TEST_F(SettingsFile, ReadsEveryKeyBackAsItWasWritten) {
    ASSERT_EQ(settings_save(), 0);
    const std::string defaults = folder.read_text("ovx.cfg");
    std::string changed;
    for (size_t start = 0, end; (end = defaults.find("\r\n", start)) != defaults.npos; start = end + 2) {
        const std::string line = defaults.substr(start, end - start);
        const size_t equals = line.find('=');
        // The section heading has no equals sign and is copied as it is.
        if (equals == line.npos) {
            changed += line + "\r\n";
            continue;
        }
        const std::string key = line.substr(0, equals + 1), value = line.substr(equals + 1);
        std::string other;
        if (value == "true" || value == "false") {
            other = value == "true" ? "false" : "true";
        } else if (value.size() > 2 && value[2] == ' ') {
            // Byte lists are told by the space after two digits and keep their length: "3e 73 7b"
            // becomes "a5 5a 5a". This has to be tested before plain numbers, which also begin
            // with a hex digit.
            for (size_t i = 0; i < value.size(); i += 3) other += i ? " 5a" : "a5";
        } else if (key == "pc_model=") {
            // Short enough for the seven characters a model can have.
            other = "EPSON";
        } else if (value.empty() || !std::isxdigit(static_cast<unsigned char>(value[0]))) {
            // The second byte of this Shift JIS character is a backslash. The key makes each text
            // different, so mixed-up entries show, and its equals sign checks that a line is split
            // at the first one.
            other = "\x95\x5C" + key;
        } else {
            // Valid as decimal and as hex, and fits in a byte either way.
            other = "99";
        }
        changed += key + other + "\r\n";
    }
    folder.write("ovx.cfg", changed);
    settings_load();
    ASSERT_EQ(settings_save(), 0);
    EXPECT_EQ(folder.read_text("ovx.cfg"), changed);
}

}  // namespace
}  // namespace ovx
