// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reminders of the people's events that fall today or within their warning window.
#include "engine/report.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelmorra {

struct PeopleDatabase;

// Days of warning for a warning index: 1, 2, 3, 4, 5, 6, 7, 14, 31; 10 for any other index.
int WarningWindowDays(std::uint8_t warnIndex);

// One reminder: the person's display name and the message after it (" má dnes sviatok ..."), in
// Windows-1250.
struct EventReminder {
    std::string name;
    std::string message;
};

// The reminders of every enabled event of every record of `people` that falls on day `today` of the
// year or within its window ahead, in record and event order.
std::vector<EventReminder> EventReminders(const PeopleDatabase& people, int today);

// Appends an empty line, then two lines (name, message) for each of those reminders.
void AppendEventReminders(std::vector<ReportLine>& report, const PeopleDatabase& people, int today);

} // namespace kelmorra
