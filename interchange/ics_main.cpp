// kelmorra-ics: writes the people's events as an iCalendar file for the program and the data tool,
// which run it by its path beside them: a request on standard input (CalendarRequest), the
// calendar on standard output. Exit status 0 done, 1 for a request it cannot read.
#include "interchange/calendarprogram.h"
#include "interchange/icalendar.h"

#include <exception>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

int main()
{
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
