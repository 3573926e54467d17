/*
 * Turns a spreadsheet number format code and a value into display text. The constructor splits the
 * code at unquoted semicolons and tokenizes each section once with ParseSection, keeping the
 * result behind a shared pointer. Number picks a section by the value's sign and zero, then hands
 * it to GeneralNumber, FormatDate or FormatNumber; FormatNumber rounds with ToFixed and lays the
 * digits into the placeholders with WriteDigits. Text applies the fourth section, or a lone
 * section holding '@', to a string. An empty optional means the format was not applied to the
 * value.
 */
#include "NumberFormat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DateFormat.h"
#include "FormatTokens.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Decimal digits as a spreadsheet rounds them: to 15 significant digits first, then half away
// from zero at the place asked for, so that 2.675 shown with two decimals is 2.68.

struct TFixed {
    std::string Int;   // without leading zeros; empty for zero
    std::string Frac;  // exactly the decimals asked for
};

// Returns the value's decimal digits rounded to `decimals` places. Example: 0.5 with 2 decimals
// scales to 50, which becomes "050" after padding, giving Int "" and Frac "50".
TFixed ToFixed(double magnitude, int decimals) {
    // Most values a sheet holds are whole numbers or have few decimals: when the value scaled
    // to the decimals asked for is a whole number, its digits are that number's.
    if (decimals >= 0 && decimals <= 9) {
        static constexpr double kScales[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
        const double scaled = magnitude * kScales[decimals];
        // Below 1e15 the scaled whole number is exact and fits an unsigned long long. A scaled
        // value with a fraction falls through to the rounding path below.
        if (scaled < 1e15 && scaled == std::floor(scaled)) {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits,
                                           static_cast<unsigned long long>(scaled))
                                 .ptr;
            std::string text(digits, end);
            // Pads with zeros so that at least one digit stays in front of the decimals once the
            // text is split.
            if (text.size() <= static_cast<std::size_t>(decimals)) {
                text.insert(0, static_cast<std::size_t>(decimals) + 1 - text.size(), '0');
            }
            TFixed fixed;
            fixed.Int = text.substr(0, text.size() - static_cast<std::size_t>(decimals));
            fixed.Frac = text.substr(text.size() - static_cast<std::size_t>(decimals));
            if (fixed.Int == "0") {
                fixed.Int.clear();
            }
            return fixed;
        }
    }
    // "%.14e" yields 15 significant digits as d.dddddddddddddde±x. The first digit and the 14
    // after the point form a mantissa with no point.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
    std::string digits(1, buffer[0]);
    digits.append(buffer + 2, 14);
    const char* const e = std::strchr(buffer, 'e');
    if (!e) {  // not a finite number: nothing to show but zeros
        return {std::string(), std::string(static_cast<std::size_t>(std::max(decimals, 0)), '0')};
    }
    // Example: 123.456 prints as 1.23456000000000e+02, so the exponent is 2 and point is 3.
    const int exponent = std::atoi(e + 1);
    int point = exponent + 1;  // digits before the decimal point
    // keep counts the digits that survive: every integer digit plus the decimals. A negative keep
    // means the value rounds to zero at this place.
    const long keep = static_cast<long>(point) + decimals;
    TFixed fixed;
    if (magnitude == 0 || keep < 0) {
        fixed.Frac.assign(static_cast<std::size_t>(std::max(decimals, 0)), '0');
        return fixed;
    }
    // Rounds half away from zero on the first dropped digit, carrying through nines. Example:
    // 9.995 with 2 decimals prints as 9.99500000000000e+00, so keep is 3. The dropped '5' rounds
    // "999" up to "000", a '1' is prepended and point becomes 2, giving 10.00.
    if (keep < static_cast<long>(digits.size())) {
        const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        // When keep is 0 the carry creates the only digit. Example: 0.006 with 2 decimals has
        // point -2 and keep 0. Its first digit '6' rounds up to "1" and point becomes -1, so Frac
        // is "0" followed by "1", that is "01".
        if (up) {
            std::size_t at = digits.size();
            while (at > 0 && digits[at - 1] == '9') {
                digits[--at] = '0';
            }
            if (at == 0) {
                digits.insert(digits.begin(), '1');
                ++point;
            } else {
                ++digits[at - 1];
            }
        }
    }
    // Pads with zeros when the value has fewer significant digits than the places it is shown
    // with.
    const std::size_t wanted = static_cast<std::size_t>(point + decimals);
    if (digits.size() < wanted) {
        digits.append(wanted - digits.size(), '0');
    }
    // With point at zero or below the value is under one, so the decimals begin with -point zeros.
    if (point > 0) {
        fixed.Int = digits.substr(0, static_cast<std::size_t>(point));
        fixed.Frac = digits.substr(static_cast<std::size_t>(point));
    } else {
        fixed.Frac = std::string(static_cast<std::size_t>(-point), '0') + digits;
        fixed.Frac.resize(static_cast<std::size_t>(decimals), '0');
    }
    // Strips leading zeros so that a zero integer part comes out empty, as TFixed requires.
    const std::size_t first = fixed.Int.find_first_not_of('0');
    fixed.Int.erase(0, first == std::string::npos ? fixed.Int.size() : first);
    return fixed;
}

