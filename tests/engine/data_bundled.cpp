// SPDX-License-Identifier: GPL-3.0-or-later
// The data files the build bundles with the program, read with the program's own loaders in a
// folder laid out as the program finds it at start-up.
#include "TestSupport.h"

#include "engine/files.h"
#include "engine/greatdays.h"
#include "engine/namedaydb.h"
#include "engine/namesearch.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/settings.h"
#include "engine/summary.h"
#include "engine/text.h"
#include "engine/today.h"

namespace kelmorra::test {
namespace {

// SetUp copies these out of KELMORRA_DATA_DIR. The settings file names osobne.dat as its people
// file, so the two have to be bundled together.
const char* const kBundledFiles[] = {"ndata.dat", "wdata.dat", "sdata.dat", "readme.txt", "nastav.dat", "osobne.dat"};

// Windows-1250 of the UTF-8 literals below.
std::string W(std::string_view utf8) { return Cp1250FromUtf8(utf8); }

// The whole line has to match, so an extra or a missing name in a joined list counts as a miss.
bool HasLine(const std::vector<ReportLine>& report, const std::string& text)
{
    return std::any_of(report.begin(), report.end(), [&](const ReportLine& line) { return line.text == text; });
}

// Compares bytes, so both arguments must be in the same encoding.
bool Has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

class BundledData : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // copy_file throws when a source is missing or the target already exists, so an incomplete
        // data folder fails the test here and not later in a loader.
        for (const char* name : kBundledFiles)
            std::filesystem::copy_file(std::filesystem::path(KELMORRA_DATA_DIR) / name, folder() / name);
    }
};

TEST_F(BundledData, NameDayDatabaseOffersTheSlovakCalendarFirstAndHasNoEmptyEntry)
{
    // The load fills the global NameDayDb, which the checks below read through a reference.
    ASSERT_NO_THROW(LoadNameDayDb("ndata.dat"));
    const NameDayDatabase& db = NameDayDb;
    std::vector<std::string> offered;
    for (const int c : db.OfferedCalendars())
        offered.emplace_back(db.CalendarTitle(c));
    // The order matters as well as the titles: settings refer to a calendar by its position in
    // this list, so a swap would move the user's choice to another calendar.
    const std::vector<std::string> expected = {W("Slovenský"),  W("Český"),    W("Nemecký"),
                                               W("Chorvátsky"), W("Maďarský"), W("Poľský")};
    EXPECT_EQ(offered, expected);
    // One past the last table gives an empty title, not an error.
    EXPECT_EQ(db.CalendarTitle(db.calendarCount()), "");

    for (int c = 0; c < db.calendarCount(); ++c) {
        // Supplementary tables come after every offered one.
        EXPECT_EQ(db.kind(c), c < 6 ? 1 : 0) << "table " << c;
        // Day numbers start at 1. ASSERT stops at the first hole, which keeps one missing table
        // from producing hundreds of failures.
        for (int j = 1; j <= 365; ++j)
            ASSERT_FALSE(db.DayNames(c, j).empty()) << "table " << c << ", day " << j;
    }
    // The database knows only common years: January and February take 31 + 28 = 59 days, so day 60
    // is 1 March.
    EXPECT_EQ(db.dayDates(60).day, 1);
    EXPECT_EQ(db.dayDates(60).month, 3);
    EXPECT_EQ(db.dayDates(365).day, 31);
    EXPECT_EQ(db.dayDates(365).month, 12);
}

TEST_F(BundledData, OfferedTablesStartWithTheCheckedFirstNames)
{
    // Days whose first name was settled by a cross-check of further lists.
    struct Case {
        int offered; // position in calendars.txt
        unsigned day, month;
        const char* first;
    };
    // With the order checked above, 0 is the Slovak, 2 the German and 5 the Polish calendar. The
    // names are plain ASCII, so they need no conversion.
    const Case cases[] = {
        {0, 11, 6, "Jesika"},     {0, 15, 1, "Dobroslav"}, {5, 6, 1, "Kacper"},   {5, 24, 12, "Adam"},
        {5, 28, 2, "Roman"},      {5, 29, 3, "Marek"},     {5, 31, 5, "Aniela"},  {5, 22, 10, "Filip"},
        {5, 30, 12, "Eugeniusz"}, {2, 18, 3, "Eduard"},    {2, 11, 11, "Martin"}, {2, 6, 12, "Nikolaus"},
    };
    ASSERT_NO_THROW(LoadNameDayDb("ndata.dat"));
    const std::vector<int> offered = OfferedCalendars();
    // Must stop the test on failure, because the cases index this list up to 5.
    ASSERT_EQ(offered.size(), 6U);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.day) + "." + std::to_string(c.month) + " in " +
                     std::string(CalendarTitle(offered[c.offered])));
        // Compares the whole entry, so it also shows that an offered table holds just the first
        // name of the day; further names belong to the supplementary tables.
        EXPECT_EQ(DayNames(offered[c.offered], DayOfYear(c.day, c.month)), std::string_view(c.first));
    }
}

