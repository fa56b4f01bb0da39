// SPDX-License-Identifier: GPL-3.0-or-later
// The name-day database loader, on files written here at the offsets of the format.
#include "TestSupport.h"

#include "engine/errors.h"
#include "engine/namedaydb.h"
#include "engine/refresh.h"

#include <cstdio>

namespace kelmorra::test {
namespace {

using NameDayDbTest = EngineTest;

// Days not listed get the filler 'x', so an empty text read from this image comes from the blank
// calendar or from an index out of range. The blank calendar has a title in the image but no table
// of its own.
ByteImage TwoCalendars()
{
    // clang-format off
    return NameDayImage({{"Slovensk\xFD", 1, {{1, "Nov\xFD rok"}, {60, "Roman"}, {365, "Silvester"}}},
                         {"\xC8" "esk\xFD", 1, {{60, "Horym\xEDr"}}}},
                        "Pr\xE1zdny");
    // clang-format on
}

TEST_F(NameDayDbTest, LoadsTwoCalendarsAndAddsTheBlankOne)
{
    const ByteImage image = TwoCalendars();
    // A table takes 365 entries of 21 bytes, a length byte and 20 characters, which is 7665. With
    // the head and the fixed part behind the tables the file has 73168 bytes.
    ASSERT_EQ(image.size(), 6838u + 2 * 7665u + 51000u);
    WriteFile("ndata.dat", image.bytes());

    LoadNameDayDb("ndata.dat");

    EXPECT_EQ(NameDayDb.calendarCount(), 2);
    EXPECT_EQ(CalendarTitle(0), "Slovensk\xFD");
    EXPECT_EQ(CalendarTitle(1), "\xC8"
                                "esk\xFD");
    // The blank calendar stands right behind the real ones, at the index equal to the count, and
    // is neither counted nor offered.
    EXPECT_EQ(CalendarTitle(2), "Pr\xE1zdny");
    EXPECT_EQ(DayNames(0, 1), "Nov\xFD rok");
    EXPECT_EQ(DayNames(0, 60), "Roman");
    EXPECT_EQ(DayNames(0, 365), "Silvester");
    EXPECT_EQ(DayNames(0, 2), "x");
    EXPECT_EQ(DayNames(1, 60), "Horym\xEDr");
    // Day 60 is 1 March: the numbering has no 29 February.
    EXPECT_EQ(NameDayDb.dayDates(60).day, 1);
    EXPECT_EQ(NameDayDb.dayDates(60).month, 3);
    EXPECT_EQ(NameDayDb.dayDates(365).day, 31);
    EXPECT_EQ(NameDayDb.dayDates(365).month, 12);
    EXPECT_EQ(OfferedCalendars(), (std::vector<int>{0, 1}));
    // DayNames also gives an empty text for a table that does not exist, so the size is what
    // proves the blank table is there.
    ASSERT_EQ(NameDayDb.nameTables.size(), 3u);
    for (int j = 1; j <= 365; ++j)
        ASSERT_EQ(DayNames(2, j), "") << "blank calendar, day " << j;
}

TEST_F(NameDayDbTest, NoCalendarsLeavesOnlyTheBlankOne)
{
    const ByteImage image = NameDayImage({}, "Pr\xE1zdny");
    ASSERT_EQ(image.size(), 6838u + 51000u);
    WriteFile("ndata.dat", image.bytes());

    LoadNameDayDb("ndata.dat");

    EXPECT_EQ(NameDayDb.calendarCount(), 0);
    EXPECT_TRUE(OfferedCalendars().empty());
    // Without calendars the count is 0, so the blank one moves to index 0.
    EXPECT_EQ(CalendarTitle(0), "Pr\xE1zdny");
    EXPECT_EQ(NameDayDb.nameTables.size(), 1u);
    EXPECT_EQ(DayNames(0, 100), "");
}

TEST_F(NameDayDbTest, OnlyKindOneIsOffered)
{
    // 0x0101 has a low byte of 1: the kind is the whole 16-bit number.
    WriteFile("ndata.dat", NameDayImage({{"A", 1}, {"B", 2}, {"C", 0x0101}, {"D", 0}, {"E", 1}}).bytes());
    LoadNameDayDb("ndata.dat");
    // A and E are left; C has the number 257 and is not offered.
    EXPECT_EQ(OfferedCalendars(), (std::vector<int>{0, 4}));
    EXPECT_EQ(NameDayDb.kind(1), 2);
    EXPECT_EQ(NameDayDb.kind(2), 0x0101);
}

TEST_F(NameDayDbTest, BytesAfterTheDescriptorsAreIgnored)
{
    std::string bytes = TwoCalendars().bytes();
    bytes += "trailing bytes";
    WriteFile("ndata.dat", bytes);
    LoadNameDayDb("ndata.dat");
    EXPECT_EQ(DayNames(1, 60), "Horym\xEDr");
}

TEST_F(NameDayDbTest, ATextWithADamagedLengthByteReadsAsItsWidth)
{
    ByteImage image = TwoCalendars();
    // The length byte stands at the offset and the characters one byte behind it. 255 and 21 are
    // both over the width of 20; taken at its word, 21 would pull in the length byte of the next
    // day's entry.
    image.raw(ndata::TitleOffset(0) + 1, "ABCDEFGHIJKLMNOPQRST").u8(ndata::TitleOffset(0), 0xFF);
    image.raw(ndata::EntryOffset(1, 5) + 1, "abcdefghijklmnopqrst").u8(ndata::EntryOffset(1, 5), 21);
    WriteFile("ndata.dat", image.bytes());
    LoadNameDayDb("ndata.dat");
    EXPECT_EQ(CalendarTitle(0), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(DayNames(1, 5), "abcdefghijklmnopqrst");
}

TEST_F(NameDayDbTest, NothingIsReadOutsideTheTablesThatExist)
{
    WriteFile("ndata.dat", TwoCalendars().bytes());
    LoadNameDayDb("ndata.dat");
    // Title slot 3 exists in the file but titles no calendar.
    EXPECT_EQ(CalendarTitle(3), "");
    EXPECT_EQ(CalendarTitle(-1), "");
    EXPECT_EQ(DayNames(3, 1), "");
    EXPECT_EQ(DayNames(-1, 1), "");
    EXPECT_EQ(DayNames(0, 0), "");
    EXPECT_EQ(DayNames(0, 366), "");
    EXPECT_EQ(NameDayDb.dayDates(0).month, 0);
    EXPECT_EQ(NameDayDb.dayDates(366).month, 0);
    // Index 2 is the blank calendar, which has a title and a table but no kind.
    EXPECT_EQ(NameDayDb.kind(2), 0);
}

TEST_F(NameDayDbTest, LoadingTwiceGivesTheSameDatabase)
{
    WriteFile("ndata.dat", TwoCalendars().bytes());
    LoadNameDayDb("ndata.dat");
    const std::string first = NameDayDb.Serialize();
    // The blank table is not part of the serialized bytes, so the tables are copied and compared
    // on their own.
    const std::vector<NameTable> tables = NameDayDb.nameTables;

    LoadNameDayDb("ndata.dat");

    EXPECT_EQ(NameDayDb.Serialize(), first);
    ASSERT_EQ(NameDayDb.nameTables.size(), tables.size());
    for (std::size_t c = 0; c < tables.size(); ++c)
        EXPECT_TRUE(SameBytes(NameDayDb.nameTables[c], tables[c])) << "table " << c;
}

TEST_F(NameDayDbTest, ASmallerDatabaseAfterALargerOneHasAnEmptyBlankTable)
{
    WriteFile("ndata.dat", TwoCalendars().bytes());
    LoadNameDayDb("ndata.dat");
    WriteFile("ndata.dat", NameDayImage({{"Slovensk\xFD", 1, {{60, "Roman"}}}}).bytes());

    LoadNameDayDb("ndata.dat");

    ASSERT_EQ(NameDayDb.nameTables.size(), 2u);
    // Index 1 held the second calendar before, with a name on day 60 and the filler on day 2.
    // Either would show if old table contents survived.
    EXPECT_EQ(DayNames(1, 60), "");
    EXPECT_EQ(DayNames(1, 2), "");
}

TEST_F(NameDayDbTest, TheImageOfALoadedDatabaseIsTheFileItCameFrom)
{
    // Also the bytes the program does not interpret: the free byte and the day dates' last two.
    ByteImage image = TwoCalendars();
    // A day date takes 4 bytes, day and month first, so this sets the last two of day 10.
    image.u8(ndata::kFreeByte, 0xA7).u16(ndata::kDayDates + 4 * 9 + 2, 0xBEEF);
    image.u8(ndata::DescriptorOffset(2, 1) + 199, 0x42);
    EXPECT_EQ(NameDayDatabase::Parse(image.bytes()).Serialize(), image.bytes());
}

TEST_F(NameDayDbTest, AFailedLoadRaisesAndLeavesThePreviousDatabaseWhole)
{
    struct Row {
        const char* name;
        std::optional<std::string> file; // nullopt: no file at all
        const char* message;
    };
    std::string oneShort = NameDayImage({{"Nov\xFD", 1, {{1, "Adam"}}}}).bytes();
    oneShort.pop_back();
    // The count says 3 while two tables follow, so the loader needs 7665 bytes more than the file
    // has.
    ByteImage countTooLarge = NameDayImage({{"Nov\xFD", 1}, {"Nov\xFD", 1}});
    countTooLarge.u8(0, 3);
    const Row rows[] = {
        {"missing file", std::nullopt, "File not found"},
        {"file one byte short", oneShort, "Read beyond end of file"},
        {"count larger than the file holds", countTooLarge.bytes(), "Read beyond end of file"},
        {"file shorter than its head", std::string(6837, '\0'), "Read beyond end of file"},
        {"empty file", std::string(), "Read beyond end of file"},
    };
    WriteFile("good.dat", TwoCalendars().bytes());
    LoadNameDayDb("good.dat");
    const std::string before = NameDayDb.Serialize();

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the file of the row before; without this the missing-file row would depend on
        // its place in the list.
        std::remove("ndata.dat");
        if (row.file)
            WriteFile("ndata.dat", *row.file);

        EXPECT_TRUE(Raises<InOutError>([] { LoadNameDayDb("ndata.dat"); }, row.message));

        EXPECT_EQ(NameDayDb.Serialize(), before);
        EXPECT_EQ(NameDayDb.nameTables.size(), 3u);
        EXPECT_EQ(DayNames(1, 60), "Horym\xEDr");
    }
}

} // namespace
} // namespace kelmorra::test
