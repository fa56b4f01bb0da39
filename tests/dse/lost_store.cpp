// SPDX-License-Identifier: GPL-3.0-or-later
// The smallest program found in which GCC 12 at -O2 loses a store unless RTL dead-store
// elimination is off (-fno-dse, set in the top CMakeLists.txt for GCC before 13).
//
// MakePerson fills a local record and returns it; the caller copies it into the people table.
// A large temporary before it (the parsed name-day database) and the summary's temporaries after
// it share stack slots with that record, and the pass drops the stores of the surname: the table's
// record has surname length 0 instead of 5. The same source is right at -O0, with -fno-dse, with
// GCC 13 and with clang.
//
// Built with the project's flags this program must exit 0; to see the fault, build it with
// g++-12 -O2 and without -fno-dse.
#include "TestSupport.h"

#include "engine/namedaydb.h"
#include "engine/refresh.h"
#include "engine/summary.h"

#include <cstdio>

int main()
{
    using namespace kelmorra;
    using namespace kelmorra::test;
    NameDayDb = NameDayDatabase::Parse(NameDayImage({{"Sk", 1, {{60, "Roman"}}}}, "").bytes());
    PeopleDb.Persons[0] = MakePerson("J\xE1n", "Nov\xE1k");
    PeopleDb.Persons[0].Events[0] = MakeEvent(1, 2, "Narodeniny");
    const std::vector<ReportLine> none;
    const bool same = BuildMainSummary().report == none;
    const unsigned length = PeopleDb.Persons[0].Surname.length;
    std::printf("surname length %u (5 expected)%s\n", length, same ? ", empty report" : "");
    return length == 5 ? 0 : 1;
}