// Formats the value in printf's "%E" style, with `decimals` digits after the point and an exponent
// of at least two digits. Trimming removes trailing mantissa zeros and a bare point. Example:
// 1.5e-10 with 5 decimals prints as "1.50000E-10" and trims to "1.5E-10".
std::string Scientific(double magnitude, int decimals, bool trim) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*E", decimals, magnitude);
    std::string text(buffer);
    if (trim) {
        const std::size_t e = text.find('E');
        std::size_t end = e;
        while (end > 0 && text[end - 1] == '0') {
            --end;
        }
        if (end > 0 && text[end - 1] == '.') {
            --end;
        }
        text.erase(end, e - end);
    }
    return text;
}

// Gives the byte length of the UTF-8 sequence that starts at `at` (which must be inside the text),
// judged by its lead byte alone. Continuation and stray bytes count as one byte, and the length is
// clipped at the end of the text so that a cut sequence cannot run past it.
std::size_t CodePointLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC0 ? 2
                                              : 1;
    return std::min(length, text.size() - at);
}

// Lowercases ASCII letters only, whatever the locale, and leaves every other byte unchanged.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Requires `at` no greater than the text's size, so that the subtraction cannot wrap around.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (Lower(text[at + i]) != Lower(word[i])) {
            return false;
        }
    }
    return true;
}

// Matches the eight colour names, or any name that starts with "color" such as "Color10", without
// regard to case.
bool IsColorName(std::string_view name) {
    static const std::array<std::string_view, 8> kColors = {"black",   "blue", "cyan",  "green",
                                                            "magenta", "red",  "white", "yellow"};
    std::string lower;
    for (const char c : name) {
        lower += Lower(c);
    }
    for (const std::string_view color : kColors) {
        if (lower == color) {
            return true;
        }
    }
    return lower.starts_with("color");
}

