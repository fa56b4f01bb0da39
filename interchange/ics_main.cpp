// SPDX-License-Identifier: GPL-3.0-or-later
// kelmorra-ics: writes the people's events as an iCalendar file for the program and the data tool,
// which run it by its path beside them: a request on standard input (CalendarRequest), the
// calendar on standard output. Exit status 0 done, 1 for a request it cannot read, 2 for an argument
// other than --help.
#include "interchange/calendarprogram.h"
#include "interchange/icalendar.h"

#include <exception>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    const std::string usage = "Usage: kelmorra-ics [--help]\n"
                              "Writes the people of a Kelmorra people file as an iCalendar file, for kelmorra and\n"
                              "kelmorra-data, which run it: the request on standard input, the calendar on\n"
                              "standard output. Not meant to be run by hand.\n";
    if (argc > 1) {
        const std::string word = argv[1];
        const bool help = argc == 2 && (word == "--help" || word == "-h");
        (help ? std::cout : std::cerr) << usage;
        return help ? 0 : 2;
    }
    try {
        std::ios::sync_with_stdio(false);
        const std::string request((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        auto read = std::make_unique<kelmorra::interchange::ReadRequest>();
        kelmorra::interchange::ReadCalendarRequest(request, *read);
        const std::string calendar = kelmorra::interchange::PeopleCalendar(read->people, read->options);
        std::cout.write(calendar.data(), static_cast<std::streamsize>(calendar.size()));
        std::cout.flush();
        return std::cout ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "kelmorra-ics: " << error.what() << '\n';
        return 1;
    }
}
