/*
 * Formats a spreadsheet date-time serial through a section's tokens. The serial is rounded once to
 * the finest unit the tokens show and split into a day count and a time of day. The day count is
 * then mapped to a civil date and weekday under the 1900 or 1904 system. Each token appends its
 * field, so every field comes from the same rounded instant.
 */
#include "DateFormat.h"

#include <cmath>

#include "FormatTokens.h"

namespace {

struct TCivil {
    long long Year;
    int Month;
    int Day;
};

// Days since 1970-01-01 to the civil date (the proleptic Gregorian calendar).
TCivil CivilFromDays(long long z) {
    // Shifts the count so that years run March to February (mp 0 is March), which puts each leap
    // day at a year's end; eras are 146097 days, 400 Gregorian years.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next civil year, since the shifted year starts in March.
    return {y + (m <= 2), m, d};
}

constexpr long long kDays1899_12_30 = -25569;  // days from 1970-01-01
constexpr long long kDays1904_01_01 = -24107;

std::string Padded(long long value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    }
    return text;
}

}  // namespace

std::optional<std::string> FormatDate(const TSection& section, double serial, TDateSystem dates) {
    if (serial < 0 || serial >= 2958466) {
        return std::nullopt;  // before the epoch or past 9999-12-31: no date to show
    }
    // The deepest sub-second token sets the rounding precision for the whole value.
    int subDigits = 0;
    bool twelve = false;
    for (const TToken& token : section.Tokens) {
        if (token.Kind == TTokenKind::tkSubSecond) {
            subDigits = std::max(subDigits, token.Count);
        }
        twelve = twelve || token.Kind == TTokenKind::tkAmPm;
    }
    long long unitsPerSecond = 1;
    for (int k = 0; k < subDigits; ++k) {
        unitsPerSecond *= 10;
    }
    const long long unitsPerDay = 86400 * unitsPerSecond;
    // Rounding once at that precision lets 59.996 s shown as ss.00 carry into the next minute, and
    // every field sees the carry.
    const auto total =
        static_cast<long long>(std::llround(serial * static_cast<double>(unitsPerDay)));
    // Serial 1.5 with no sub-second token: total 129600, days 1, inDay 43200, hour 12.
    const long long days = total / unitsPerDay;
    const long long inDay = total % unitsPerDay;
    const long long secondOfDay = inDay / unitsPerSecond;
    const long long subSecond = inDay % unitsPerSecond;
    const int hour = static_cast<int>(secondOfDay / 3600);
    const int minute = static_cast<int>(secondOfDay / 60 % 60);
    const int second = static_cast<int>(secondOfDay % 60);

    TCivil date{};
    int weekday = 0;  // 0: Sunday
    if (dates == TDateSystem::ds1904) {
        date = CivilFromDays(kDays1904_01_01 + days);
        // Day 0 of the 1904 system is a Friday, weekday 5.
        weekday = static_cast<int>((days + 5) % 7);
    } else {
        // Excel counts 1900 as a leap year: serial 60 is 1900-02-29, and serial 0 is shown as
        // 1900-01-00.
        if (days == 0) {
            date = {1900, 1, 0};
        } else if (days == 60) {
            date = {1900, 2, 29};
        } else {
            // Serials below 60 get one day back to make room for serial 60: serial 1 gives day
            // -25567, 1900-01-01, and serial 61 gives 1900-03-01.
            date = CivilFromDays(kDays1899_12_30 + days + (days < 60 ? 1 : 0));
        }
        // Weekdays follow the serial itself, so serial 1 is weekday 0, Sunday, and serial 61 is
        // weekday 4, Thursday.
        weekday = static_cast<int>((days + 6) % 7);
    }

    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    static const char* const kDaysJa[] = {"日", "月", "火", "水", "木", "金", "土"};

    std::string out;
    for (const TToken& token : section.Tokens) {
        switch (token.Kind) {
            case TTokenKind::tkYear:
                // Two or fewer letters give the last two digits, so 2024 shows as 24.
                out += token.Count <= 2 ? Padded(date.Year % 100, 2) : Padded(date.Year, 4);
                break;
            case TTokenKind::tkMonth: {
                const std::string name = kMonths[date.Month - 1];
                // Three letters abbreviate, five give the initial, and four, six or more give the
                // full name.
                out += token.Count == 1   ? std::to_string(date.Month)
                       : token.Count == 2 ? Padded(date.Month, 2)
                       : token.Count == 3 ? name.substr(0, 3)
                       : token.Count == 5 ? name.substr(0, 1)
                                          : name;
                break;
            }
            case TTokenKind::tkDay: {
                const std::string name = kDays[weekday];
                // Three letters give the weekday abbreviation and four or more the full weekday
                // name, not the day of the month.
                out += token.Count == 1   ? std::to_string(date.Day)
                       : token.Count == 2 ? Padded(date.Day, 2)
                       : token.Count == 3 ? name.substr(0, 3)
                                          : name;
                break;
            }
            case TTokenKind::tkWeekdayJa:
                out += kDaysJa[weekday];
                if (token.Count >= 4) {
                    out += "曜日";
                }
                break;
            case TTokenKind::tkHour: {
                // With an AM/PM token, hour 0 shows as 12 and hour 13 as 1.
                const int shown = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
                out += token.Count == 1 ? std::to_string(shown) : Padded(shown, 2);
                break;
            }
            case TTokenKind::tkMinute:
                out += token.Count == 1 ? std::to_string(minute) : Padded(minute, 2);
                break;
            case TTokenKind::tkSecond:
                out += token.Count == 1 ? std::to_string(second) : Padded(second, 2);
                break;
            case TTokenKind::tkSubSecond: {
                const std::string digits = Padded(subSecond, subDigits);
                // The digits are padded to the deepest precision and cut to this token's count, so
                // a one-digit token beside a three-digit one shows the leading digit.
                out += "." + digits.substr(0, static_cast<std::size_t>(token.Count));
                break;
            }
            case TTokenKind::tkAmPm: {
                const bool pm = hour >= 12;
                // A five-character token is an AM/PM form whose first letter picks the case;
                // otherwise an A/P form gives its first or third character.
                if (token.Text.size() == 5) {
                    const bool lower = token.Text[0] == 'a' || token.Text[0] == 'p';
                    out += pm ? (lower ? "pm" : "PM") : (lower ? "am" : "AM");
                } else {
                    out += pm ? token.Text.substr(2, 1) : token.Text.substr(0, 1);
                }
                break;
            }
            case TTokenKind::tkElapsedHours:
                // Elapsed counts include whole days: serial 1.5 gives 36 elapsed hours,
                // zero-padded to the token's width.
                out += Padded(total / unitsPerSecond / 3600, token.Count);
                break;
            case TTokenKind::tkElapsedMinutes:
                out += Padded(total / unitsPerSecond / 60, token.Count);
                break;
            case TTokenKind::tkElapsedSeconds:
                out += Padded(total / unitsPerSecond, token.Count);
                break;
            case TTokenKind::tkLiteral:
                out += token.Text;
                break;
            default:
                break;
        }
    }
    return out;
}