// Tokenizes one section in a single left-to-right pass, then settles the tokens whose meaning
// depends on their neighbours. A date section decides between minutes and months and turns points
// into sub-seconds; any other section turns commas into grouping, scaling or text. The pass also
// sets the flags that Number and FormatNumber read.
TSection ParseSection(std::string_view code) {
    TSection section;
    auto& tokens = section.Tokens;
    const auto literal = [&](std::string text) {
        tokens.push_back({TTokenKind::tkLiteral, std::move(text)});
    };
    std::size_t i = 0;
    // Counts one letter repeated in any case and advances the shared index past the run. Each date
    // part's Count comes from this run.
    const auto run = [&](char letter) {
        int count = 0;
        while (i < code.size() && Lower(code[i]) == letter) {
            ++count;
            ++i;
        }
        return count;
    };
    while (i < code.size()) {
        const char c = code[i];
        const char l = Lower(c);
        // A quoted run is literal text, and an unclosed quote takes the rest of the section.
        if (c == '"') {
            const std::size_t end = code.find('"', i + 1);
            literal(std::string(
                code.substr(i + 1, end == std::string_view::npos ? code.npos : end - i - 1)));
            i = end == std::string_view::npos ? code.size() : end + 1;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
            if (i < code.size()) {
                const std::size_t length = CodePointLength(code, i);
                if (c == '\\') {
                    literal(std::string(code.substr(i, length)));
                } else if (c == '_') {
                    literal(" ");  // the room of the character, which is a blank
                }
                i += length;
            }
        } else if (c == '[') {
            // A bracket that is never closed takes the rest of the section.
            const std::size_t end = code.find(']', i);
            const std::string_view inner =
                code.substr(i + 1, end == std::string_view::npos ? code.npos : end - i - 1);
            i = end == std::string_view::npos ? code.size() : end + 1;
            // A currency tag keeps only the text between '$' and the first '-'; for example
            // "[$abc]" yields "abc".
            if (inner.starts_with('$')) {
                const std::size_t dash = inner.find('-');
                literal(std::string(
                    inner.substr(1, dash == std::string_view::npos ? inner.npos : dash - 1)));
            } else if (IsColorName(inner)) {
                // Colours are the cell's look, not its text.
            } else if (!inner.empty() &&
                       inner.find_first_not_of(inner[0]) == std::string_view::npos &&
                       (Lower(inner[0]) == 'h' || Lower(inner[0]) == 'm' ||
                        Lower(inner[0]) == 's')) {
                const char unit = Lower(inner[0]);
                tokens.push_back({unit == 'h'   ? TTokenKind::tkElapsedHours
                                  : unit == 'm' ? TTokenKind::tkElapsedMinutes
                                                : TTokenKind::tkElapsedSeconds,
                                  {},
                                  static_cast<int>(inner.size())});
            } else {
                section.Unsupported = true;  // conditions, number systems, other calendars
            }
        } else if (c == '0' || c == '#' || c == '?') {
            tokens.push_back({TTokenKind::tkDigit, std::string(1, c)});
            ++i;
        } else if (c == '.') {
            tokens.push_back({TTokenKind::tkPoint, "."});
            ++i;
        } else if (c == ',') {
            tokens.push_back({TTokenKind::tkComma, ","});
            ++i;
        } else if (c == '%') {
            tokens.push_back({TTokenKind::tkPercent, "%"});
            ++section.Percent;
            ++i;
        } else if (l == 'e' && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) {
            tokens.push_back({TTokenKind::tkExponent, std::string(1, code[i + 1])});
            i += 2;
        } else if (c == '@') {
            tokens.push_back({TTokenKind::tkText, "@"});
            section.HasText = true;
            ++i;
        } else if (StartsWithNoCase(code, i, "general")) {
            tokens.push_back({TTokenKind::tkGeneral, {}});
            i += 7;
        } else if (StartsWithNoCase(code, i, "am/pm")) {
            // The token keeps the spelling as written in the code, including its case.
            tokens.push_back({TTokenKind::tkAmPm, std::string(code.substr(i, 5))});
            i += 5;
        } else if (StartsWithNoCase(code, i, "a/p")) {
            tokens.push_back({TTokenKind::tkAmPm, std::string(code.substr(i, 3))});
            i += 3;
        } else if (l == 'y') {
            tokens.push_back({TTokenKind::tkYear, {}, run('y')});
        } else if (l == 'm') {
            tokens.push_back({TTokenKind::tkMonth, {}, run('m')});
        } else if (l == 'd') {
            tokens.push_back({TTokenKind::tkDay, {}, run('d')});
        } else if (l == 'h') {
            tokens.push_back({TTokenKind::tkHour, {}, run('h')});
        } else if (l == 's') {
            tokens.push_back({TTokenKind::tkSecond, {}, run('s')});
        } else if (l == 'a' && StartsWithNoCase(code, i, "aaa")) {
            tokens.push_back({TTokenKind::tkWeekdayJa, {}, run('a')});
        } else if (l == 'e' || l == 'g' || l == 'b') {
            section.Unsupported = true;  // era and Buddhist years
            ++i;
        } else {
            // Any other character becomes literal text one code point at a time, so multibyte
            // characters stay whole.
            const std::size_t length = CodePointLength(code, i);
            literal(std::string(code.substr(i, length)));
            i += length;
        }
    }

    for (const TToken& token : tokens) {
        section.Date = section.Date || IsDateKind(token.Kind);
    }
    if (section.Date) {
        // m is minutes right after hours or right before seconds, else the month.
        const auto neighbour = [&](std::size_t at, int step) -> const TToken* {
            for (long k = static_cast<long>(at) + step;
                 k >= 0 && k < static_cast<long>(tokens.size()); k += step) {
                if (IsDateKind(tokens[static_cast<std::size_t>(k)].Kind)) {
                    return &tokens[static_cast<std::size_t>(k)];
                }
            }
            return nullptr;
        };
        for (std::size_t k = 0; k < tokens.size(); ++k) {
            // Three or more 'm's always mean the month. Example: in "h:mm" the "mm" follows an
            // hour and becomes minutes, and in "mm:ss" a second follows it; in "yyyy/m/d" it stays
            // the month.
            if (tokens[k].Kind != TTokenKind::tkMonth || tokens[k].Count > 2) {
                continue;
            }
            const TToken* before = neighbour(k, -1);
            const TToken* after = neighbour(k, 1);
            if ((before && (before->Kind == TTokenKind::tkHour ||
                            before->Kind == TTokenKind::tkElapsedHours)) ||
                (after && (after->Kind == TTokenKind::tkSecond ||
                           after->Kind == TTokenKind::tkElapsedSeconds))) {
                tokens[k].Kind = TTokenKind::tkMinute;
            }
        }
        // A point after seconds starts their decimals; elsewhere in a date it is a literal.
        std::vector<TToken> settled;
        for (std::size_t k = 0; k < tokens.size(); ++k) {
            // A point followed by digit placeholders becomes one sub-second token, whose Count is
            // the number of placeholders capped at three: both "ss.000" and "ss.0000" give Count
            // 3.
            if (tokens[k].Kind == TTokenKind::tkPoint && k + 1 < tokens.size() &&
                tokens[k + 1].Kind == TTokenKind::tkDigit) {
                int digits = 0;
                while (k + 1 < tokens.size() && tokens[k + 1].Kind == TTokenKind::tkDigit) {
                    ++digits;
                    ++k;
                }
                settled.push_back({TTokenKind::tkSubSecond, {}, std::min(digits, 3)});
                continue;
            }
            // Any digit placeholder or exponent that is left over in a date section makes the
            // section unsupported.
            if (tokens[k].Kind == TTokenKind::tkDigit || tokens[k].Kind == TTokenKind::tkExponent) {
                section.Unsupported = true;
            }
            if (tokens[k].Kind == TTokenKind::tkPoint || tokens[k].Kind == TTokenKind::tkComma ||
                tokens[k].Kind == TTokenKind::tkPercent) {
                tokens[k].Kind = TTokenKind::tkLiteral;
            }
            settled.push_back(std::move(tokens[k]));
        }
        tokens = std::move(settled);
        return section;
    }

    // Commas: between digit placeholders they group thousands; right after the last ones
    // (before the point or the end) each divides by a thousand; elsewhere they are text.
    std::vector<TToken> settled;
    bool seenDigit = false;
    bool afterPoint = false;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        TToken& token = tokens[k];
        if (token.Kind == TTokenKind::tkDigit) {
            seenDigit = true;
        } else if (token.Kind == TTokenKind::tkPoint || token.Kind == TTokenKind::tkExponent) {
            afterPoint = true;
        } else if (token.Kind == TTokenKind::tkComma) {
            // Every comma in a run is judged by the token that follows the whole run.
            std::size_t next = k + 1;
            while (next < tokens.size() && tokens[next].Kind == TTokenKind::tkComma) {
                ++next;
            }
            const bool digitNext = next < tokens.size() && tokens[next].Kind == TTokenKind::tkDigit;
            // A comma between integer placeholders, as in "#,##0", switches on grouping. The comma
            // token itself is dropped.
            if (seenDigit && !afterPoint && digitNext) {
                section.Thousands = true;
                continue;
            }
            // A comma after the placeholders with no placeholder following divides by a thousand.
            // "0.0,," scales by two thousands, and the commas are dropped. A comma before any
            // placeholder stays text.
            if (seenDigit && !digitNext) {
                ++section.Scale;
                continue;
            }
            token.Kind = TTokenKind::tkLiteral;
        } else if (token.Kind == TTokenKind::tkLiteral && token.Text == "/" && seenDigit) {
            section.Unsupported = true;  // fractions
        }
        settled.push_back(std::move(token));
    }
    tokens = std::move(settled);
    return section;
}

