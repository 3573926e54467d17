/*
 * Parses profile bytes into a vector of lines. Each line keeps its raw text, plus its kind,
 * trimmed name and read value. Lookups scan that vector: FindSection finds the first section of a
 * name, SectionEnd finds its last line, and FindEntry finds the first entry inside it. Edits
 * replace, insert or erase single lines, and Text() joins the raw texts again, so lines that were
 * not edited come back with the same content.
 */
#include "IniText.h"

#include "AsciiText.h"
#include "TextLines.h"

namespace {

constexpr std::string_view kBlanks = " \t\v\f";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t npos = std::string::npos;

// Text that is all blanks gives an empty view. For example, " a b\t" gives "a b". CR and LF are
// not blanks here because lines are already split.
std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

bool EnclosedInQuotes(std::string_view text) {
    // The size check stops a lone quote character from counting as both ends.
    return text.size() >= 2 && IsQuote(text.front()) && text.front() == text.back();
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != npos;
}

}  // namespace

TIniText::TIniText(std::string_view bytes) {
    // The mark is removed before splitting so that the first line parses normally. It is
    // remembered so that Text() writes it back.
    if (bytes.starts_with(kByteOrderMark)) {
        FByteOrderMark = true;
        bytes.remove_prefix(kByteOrderMark.size());
    }
    VisitLines(bytes,
               [&](std::string_view line) { FLines.push_back(ParseLine(std::string(line))); });
}

TIniText::TLine TIniText::ParseLine(std::string raw) {
    TLine line;
    const std::string_view text = Trim(raw);
    if (text.starts_with('[')) {
        // The last ']' closes the name, so names holding ']' read back as written.
        const std::size_t close = text.rfind(']');
        // Text after the last ']' is ignored, and a '[' with no ']' makes an lkOther line.
        if (close != npos && close > 0) {
            line.Kind = TLineKind::lkSection;
            line.Name = Trim(text.substr(1, close - 1));
        }
    } else if (!text.starts_with(';')) {
        // The first '=' splits the line: "a=b=c" gives key "a" and value "b=c". A line with no '='
        // stays lkOther.
        const std::size_t equals = text.find('=');
        if (equals != npos) {
            line.Kind = TLineKind::lkEntry;
            line.Name = Trim(text.substr(0, equals));
            std::string_view value = Trim(text.substr(equals + 1));
            if (EnclosedInQuotes(value)) {
                value = value.substr(1, value.size() - 2);
            }
            line.Value = value;
        }
    }
    line.Raw = std::move(raw);
    return line;
}

TIniText::TLine TIniText::EntryLine(std::string_view key, std::string_view value) {
    // Quoting makes ParseLine return the value unchanged. " a" is written as =" a" and reads back
    // as " a". "x" in quotes is written as =""x"" and loses only its outer pair on reading.
    const bool quote =
        !value.empty() && (kBlanks.find(value.front()) != npos ||
                           kBlanks.find(value.back()) != npos || EnclosedInQuotes(value));
    std::string raw(key);
    raw += '=';
    if (quote) {
        raw += '"';
        raw += value;
        raw += '"';
    } else {
        raw += value;
    }
    return ParseLine(std::move(raw));
}

std::size_t TIniText::FindSection(std::string_view section) const {
    section = Trim(section);
    // An empty or all-blank name never matches, so an "[]" line is never found.
    if (section.empty()) {
        return npos;
    }
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        if (FLines[i].Kind == TLineKind::lkSection && AsciiSameText(FLines[i].Name, section)) {
            return i;
        }
    }
    return npos;
}

std::size_t TIniText::SectionEnd(std::size_t sectionIndex) const {
    std::size_t i = sectionIndex + 1;
    // Comments, blank lines and lines that did not parse belong to the section above them.
    while (i < FLines.size() && FLines[i].Kind != TLineKind::lkSection) {
        ++i;
    }
    return i;
}

