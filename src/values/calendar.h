#pragma once

#include "values/date.h"

// Calendar questions about points in time, answered in the user's current time zone with the
// Gregorian calendar. They read the zone afresh on every call, so a change of the system
// settings takes effect at once. Results that name a time of day fall on whole seconds.

Date dayStart(const Date &date);
// 23:59:59 of the date's calendar day.
Date dayEnd(const Date &date);
// The start of the calendar day before; on the day after a change of daylight saving time that
// is 23 or 25 hours earlier, not 24.
Date yesterdayStart(const Date &date);

Date hourStart(const Date &date);
Date minuteStart(const Date &date);
// The next full minute when the date lies inside a minute (also only by a fraction of a
// second), else the date itself.
Date minuteEnd(const Date &date);
// Minutes rounded down or up to a multiple of five, seconds dropped; rounding up from minute 56
// or later gives minute 0 of the next hour (and of the next day after 23:55).
Date last5minutes(const Date &date);
Date next5minutes(const Date &date);

// The start of the week that holds the date, the week beginning on weekStartDay().
Date weekStart(const Date &date);
// The start of the following week minus one second.
Date weekEnd(const Date &date);
Date monthStart(const Date &date);
Date monthEnd(const Date &date);
Date yearStart(const Date &date);
Date yearEnd(const Date &date);

// The first day of the week, 1 = Sunday to 7 = Saturday: the user setting "weekStart" when it
// holds one of the seven known names, else the first day of the week of the system locale.
int weekStartDay();

bool isEqualToDateIgnoringTime(const Date &date, const Date &other);
bool isToday(const Date &date);
bool isTomorrow(const Date &date);
bool isYesterday(const Date &date);

// Whole minutes, hours or days from the other date to this one, truncated towards zero.
qint64 minutesAfterDate(const Date &date, const Date &other);
qint64 hoursAfterDate(const Date &date, const Date &other);
qint64 daysAfterDate(const Date &date, const Date &other);