// Splits at semicolons that are not inside quotes or brackets and are not the character after '\',
// '_' or '*'. The result always has at least one section: an empty code gives one empty section,
// and "0;" gives "0" and "".
std::vector<std::string_view> SplitSections(std::string_view code) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            const std::size_t end = code.find('"', i + 1);
            // An unclosed quote or bracket moves to the last character, so the loop ends and the
            // rest stays in the current section.
            i = end == std::string_view::npos ? code.size() - 1 : end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const std::size_t end = code.find(']', i);
            i = end == std::string_view::npos ? code.size() - 1 : end;
        } else if (c == ';') {
            sections.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(code.substr(start));
    return sections;
}

// ---------------------------------------------------------------------------------------------
// Numbers.

std::string Grouped(const std::string& digits) {
    // Inserts a comma before each group of three digits counted from the right, so "1234567"
    // becomes "1,234,567".
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != ' ') {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

// Writes the tokens [from, to) of a number: the integer placeholders take intDigits from the
// right (the leftmost one all that remain), the decimal placeholders fracDigits from the left.
void WriteDigits(const TSection& section, std::size_t from, std::size_t to,
                 const std::string& intDigits, const std::string& fracDigits, double magnitude,
                 std::string& out) {
    const auto& tokens = section.Tokens;
    // The scan stops at the first point. firstPlace and lastPlace bound the integer placeholders,
    // zeros counts the '0's among them and blanks counts the '?'s.
    std::size_t pointAt = to;
    std::size_t firstPlace = to;
    std::size_t lastPlace = to;
    int places = 0;
    int zeros = 0;
    int blanks = 0;
    bool contiguous = true;  // no text between the integer placeholders
    for (std::size_t k = from; k < to; ++k) {
        if (tokens[k].Kind == TTokenKind::tkPoint) {
            pointAt = k;
            break;
        }
        if (tokens[k].Kind == TTokenKind::tkDigit) {
            // Any token between two integer placeholders, such as a literal '-', clears
            // contiguous.
            contiguous = contiguous && (lastPlace == to || lastPlace + 1 == k);
            firstPlace = firstPlace == to ? k : firstPlace;
            lastPlace = k;
            ++places;
            zeros += tokens[k].Text == "0";
            blanks += tokens[k].Text == "?";
        }
    }
    // The integer part whole, when it goes to one place (placeholders side by side, or grouped
    // in thousands); else digit by digit, right to left, text between them kept.
    std::string intText;
    std::vector<std::string> atPlace;
    if (places > 0 && (contiguous || section.Thousands)) {
        intText = intDigits;
        if (static_cast<int>(intText.size()) < zeros) {
            intText.insert(0, static_cast<std::size_t>(zeros) - intText.size(), '0');
        }
        const std::size_t digits = intText.size();
        if (section.Thousands) {
            intText = Grouped(intText);
        }
        // The blank padding is measured against the digit count taken before grouping, so the
        // commas added by grouping are not counted.
        if (static_cast<int>(digits) < zeros + blanks) {
            intText.insert(0, static_cast<std::size_t>(zeros + blanks) - digits, ' ');
        }
    } else if (places > 0) {
        atPlace.resize(tokens.size());
        std::size_t left = intDigits.size();
        for (std::size_t k = lastPlace + 1; k-- > firstPlace;) {
            if (tokens[k].Kind != TTokenKind::tkDigit) {
                continue;
            }
            if (k == firstPlace) {
                atPlace[k] = intDigits.substr(0, left);
                // An integer part with no digits left shows "0" for a '0' placeholder, a blank for
                // '?', and nothing for '#'.
                if (atPlace[k].empty()) {
                    atPlace[k] = tokens[k].Text == "0" ? "0" : tokens[k].Text == "?" ? " " : "";
                }
            } else if (left > 0) {
                atPlace[k] = std::string(1, intDigits[--left]);
            } else {
                atPlace[k] = tokens[k].Text == "0" ? "0" : tokens[k].Text == "?" ? " " : "";
            }
        }
    }
    // The decimals: trailing zeros shown only by "0" (and as blanks by "?").
    std::size_t significant = fracDigits.find_last_not_of('0');
    significant = significant == std::string::npos ? 0 : significant + 1;
    std::size_t next = 0;
    for (std::size_t k = from; k < to; ++k) {
        const TToken& token = tokens[k];
        switch (token.Kind) {
            case TTokenKind::tkDigit:
                if (k < pointAt) {
                    if (!atPlace.empty()) {
                        out += atPlace[k];
                    } else if (k == firstPlace) {
                        out += intText;
                    }
                } else {
                    const std::size_t d = next++;
                    if (d < significant) {
                        out += fracDigits[d];
                    } else if (token.Text == "0") {
                        out += d < fracDigits.size() ? fracDigits[d] : '0';
                    } else if (token.Text == "?") {
                        out += ' ';
                    }
                }
                break;
            case TTokenKind::tkPoint:
            case TTokenKind::tkLiteral:
            // The percent's multiplication has already been applied by FormatNumber, so only its
            // sign is written here.
            case TTokenKind::tkPercent:
                out += token.Text;
                break;
            case TTokenKind::tkGeneral:
                // General inside a section shows the magnitude, without sign, as GeneralNumber
                // shows it.
                out += GeneralNumber(magnitude);
                break;
            // Date parts and '@' write nothing here, and the exponent lies outside the range the
            // caller passes.
            default:
                break;
        }
    }
}

std::optional<std::string> FormatNumber(const TSection& section, double magnitude) {
    // Percent and scale are applied before rounding. Example: "0%" with 0.125 gives 12.5, which
    // rounds half away from zero to "13%". "0.0," with 12345 gives 12.345, shown as "12.3".
    magnitude *= std::pow(100.0, section.Percent);
    magnitude /= std::pow(1000.0, section.Scale);
    // A percent of the largest numbers overflows, and the scaling of a mantissa for the
    // smallest (below any a sheet's user means) does too: they are shown as General, as a
    // format that cannot be applied is.
    if (!std::isfinite(magnitude) || (magnitude != 0 && (magnitude < 1e-300 || magnitude > 1e300))) {
        return std::nullopt;
    }
    const auto& tokens = section.Tokens;
    std::size_t exponentAt = tokens.size();
    int intPlaces = 0;
    int intZeros = 0;
    bool intHash = false;
    int fracPlaces = 0;
    bool afterPoint = false;
    // Counts the integer and decimal placeholders of the mantissa, or of the whole number when
    // there is no exponent.
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const TToken& token = tokens[k];
        if (token.Kind == TTokenKind::tkExponent) {
            exponentAt = k;
            break;
        }
        if (token.Kind == TTokenKind::tkPoint) {
            afterPoint = true;
        } else if (token.Kind == TTokenKind::tkDigit) {
            if (afterPoint) {
                ++fracPlaces;
            } else {
                ++intPlaces;
                intZeros += token.Text == "0";
                intHash = intHash || token.Text == "#";
            }
        }
    }
    std::string out;
    if (exponentAt == tokens.size()) {
        const TFixed fixed = ToFixed(magnitude, fracPlaces);
        WriteDigits(section, 0, tokens.size(), fixed.Int, fixed.Frac, magnitude, out);
        return out;
    }
    // Scientific: with "#" among the integer places the exponent moves in steps of their count
    // (engineering notation); otherwise the mantissa has as many integer digits as zeros.
    const int step = intHash && intPlaces > 1 ? intPlaces : 1;
    const int mantissaDigits = intHash && intPlaces > 1 ? 1 : std::max(intZeros, 1);
    int exponent = 0;
    TFixed fixed = ToFixed(0, fracPlaces);
    if (magnitude > 0) {
        const auto place = [&](int e) {
            exponent = e;
            fixed = ToFixed(magnitude / std::pow(10.0, exponent), fracPlaces);
        };
        // floor(log10) gives the power of the leading digit. Engineering notation lowers it to a
        // multiple of step; otherwise it is shifted so the mantissa has mantissaDigits integer
        // digits. Example: "##0.0E+0" with 12345 has step 3, so e goes from 4 to 3 and the result
        // is "12.3E+3".
        int e = static_cast<int>(std::floor(std::log10(magnitude)));
        e = step > 1 ? static_cast<int>(std::floor(static_cast<double>(e) / step)) * step
                     : e - (mantissaDigits - 1);
        place(e);
        const std::size_t limit =
            step > 1 ? static_cast<std::size_t>(step) : static_cast<std::size_t>(mantissaDigits);
        // Rounding can carry the mantissa into one more integer digit, and then it is placed again
        // one step higher. Example: 9.96 with "0.0E+00" rounds to "10.0", so it is placed at
        // exponent 1 and shown as "1.0E+01".
        if (fixed.Int.size() > limit) {
            place(e + step);
        }
    }
    WriteDigits(section, 0, exponentAt, fixed.Int, fixed.Frac, magnitude, out);
    out += 'E';
    // A negative exponent always shows '-'. '+' appears only for "E+", so with "E-" a positive
    // exponent has no sign.
    if (exponent < 0) {
        out += '-';
    } else if (tokens[exponentAt].Text == "+") {
        out += '+';
    }
    // The exponent's digits are padded with zeros to the number of placeholders after the E and
    // written at the first of them; literals after the E are kept. Example: "0.00E+00" with 12345
    // gives "1.23E+04". A value of 0 gives "0.00E+00".
    int exponentPlaces = 0;
    for (std::size_t k = exponentAt + 1; k < tokens.size(); ++k) {
        exponentPlaces += tokens[k].Kind == TTokenKind::tkDigit;
    }
    std::string digits = std::to_string(std::abs(exponent));
    if (static_cast<int>(digits.size()) < exponentPlaces) {
        digits.insert(0, static_cast<std::size_t>(exponentPlaces) - digits.size(), '0');
    }
    bool written = false;
    for (std::size_t k = exponentAt + 1; k < tokens.size(); ++k) {
        if (tokens[k].Kind == TTokenKind::tkDigit) {
            if (!written) {
                out += digits;
                written = true;
            }
        } else if (tokens[k].Kind == TTokenKind::tkLiteral) {
            out += tokens[k].Text;
        }
    }
    return out;
}

}  // namespace

