#pragma once

#include <string>
#include <vector>

// A number format code cut into sections and tokens: what the number format's own files share.

enum class TTokenKind {
    tkLiteral,
    tkDigit,
    tkPoint,
    tkComma,
    tkPercent,
    tkExponent,
    tkText,
    tkGeneral,
    tkYear,
    tkMonth,
    tkDay,
    tkHour,
    tkMinute,
    tkSecond,
    tkSubSecond,
    tkAmPm,
    tkWeekdayJa,
    tkElapsedHours,
    tkElapsedMinutes,
    tkElapsedSeconds
};

// The date and time parts come last.
constexpr bool IsDateKind(TTokenKind kind) {
    return kind >= TTokenKind::tkYear;
}

struct TToken {
    TTokenKind Kind;
    std::string Text;  // a literal's text; the placeholder ('0' '#' '?'); the AM/PM as written
    int Count = 0;     // letters of a date part
};

struct TSection {
    std::vector<TToken> Tokens;
    bool Unsupported = false;
    bool Date = false;
    bool Thousands = false;
    int Scale = 0;    // thousands the value is divided by
    int Percent = 0;  // hundreds the value is multiplied by
    bool HasText = false;
};
