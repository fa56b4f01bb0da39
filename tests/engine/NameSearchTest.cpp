// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the name days of a first name in every calendar of the database.
#include "TestSupport.h"

#include "engine/namedaydb.h"
#include "engine/namesearch.h"

namespace kelmorra::test {
namespace {

// 334 days come before December in a year of 365, and 334 + 24 = 358.
constexpr int k24December = 358;

// A hit without its date, so that rows can state calendar and day number alone. Comparing vectors
// of hits needs the equality operator.
struct Hit {
    int calendar;
    int dayNo;
    friend bool operator==(const Hit&, const Hit&) = default;
    friend void PrintTo(const Hit& hit, std::ostream* os) { *os << "{" << hit.calendar << ", " << hit.dayNo << "}"; }
};

// Searches the program's database, so the fixture must have filled it first. The order of the hits
// is kept, as the rows check it.
std::vector<Hit> HitsOf(std::string_view name)
{
    std::vector<Hit> hits;
    for (const NameDayHit& hit : FindNameDayHits(NameDayDb, name))
        hits.push_back({hit.Calendar, hit.DayNo});
    return hits;
}

class NameSearchTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // clang-format off
        ByteImage image = NameDayImage(
            {
                {"Slovensk\xFD", 1, {{k24December, "Adam"}, {200, "Peter, Pavol"}, {100, "Eva"}}},
                {"\xC8" "esk\xFD", 1, {{k24December, "Adam"}, {300, "Jana"}, {40, "Jana"}}},
                {"Ma\xEF" "arsk\xFD", 2, {{k24December, "Adam"}}},
                {"Slovensk\xFD", 0, {{5, ""}}},
            },
            "Pr\xE1zdny");
        // clang-format on
        // A database may give a day number any date; the hits take the file's.
        image.u8(ndata::kDayDates + 4 * 99, 29).u8(ndata::kDayDates + 4 * 99 + 1, 2);
        // Entry 99 counted from 0 is day 100, the day of Eva and by the calendar 10 April; its
        // date bytes now say 29 February. The names above are listed out of day order, so the
        // order of the hits is not that of the list.
        NameDayDb = NameDayDatabase::Parse(image.bytes());
    }
};

TEST_F(NameSearchTest, FindsWholeEntriesInCalendarAndDayOrder)
{
    struct Row {
        const char* name;
        const char* searched;
        std::vector<Hit> hits;
    };
    // The comparison takes the whole entry byte for byte. The blank calendar has index 4 and 365
    // empty entries, which an empty name must not report.
    const Row rows[] = {
        {"a name in three calendars, the one not offered included",
         "Adam",
         {{0, k24December}, {1, k24December}, {2, k24December}}},
        {"two days of one calendar in day order", "Jana", {{1, 40}, {1, 300}}},
        {"another letter case finds nothing", "adam", {}},
        {"a trailing space finds nothing", "Adam ", {}},
        {"one of several names in an entry finds nothing", "Peter", {}},
        {"the whole entry of several names is found", "Peter, Pavol", {{0, 200}}},
        {"an empty name finds the empty entries but not the blank calendar's", "", {{3, 5}}},
        {"a name nowhere finds nothing", "Zoltan", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HitsOf(row.searched), row.hits);
    }
}

TEST_F(NameSearchTest, AHitTakesItsDateFromTheDatabase)
{
    const std::vector<NameDayHit> adam = FindNameDayHits(NameDayDb, "Adam");
    // The checks below index the first hit, so an empty result must stop here.
    ASSERT_FALSE(adam.empty());
    EXPECT_EQ(adam[0].Day, 24);
    EXPECT_EQ(adam[0].Month, 12);
    const std::vector<NameDayHit> eva = FindNameDayHits(NameDayDb, "Eva");
    ASSERT_EQ(eva.size(), 1u);
    EXPECT_EQ(eva[0].Day, 29);
    EXPECT_EQ(eva[0].Month, 2);
}

TEST_F(NameSearchTest, EveryHitIsKeptBeyond51)
{
    NameDayDb = NameDayDatabase::Parse(NameDayImage({{"A", 1, {}, "J\xE1n"}, {"B", 0, {}, "J\xE1n"}}).bytes());
    const std::vector<NameDayHit> hits = FindNameDayHits(NameDayDb, "J\xE1n");
    // Two tables of 365 days filled with one name give 730 hits, with index 364 the last day of
    // the first calendar and 365 the first of the second.
    ASSERT_EQ(hits.size(), 730u);
    EXPECT_EQ(hits[364].Calendar, 0);
    EXPECT_EQ(hits[364].DayNo, 365);
    EXPECT_EQ(hits[365].Calendar, 1);
    EXPECT_EQ(hits[365].DayNo, 1);
    EXPECT_EQ(hits.back().Day, 31);
    EXPECT_EQ(hits.back().Month, 12);
}

TEST_F(NameSearchTest, AHitLineIsTitleDayAndMonth)
{
    EXPECT_EQ(NameDayHitLine(NameDayDb, FindNameDayHits(NameDayDb, "Adam").at(0)), "Slovensk\xFD 24. 12");
    // The first Jana is day 40, 31 + 9, so 9 February. Numbers have no leading zero and no dot
    // follows the month.
    EXPECT_EQ(NameDayHitLine(NameDayDb, FindNameDayHits(NameDayDb, "Jana").at(0)), "\xC8"
                                                                                   "esk\xFD 9. 2");
}

} // namespace
} // namespace kelmorra::test