// Holds the sections in the order of the code. Unsupported is set when any one of them is
// unsupported.
struct TFormatSections {
    std::vector<TSection> Sections;
    bool Unsupported = false;
};

namespace {

TFormatSections Parse(std::string_view code) {
    TFormatSections parsed;
    for (const std::string_view text : SplitSections(code)) {
        parsed.Sections.push_back(ParseSection(text));
        parsed.Unsupported = parsed.Unsupported || parsed.Sections.back().Unsupported;
    }
    return parsed;
}

}  // namespace

// Maps a built-in format id to its code, with an empty view for any id not listed, which as a
// TNumberFormat code would count as General. Ids 12 and 13 contain fractions, so they parse as
// unsupported and Number gives no text for them.
std::string_view TNumberFormat::BuiltInCode(int id) {
    switch (id) {
        case 0:
            return "General";
        case 1:
            return "0";
        case 2:
            return "0.00";
        case 3:
            return "#,##0";
        case 4:
            return "#,##0.00";
        case 5:
            // "\\-" puts '\' before '-' in the code, so the negative section writes its own minus
            // before the magnitude.
            return "\"¥\"#,##0;\"¥\"\\-#,##0";
        case 6:
            return "\"¥\"#,##0;[Red]\"¥\"\\-#,##0";
        case 7:
            return "\"¥\"#,##0.00;\"¥\"\\-#,##0.00";
        case 8:
            return "\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00";
        case 9:
            return "0%";
        case 10:
            return "0.00%";
        case 11:
            return "0.00E+00";
        case 12:
            return "# ?/?";
        case 13:
            return "# ?\?/??";
        // The short date and date-time as a Japanese spreadsheet shows them.
        case 14:
            return "yyyy/m/d";
        case 15:
            return "d-mmm-yy";
        case 16:
            return "d-mmm";
        case 17:
            return "mmm-yy";
        case 18:
            return "h:mm AM/PM";
        case 19:
            return "h:mm:ss AM/PM";
        case 20:
            return "h:mm";
        case 21:
            return "h:mm:ss";
        case 22:
            return "yyyy/m/d h:mm";
        case 30:
            return "m/d/yy";
        case 31:
            return "yyyy\"年\"m\"月\"d\"日\"";
        case 32:
            return "h\"時\"mm\"分\"";
        case 33:
            return "h\"時\"mm\"分\"ss\"秒\"";
        case 37:
            return "#,##0 ;(#,##0)";
        case 38:
            return "#,##0 ;[Red](#,##0)";
        case 39:
            return "#,##0.00;(#,##0.00)";
        case 40:
            return "#,##0.00;[Red](#,##0.00)";
        case 45:
            return "mm:ss";
        case 46:
            return "[h]:mm:ss";
        case 47:
            return "mm:ss.0";
        case 48:
            return "##0.0E+0";
        case 49:
            return "@";
        case 55:
        case 56:
            return "yyyy\"年\"m\"月\"";
        case 57:
        case 58:
            return "m\"月\"d\"日\"";
        default:
            return {};
    }
}

