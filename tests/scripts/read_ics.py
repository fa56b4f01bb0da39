#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads an iCalendar file with the icalendar package, a parser of its own, and prints one line
per event, tab-separated: UID, the start (a date, or "not a date"), the rule, the summary and
the alarm's trigger in days ("-" without an alarm)."""
import datetime
import sys

import icalendar


def main(path):
    with open(path, 'rb') as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    print('VERSION', calendar.get('VERSION'), sep='\t')
    for event in calendar.walk('VEVENT'):
        start = event.decoded('DTSTART')
        if isinstance(start, datetime.datetime) or not isinstance(start, datetime.date):
            start = 'not a date'
        else:
            start = start.isoformat()
        rule = event.get('RRULE').to_ical().decode() if 'RRULE' in event else '-'
        alarms = event.walk('VALARM')
        trigger = '-'
        if alarms:
            delta = alarms[0].decoded('TRIGGER')
            trigger = str(delta.days) if delta.seconds == 0 else 'not whole days'
        print(str(event.get('UID')), start, rule, str(event.get('SUMMARY')), trigger, sep='\t')


if __name__ == '__main__':
    main(sys.argv[1])
