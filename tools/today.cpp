// SPDX-License-Identifier: GPL-3.0-or-later
// today: what the main window shows for a day, as text, from the program's own start-up steps.
#include "tools/commands.h"

#include "engine/display.h"
#include "engine/refresh.h"
#include "engine/summary.h"
#include "engine/text.h"
#include "engine/today.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kelmorra::tool {
namespace {

// The folder ./run.sh keeps the user's files in (scripts/prepare-data-folder.sh).
std::string DefaultDataFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data)
        return std::string(data) + "/kelmorra";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/kelmorra";
}

CivilDate ParseDate(const std::string& text)
{
    bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-';
    for (std::size_t i = 0; shaped && i < text.size(); ++i)
        shaped = i == 4 || i == 7 || (text[i] >= '0' && text[i] <= '9');
    const int year = shaped ? std::atoi(text.substr(0, 4).c_str()) : 0;
    const int month = shaped ? std::atoi(text.substr(5, 2).c_str()) : 0;
    const int day = shaped ? std::atoi(text.substr(8, 2).c_str()) : 0;
    // A day the calendar has: 29 February only in a leap year, as the clock counts them.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > (month == 2 ? (leap ? 29 : 28) : MonthLengths[static_cast<std::size_t>(month)]))
        throw UsageError("--date takes a day as YYYY-MM-DD, not '" + text + "'");
    return {year, month, day};
}

// Keeps what the engine tells the main window.
class TextDisplay : public MainDisplay {
public:
    TextDisplay() { AttachMainDisplay(this); }
    ~TextDisplay() override { AttachMainDisplay(nullptr); }
    TextDisplay(const TextDisplay&) = delete;
    TextDisplay& operator=(const TextDisplay&) = delete;

    void ShowDate(const std::string& text) override { date = text; }
    void ShowTime(const std::string&) override {}
    void ShowSummary(const SummaryView& view) override
    {
        summary = view;
        shown = true;
    }
    void SetAlphaBlendValue(std::uint8_t) override {}
    void SetAlphaBlend(bool) override {}

    std::string date;
    SummaryView summary;
    bool shown = false;
};

// The window's texts in its order: the labels beside their captions, the great-days panel as
// its lines read, then the report box line by line.
void Print(const TextDisplay& display, std::ostream& out)
{
    const SummaryView& view = display.summary;
    const auto u = [](std::string_view cp1250) { return Utf8FromCp1250(cp1250); };
    const MainCaptions& c = kMainCaptions;
    out << u(c.today) << ' ' << u(display.date) << '\n'
        << u(c.calendar) << ' ' << u(view.calendarTitle) << '\n'
        << u(c.names) << ' ' << u(view.names) << '\n';
    if (!view.panelAndReportVisible)
        return;
    out << u(c.last) << ' ' << u(view.lastName) << '\n'
        << u(c.daysSince) << ' ' << view.lastDays << ' ' << u(c.daysSinceEnd) << ' ' << u(view.lastDescription) << '\n'
        << u(c.next) << ' ' << u(view.nextName) << '\n'
        << u(c.daysUntil) << ' ' << view.nextDays << ' ' << u(c.daysUntilEnd) << ' ' << u(view.nextDescription) << '\n'
        << '\n';
    for (const ReportLine& line : view.report)
        out << u(line.text) << '\n';
}

int RunToday(const Args& args, std::ostream& out)
{
    args.expectOperands(0, "");
    const std::string folder = args.single("--folder", DefaultDataFolder());
    if (args.has("--date"))
        FixCurrentDate(ParseDate(args.single("--date")));
    if (::chdir(folder.c_str()) != 0)
        throw ToolError(folder + ": " + std::strerror(errno));

    TextDisplay display;
    // The main window's creation: the settings with the people file, then the day.
    const char* step = "nastav.dat or the people file it names";
    try {
        LoadSettings();
        step = ChosenGreatDaysFile().empty() ? "ndata.dat" : "ndata.dat or the great days";
        RefreshToday();
    } catch (const std::exception& e) {
        throw ToolError(folder + ": " + Utf8FromCp1250(e.what()) + " (" + step + ")");
    }
    Print(display, out);
    return 0;
}

} // namespace

std::vector<Command> TodayCommands()
{
    return {
        {"today",
         "",
         "[--folder DIR] [--date YYYY-MM-DD]",
         "Prints, as UTF-8 text, what the main window shows for the day.",
         "The date, the main calendar and its names, the last and the next great day with their days,\n"
         "then every line of the report, the reminders included: the program's own start-up, run on\n"
         "the files of DIR. With the settings' \"show\" mode off only the first three lines come.\n\n"
         "Options:\n"
         "  --folder DIR        the data folder (default ${XDG_DATA_HOME:-$HOME/.local/share}/kelmorra,\n"
         "                      the one ./run.sh uses)\n"
         "  --date YYYY-MM-DD   the day to show (default today)\n",
         {"--folder", "--date"},
         RunToday},
    };
}

} // namespace kelmorra::tool