// The code is parsed once, here, and every later call reads the shared, const parse.
TNumberFormat::TNumberFormat(std::string code)
    : FCode(std::move(code)), FSections(std::make_shared<const TFormatSections>(Parse(FCode))) {}

bool TNumberFormat::IsGeneral() const {
    // Only an empty code or the single word "general" in any case counts as General;
    // "General;General" does not.
    return FCode.empty() || (FCode.size() == 7 && StartsWithNoCase(FCode, 0, "general"));
}

// Checks run in this order: General first, so a non-finite value under General shows as
// GeneralNumber's "#NUM!", then non-finite values, then unsupported codes.
std::optional<std::string> TNumberFormat::Number(double value, TDateSystem dates) const {
    if (IsGeneral()) {
        return GeneralNumber(value);
    }
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const TFormatSections& parsed = *FSections;
    if (parsed.Unsupported) {
        return std::nullopt;
    }
    const auto& sections = parsed.Sections;
    // Which section: one for all; two for ≥ 0 and < 0; three or more for > 0, < 0 and 0. The
    // negative section shows the magnitude, its own text giving the sign.
    const TSection* section = &sections[0];
    bool minus = false;
    // Example: "0;(0)" with -5 uses the second section on 5 and gives "(5)". "0" with -5 uses the
    // first section and gives "-5". A second section holding '@' falls back to the first section
    // with a minus.
    if (value < 0) {
        if (sections.size() >= 2 && !sections[1].HasText) {
            section = &sections[1];
        } else {
            minus = true;
        }
    } else if (value == 0 && sections.size() >= 3) {
        section = &sections[2];
    }
    if (section->HasText) {
        // A number in a cell formatted as text is shown as it is.
        return GeneralNumber(value);
    }
    // A negative value has no date, so it gets no text.
    if (section->Date) {
        if (value < 0) {
            return std::nullopt;
        }
        return FormatDate(*section, value, dates);
    }
    std::optional<std::string> text = FormatNumber(*section, std::fabs(value));
    // The minus is added only when a nonzero digit is shown, so -0.4 under "0" gives "0" and not
    // "-0".
    if (text && minus && text->find_first_of("123456789") != std::string::npos) {
        text->insert(0, "-");
    }
    return text;
}

