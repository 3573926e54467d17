#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class EIniFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of a profile file, read with the Windows rules: "[name]" lines open sections,
// "key=value" lines hold values, lines starting with ';' are comments. Section and key names
// are trimmed of blanks and compared without regard to case (ASCII letters); a value is trimmed
// and loses one pair of enclosing quotes ('"' or '\''). Only the first section of a name counts,
// and in it the first line of a key; anything else is kept as it stands and never read.
// Lines end with CR LF, LF or CR; a leading UTF-8 byte-order mark is kept.
class TIniText {
public:
    TIniText() = default;
    explicit TIniText(std::string_view bytes);

    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // Section names in file order, each as first spelt.
    std::vector<std::string> Sections() const;
    // Keys of the section in file order, each as first spelt.
    std::vector<std::string> Keys(std::string_view section) const;

    // Replaces the key's line or adds one at the end of its section, adding the section at the
    // end of the text when it is missing; other lines stay as they are. Values that would change
    // on reading (blanks at either end, enclosing quotes) are written inside double quotes, so
    // every value reads back as written. Throws EIniFileException for a section or key name
    // that no line could hold, and for a value with a line break.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key's line; false when there was none.
    bool DeleteValue(std::string_view section, std::string_view key);

    std::string Text() const;

private:
    enum class TLineKind { lkOther, lkSection, lkEntry };
    struct TLine {
        std::string Raw;
        TLineKind Kind = TLineKind::lkOther;
        std::string Name;   // trimmed section or key name
        std::string Value;  // entries: the value as read
    };

    static TLine ParseLine(std::string raw);
    static TLine EntryLine(std::string_view key, std::string_view value);
    // Index of the first section line named section, or npos.
    std::size_t FindSection(std::string_view section) const;
    // End of the section that starts at sectionIndex: the next section line or the end.
    std::size_t SectionEnd(std::size_t sectionIndex) const;
    std::size_t FindEntry(std::string_view section, std::string_view key) const;

    std::vector<TLine> FLines;
    bool FByteOrderMark = false;
};