TEST_F(BundledData, GreatDaysFilesReadWhole)
{
    struct Case {
        const char* file;
        const char* first;
        const char* last;
    };
    // Held in a local because the case keeps only the pointer from c_str(), which has to stay
    // valid through the loop.
    const std::string kracun = W("Kračún (Koleda)");
    for (const Case& c :
         {Case{"wdata.dat", "Imbolc", "Yule (Jul)"}, Case{"sdata.dat", "Morena (Komoedica)", kracun.c_str()}}) {
        SCOPED_TRACE(c.file);
        // From the last day of the year the last festival is the final one in the file, and from
        // day 1 the next festival is the first one. A reader that stopped early would miss one of
        // the two names.
        TodayInfo.dayOfYear = 365;
        ASSERT_NO_THROW(LoadGreatDays(c.file, TodayInfo.dayOfYear));
        EXPECT_EQ(LastGreatDay.name.view(), c.last);
        TodayInfo.dayOfYear = 1;
        ASSERT_NO_THROW(LoadGreatDays(c.file, TodayInfo.dayOfYear));
        EXPECT_EQ(NextGreatDay.name.view(), c.first);
    }
}

TEST_F(BundledData, SettingsAndPeopleFileLoadAtStartUp)
{
    ASSERT_NO_THROW(LoadSettings());
    // Position 0 is the Slovak calendar, the first one offered.
    EXPECT_EQ(Settings.MainCalendar, 0);
    EXPECT_EQ(Settings.PeopleFile.view(), "osobne.dat");
    EXPECT_EQ(Settings.GreatDaySet, 0);
    EXPECT_EQ(Settings.AlphaOn, 0);
    EXPECT_EQ(Settings.ShowMode, 0);
    EXPECT_EQ(Settings.AlphaValue, 201);

    // The ticked flags are the Slovak and the Czech calendar of the bundled database.
    LoadNameDayDb("ndata.dat");
    const std::vector<int> offered = OfferedCalendars();
    std::vector<std::string> ticked;
    // A tick beyond the offered calendars turns into "(no calendar)" and fails the comparison,
    // where a plain index would read past the list.
    for (std::size_t k = 0; k < kLanguageFlags; ++k)
        if (Settings.ShowLanguage[k] != 0)
            ticked.emplace_back(k < offered.size() ? CalendarTitle(offered[k]) : "(no calendar)");
    EXPECT_EQ(ticked, (std::vector<std::string>{W("Slovenský"), W("Český")}));

    // No separate load comes before these checks: LoadSettings also reads the people file that the
    // settings name.
    EXPECT_EQ(PeopleDb.PersonCount, 0);
    ASSERT_EQ(PeopleDb.GroupCount, 4);
    std::vector<std::string> groups;
    for (int g = 0; g < 4; ++g)
        groups.emplace_back(PeopleDb.Groups.names[g].view());
    EXPECT_EQ(groups, (std::vector<std::string>{"* nezaradene", "Rodina", "Priatelia", W("Práca")}));
}