std::size_t TIniText::FindEntry(std::string_view section, std::string_view key) const {
    key = Trim(key);
    const std::size_t start = FindSection(section);
    if (start == npos || key.empty()) {
        return npos;
    }
    const std::size_t end = SectionEnd(start);
    // Only the first section of the name is searched, so entries in a later section with the same
    // name are never found.
    for (std::size_t i = start + 1; i < end; ++i) {
        if (FLines[i].Kind == TLineKind::lkEntry && AsciiSameText(FLines[i].Name, key)) {
            return i;
        }
    }
    return npos;
}

std::optional<std::string> TIniText::Value(std::string_view section, std::string_view key) const {
    const std::size_t i = FindEntry(section, key);
    if (i == npos) {
        return std::nullopt;
    }
    return FLines[i].Value;
}

std::vector<std::string> TIniText::Sections() const {
    std::vector<std::string> names;
    for (const TLine& line : FLines) {
        // A section is listed only where it is the first of its name, so "[A]" followed by "[a]"
        // gives only "A".
        if (line.Kind == TLineKind::lkSection && !line.Name.empty() &&
            FindSection(line.Name) == static_cast<std::size_t>(&line - FLines.data())) {
            names.push_back(line.Name);
        }
    }
    return names;
}

std::vector<std::string> TIniText::Keys(std::string_view section) const {
    std::vector<std::string> names;
    const std::size_t start = FindSection(section);
    if (start == npos) {
        return names;
    }
    const std::size_t end = SectionEnd(start);
    for (std::size_t i = start + 1; i < end; ++i) {
        if (FLines[i].Kind == TLineKind::lkEntry && !FLines[i].Name.empty() &&
            FindEntry(section, FLines[i].Name) == i) {
            names.push_back(FLines[i].Name);
        }
    }
    return names;
}

void TIniText::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    // All checks run before any line changes. A key starting with '[' or ';', or one holding '=',
    // would read back as a section, a comment or a different key.
    if (section.empty() || HasLineBreak(section)) {
        throw EIniFileException("'" + std::string(section) + "' は ini ファイルの名前に使えません");
    }
    if (key.empty() || HasLineBreak(key) || key.find('=') != npos || key.starts_with('[') ||
        key.starts_with(';')) {
        throw EIniFileException("'" + std::string(key) + "' は ini ファイルの名前に使えません");
    }
    if (HasLineBreak(value)) {
        throw EIniFileException("'" + std::string(key) + "' の値に改行は書き込めません");
    }

    const std::size_t entry = FindEntry(section, key);
    if (entry != npos) {
        // An equal value keeps the line's own spacing and quoting. Otherwise the line is rebuilt
        // with the key as first spelt.
        if (FLines[entry].Value != value) {
            FLines[entry] = EntryLine(FLines[entry].Name, value);
        }
        return;
    }
    const std::size_t start = FindSection(section);
    if (start == npos) {
        // A blank line separates the new section, unless the text is empty or already ends with a
        // blank line.
        if (!FLines.empty() && !Trim(FLines.back().Raw).empty()) {
            FLines.push_back(ParseLine(""));
        }
        FLines.push_back(ParseLine("[" + std::string(section) + "]"));
        FLines.push_back(EntryLine(key, value));
        return;
    }
    // After the section's last non-blank line, so blank lines before the next section stay.
    std::size_t at = SectionEnd(start);
    while (at > start + 1 && Trim(FLines[at - 1].Raw).empty()) {
        --at;
    }
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(at), EntryLine(key, value));
}

bool TIniText::DeleteValue(std::string_view section, std::string_view key) {
    const std::size_t entry = FindEntry(section, key);
    if (entry == npos) {
        return false;
    }
    // Only the first line of the key is removed. A later duplicate of it in the same section then
    // becomes the one that is read.
    FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(entry));
    return true;
}

std::string TIniText::Text() const {
    std::string text;
    if (FByteOrderMark) {
        text += kByteOrderMark;
    }
    for (const TLine& line : FLines) {
        text += line.Raw;
        // Every line, the last one too, ends with LF. So CR LF or CR endings come back as LF, and
        // a file without a final line break gains one.
        text += '\n';
    }
    return text;
}
