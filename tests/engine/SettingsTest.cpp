// SPDX-License-Identifier: GPL-3.0-or-later
// The settings record and nastav.dat, on files written here at the offsets of the record.
#include "TestSupport.h"

#include "engine/errors.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/settings.h"

namespace kelmorra::test {
namespace {

// nastav.dat, 176 bytes.
constexpr std::size_t kAlphaOn = 0;
constexpr std::size_t kAlphaValue = 1;
// Two bytes lie between AlphaValue at 1 and the four-byte MainCalendar at 4. The fixture marks
// them so that a round trip shows whether they are kept.
constexpr std::size_t kGap1 = 2;
constexpr std::size_t kMainCalendar = 4;
constexpr std::size_t kShowMode = 8;
// A length byte and room for 32 characters, so the field covers bytes 9 to 41.
constexpr std::size_t kPeopleFile = 9;
constexpr std::size_t kGap2 = 42;
constexpr std::size_t kGreatDaySet = 44;
// One byte per flag, 128 of them: 48 + 128 = 176, so the last flag is the last byte of the file.
constexpr std::size_t kShowLanguage = 48;
constexpr std::size_t kSettingsSize = 176;

// Every field set, and odd bytes where the program reads nothing.
ByteImage SettingsFixture()
{
    ByteImage image(kSettingsSize);
    image.u8(kAlphaOn, 1).u8(kAlphaValue, 150).u8(kGap1, 0xAA).u8(kGap1 + 1, 0xBB);
    // 258 does not fit in one byte (it is 1 * 256 + 2), so a load that kept only the low byte
    // would read 2.
    image.i32(kMainCalendar, 258).u8(kShowMode, 1);
    // The fill has to come first: it covers all 32 character positions and would overwrite the
    // name if it ran after pstr.
    image.fill(kPeopleFile + 1, 32, 'Z').pstr(kPeopleFile, "ludia.dat");
    image.u8(kGap2, 0xCC).u8(kGap2 + 1, 0xDD).i32(kGreatDaySet, -1);
    image.u8(kShowLanguage + 0, 1).u8(kShowLanguage + 2, 7).u8(kShowLanguage + 127, 1);
    return image;
}

// A people file with no records and two groups.
std::string PeopleFixture()
{
    ByteImage image(1058);
    // Byte 1 is the group count, and the names start at byte 2, 33 bytes apart. Byte 0 stays 0 for
    // no records.
    image.u8(1, 2).pstr(2, "Ostatn\xED").pstr(2 + 33, "Rodina");
    return image.bytes();
}

class SettingsTest : public EngineTest {};

TEST_F(SettingsTest, LoadsEveryFieldAndSavesBackTheSameBytes)
{
    WriteFile("nastav.dat", SettingsFixture().bytes());
    WriteFile("ludia.dat", PeopleFixture());
    RecordingDisplay display;

    LoadSettings();

    EXPECT_EQ(Settings.AlphaOn, 1);
    EXPECT_EQ(Settings.AlphaValue, 150);
    EXPECT_EQ(Settings.MainCalendar, 258);
    EXPECT_EQ(Settings.ShowMode, 1);
    EXPECT_EQ(Settings.PeopleFile.str(), "ludia.dat");
    EXPECT_EQ(Settings.GreatDaySet, -1);
    EXPECT_EQ(Settings.ShowLanguage[0], 1);
    EXPECT_EQ(Settings.ShowLanguage[1], 0);
    EXPECT_EQ(Settings.ShowLanguage[2], 7);
    EXPECT_EQ(Settings.ShowLanguage[127], 1);
    EXPECT_EQ(display.calls, (std::vector<std::string>{"alpha value 150", "alpha on"}));
    EXPECT_EQ(PeopleDb.GroupCount, 2);
    // The file calls group 0 by another name, so this text comes from the load and not from the
    // file.
    EXPECT_EQ(PeopleDb.Groups.names[0].str(), "* nezaradene");
    EXPECT_EQ(PeopleDb.Groups.names[1].str(), "Rodina");

    // With the old file gone, the bytes compared below can only come from SaveSettings.
    std::remove("nastav.dat");
    SaveSettings();
    // The comparison covers the gap bytes too, so they must survive both the load and the save.
    EXPECT_EQ(ReadFile("nastav.dat"), SettingsFixture().bytes());
}

TEST_F(SettingsTest, TransparencyGoesToTheDisplayBeforeThePeopleFileIsRead)
{
    struct Row {
        const char* name;
        std::uint8_t alphaOn, alphaValue;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"blending on", 1, 201, {"alpha value 201", "alpha on"}},
        {"blending off still sets the value", 0, 80, {"alpha value 80", "alpha off"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs empty groups at the start, or the check on group 0 would say nothing
        // about this load.
        ResetEngineState();
        ByteImage image(kSettingsSize);
        image.u8(kAlphaOn, row.alphaOn).u8(kAlphaValue, row.alphaValue).pstr(kPeopleFile, "missing.dat");
        WriteFile("nastav.dat", image.bytes());
        RecordingDisplay display;

        // The people file is missing: the error comes after the transparency and before group 0.
        EXPECT_TRUE(Raises<InOutError>([] { LoadSettings(); }, "File not found"));

        EXPECT_EQ(display.calls, row.calls);
        EXPECT_EQ(PeopleDb.Groups.names[0].length, 0);
    }
}

TEST_F(SettingsTest, AShortFileFillsTheFrontAndLoadsNoPeopleFile)
{
    WriteFile("nastav.dat", SettingsFixture().bytes().substr(0, 100));
    // The people file exists and its name lies within the 100 bytes read, so an empty PeopleDb
    // below means that the load stopped before reaching it.
    WriteFile("ludia.dat", PeopleFixture());
    RecordingDisplay display;

    EXPECT_TRUE(Raises<InOutError>([] { LoadSettings(); }, "Read beyond end of file"));

    EXPECT_EQ(Settings.AlphaValue, 150);
    EXPECT_EQ(Settings.MainCalendar, 258);
    EXPECT_EQ(Settings.PeopleFile.str(), "ludia.dat");
    EXPECT_EQ(Settings.GreatDaySet, -1);
    EXPECT_EQ(Settings.ShowLanguage[0], 1);
    EXPECT_EQ(Settings.ShowLanguage[2], 7);
    EXPECT_EQ(Settings.ShowLanguage[127], 0); // byte 175, behind the 100 read
    // The record is viewed as raw bytes, which works because its layout in memory is that of the
    // file. The 100 bytes read match the fixture and the other 76 stay zero.
    const std::string image(reinterpret_cast<const char*>(&Settings), sizeof Settings);
    EXPECT_EQ(image.substr(0, 100), SettingsFixture().bytes().substr(0, 100));
    EXPECT_EQ(image.substr(100), std::string(76, '\0'));
    EXPECT_TRUE(display.calls.empty());
    EXPECT_EQ(PeopleDb.GroupCount, 0);
    EXPECT_EQ(PeopleDb.Groups.names[0].length, 0);
}

TEST_F(SettingsTest, ALongerFileLoadsAndSavesBackAt176Bytes)
{
    WriteFile("nastav.dat", SettingsFixture().bytes() + std::string(24, '\x55'));
    WriteFile("ludia.dat", PeopleFixture());

    LoadSettings();
    EXPECT_EQ(Settings.ShowLanguage[127], 1);
    // The file on disk is 200 bytes long here and is not removed first, so the save has to shorten
    // it to 176.
    SaveSettings();

    EXPECT_EQ(ReadFile("nastav.dat"), SettingsFixture().bytes());
}

TEST_F(SettingsTest, AMissingFileLeavesEverythingZeroAndLoadsNoPeopleFile)
{
    // This is the default people file name. With the file present, falling back to the defaults
    // and loading it would show up in PeopleDb.
    WriteFile("osobne.dat", PeopleFixture());
    RecordingDisplay display;

    EXPECT_TRUE(Raises<InOutError>([] { LoadSettings(); }, "File not found"));

    EXPECT_TRUE(SameBytes(Settings, SettingsRecord{}));
    EXPECT_TRUE(display.calls.empty());
    EXPECT_TRUE(SameBytes(PeopleDb, PeopleDatabase{}));
}

TEST_F(SettingsTest, DefaultsTouchOnlyTheirFields)
{
    SettingsRecord record;
    // A non-zero filler tells a field that was set to 0 from one that was never touched.
    FillBytes(record, 0x7E);
    ApplyDefaultSettings(record);
    EXPECT_EQ(record.MainCalendar, 0);
    EXPECT_EQ(record.PeopleFile.str(), "osobne.dat");
    EXPECT_EQ(record.GreatDaySet, 0);
    EXPECT_EQ(record.AlphaOn, 0);
    EXPECT_EQ(record.ShowMode, 0);
    EXPECT_EQ(record.AlphaValue, 201);
    EXPECT_EQ(record.gap1[0], 0x7E);
    EXPECT_EQ(record.ShowLanguage[0], 0x7E);
}

} // namespace
} // namespace kelmorra::test