TEST_F(BundledData, ReadmeIsWindows1250WithCrLf)
{
    const std::string text = ReadWholeFile(SystemPath("readme.txt"), 1 << 20);
    // Stops here on an empty file, since size() - 2 further down would wrap around and make substr
    // throw.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Cp1250FromUtf8(Utf8FromCp1250(text)), text) << "a byte Windows-1250 does not assign";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool lf = text[i] == '\n', cr = text[i] == '\r';
        // The two checks together allow CR and LF only as a pair. In "a\r\r\n" the LF is fine, but
        // the CR at byte 1 is followed by another CR and fails.
        ASSERT_FALSE(lf && (i == 0 || text[i - 1] != '\r')) << "bare LF at byte " << i;
        ASSERT_FALSE(cr && (i + 1 == text.size() || text[i + 1] != '\n')) << "bare CR at byte " << i;
    }
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // The expected phrases are UTF-8 literals, so the text is converted before it is searched.
    const std::string utf8 = Utf8FromCp1250(text);
    EXPECT_TRUE(Has(utf8, "História verzií"));
    EXPECT_TRUE(Has(utf8, "Kelmorra v1.2.1"));
    EXPECT_TRUE(Has(utf8, "Kelmorra v1.0.0"));
}

// 29 June is day 180. Litha on day 172 gives 8 days back and Lughnasadh on day 213 gives 33 ahead;
// in the other set the next festival is on day 201, 21 days ahead.
TEST_F(BundledData, MainWindowShowsTodaysSlovakNamesAndGreatDays)
{
    struct Case {
        std::int32_t set;
        const char* lastName;
        const char* lastDays;
        const char* nextName;
        const char* nextDays;
    };
    const std::string perun = W("Perúnov deň");
    for (const Case& c : {Case{0, "Litha", "8", "Lughnasadh (Lammas)", "33"},
                          Case{1, "Kupadlo (Kupalova noc)", "8", perun.c_str(), "21"}}) {
        SCOPED_TRACE(c.set);
        // Clears what the previous case left in the globals, so the second festival set can't pass
        // on results of the first.
        ResetEngineState();
        LoadSettings();
        // Has to follow LoadSettings, which would put back the stored 0, and come before
        // RefreshToday, whose festivals depend on it.
        Settings.GreatDaySet = c.set;
        FixCurrentDate(CivilDate{2025, 6, 29});
        ASSERT_NO_THROW(RefreshToday());

        const SummaryView view = BuildMainSummary();
        // The 2025 official calendar has three names on 29 June; the second and third come from
        // the supplementary tables of the same title.
        EXPECT_EQ(view.names, "Peter, Pavol, Petra");
        EXPECT_EQ(view.calendarTitle, W("Slovenský"));
        EXPECT_TRUE(HasLine(view.report, W("Slovenský: Peter, Pavol, Petra")));
        // The Czech line is in the report because the bundled settings tick that calendar.
        EXPECT_TRUE(HasLine(view.report, W("Český: Petr, Pavel")));
        EXPECT_EQ(view.lastName, c.lastName);
        EXPECT_EQ(view.lastDays, c.lastDays);
        EXPECT_EQ(view.nextName, c.nextName);
        EXPECT_EQ(view.nextDays, c.nextDays);
    }
}

TEST_F(BundledData, NameSearchFindsEverySlovakNameOfTheDay)
{
    LoadNameDayDb("ndata.dat");
    for (const char* name : {"Peter", "Pavol", "Petra"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> lines;
        for (const NameDayHit& hit : FindNameDayHits(NameDayDb, name))
            lines.push_back(NameDayHitLine(NameDayDb, hit));
        // Petra and Pavol stand in supplementary tables, yet the line carries the same title as
        // the main one. Other hits are allowed, since a name may have days in other calendars.
        EXPECT_NE(std::find(lines.begin(), lines.end(), W("Slovenský 29. 6")), lines.end());
    }
}

TEST_F(BundledData, NameSearchFindsEduardInTheGermanCalendar)
{
    LoadNameDayDb("ndata.dat");
    // Keeps the order in which the search returns its hits, so the comparison below also fixes
    // March before October.
    const auto germanLines = [](const char* name) {
        std::vector<std::string> lines;
        for (const NameDayHit& hit : FindNameDayHits(NameDayDb, name))
            if (const std::string line = NameDayHitLine(NameDayDb, hit); line.starts_with(W("Nemecký")))
                lines.push_back(line);
        return lines;
    };
    EXPECT_EQ(germanLines("Eduard"), (std::vector<std::string>{W("Nemecký 18. 3"), W("Nemecký 13. 10")}));
    // Only lines of the German calendar count here; a similar spelling must not bring up the days
    // of Eduard.
    EXPECT_EQ(germanLines("Edward"), std::vector<std::string>{});
}

} // namespace
} // namespace kelmorra::test