// Applies the fourth section, or the only section when the code contains '@', and returns any
// other text unchanged. Only '@' and literal tokens are written. The section is parsed again on
// every call.
std::string TNumberFormat::Text(const std::string& text) const {
    if (IsGeneral()) {
        return text;
    }
    const std::vector<std::string_view> codes = SplitSections(FCode);
    std::string_view code;
    if (codes.size() >= 4) {
        code = codes[3];
    } else if (codes.size() == 1 && FCode.find('@') != std::string::npos) {
        code = codes[0];
    } else {
        return text;
    }
    const TSection section = ParseSection(code);
    std::string out;
    for (const TToken& token : section.Tokens) {
        if (token.Kind == TTokenKind::tkText) {
            out += text;
        } else if (token.Kind == TTokenKind::tkLiteral) {
            out += token.Text;
        }
    }
    return out;
}

// Shows at most eleven characters of digits and point, switching to five-decimal scientific
// notation below 1e-9 or from 99999999999.5 upward, which would round to twelve digits. Zero is
// "0" and any non-finite value is "#NUM!".
std::string GeneralNumber(double value) {
    if (value == 0 || !std::isfinite(value)) {
        return std::isfinite(value) ? "0" : (std::isnan(value) ? "#NUM!" : "#NUM!");
    }
    const double magnitude = std::fabs(value);
    const std::string sign = value < 0 ? "-" : "";
    if (magnitude < 1e-9 || magnitude >= 99999999999.5) {
        return sign + Scientific(magnitude, 5, true);
    }
    // Eleven characters for the digits and the point.
    const TFixed whole = ToFixed(magnitude, 0);
    // Example: 1234.56789012 rounds to the whole number 1235, whose four digits leave 6 decimals.
    // The result "1234.567890" is trimmed to "1234.56789". A value under one gets 9 decimals, so
    // 0.1234567891234 gives "0.123456789".
    const int decimals =
        whole.Int.empty() ? 9 : std::max(0, 10 - static_cast<int>(whole.Int.size()));
    TFixed fixed = ToFixed(magnitude, decimals);
    if (fixed.Int.size() > 11) {
        return sign + Scientific(magnitude, 5, true);
    }
    const std::size_t end = fixed.Frac.find_last_not_of('0');
    fixed.Frac.resize(end == std::string::npos ? 0 : end + 1);
    std::string text = sign + (fixed.Int.empty() ? "0" : fixed.Int);
    if (!fixed.Frac.empty()) {
        text += "." + fixed.Frac;
    }
    return text == "-0" ? "0" : text;
}

TNumberFormat::~TNumberFormat() = default;
