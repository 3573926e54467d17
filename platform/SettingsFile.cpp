/*
 * Reads the INI files that stand in for registry keys, without Qt. RegistryKeyFile maps a key path
 * to a file under the config home, and SettingsFileReadProblem vets that file with stat before
 * anything opens it. TSettingsFileReader's constructor then reads the file and Parse fills
 * FValues: a sorted map from unescaped full keys to raw value text. Each read goes through Find,
 * which matches the stored spelling of groups and name. UnescapeValue then undoes quotes and
 * escapes, and ReadString or ReadBinary checks the "@" type markers. Every write throws, so the
 * map never changes after construction.
 */
#include "SettingsFile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "AsciiText.h"
#include "Files.h"
#include "RegistryError.h"
#include "Utf.h"

namespace {

// XDG_CONFIG_HOME counts only when it is absolute. A relative or empty value falls through to
// $HOME/.config, then to the home folder from the password database, and finally to /tmp/.config.
std::filesystem::path ConfigHome() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') {
        return config;
    }
    const char* home = std::getenv("HOME");
    if (home && *home) {
        return std::filesystem::path(home) / ".config";
    }
    if (const passwd* user = ::getpwuid(::getuid())) {
        return std::filesystem::path(user->pw_dir) / ".config";
    }
    return std::filesystem::path("/tmp") / ".config";
}

// Callers pass 16-bit units only: %UXXXX has at most four hex digits and UnescapeValue masks to
// 0xFFFF. A lone surrogate half cannot be encoded, so %UD800 appends the replacement character
// instead.
void AppendCodeUnit(std::string& out, char32_t unit) {
    char bytes[4];
    const char32_t c = (unit >= 0xD800 && unit <= 0xDFFF) ? kReplacementCharacter : unit;
    out.append(bytes, EncodeUtf8(c, bytes));
}

// A key or group name as written: "\" stands for "/", %XX and %UXXXX for other characters.
std::string UnescapeKey(std::string_view key) {
    std::string result;
    for (std::size_t i = 0; i < key.size();) {
        const char c = key[i];
        // A backslash in a stored key or group stands for the "/" separator, so "A\B" unescapes to
        // "A/B", a nested path.
        if (c == '\\') {
            result += '/';
            ++i;
            continue;
        }
        // A "%" that ends the text is kept as it is.
        if (c != '%' || i + 1 == key.size()) {
            result += c;
            ++i;
            continue;
        }
        std::size_t first = i + 1;
        std::size_t digits = 2;
        // "%U" takes four hex digits and a plain "%" takes two: "%41" gives "A", and "%U00E9"
        // gives é as two UTF-8 bytes.
        if (key[first] == 'U') {
            ++first;
            digits = 4;
        }
        char32_t value = 0;
        // When too few characters are left or a digit is not hex, the "%" is kept literally and
        // the scan resumes right after it, so "%4G" stays "%4G".
        bool ok = first + digits <= key.size();
        for (std::size_t k = 0; ok && k < digits; ++k) {
            const int digit = AsciiHexDigit(key[first + k]);
            ok = digit >= 0;
            value = value * 16 + static_cast<char32_t>(digit);
        }
        if (!ok) {
            result += '%';
            ++i;
            continue;
        }
        AppendCodeUnit(result, value);
        i = first + digits;
    }
    return result;
}

// Trailing spaces and tabs go, but never below limit. Limit marks where the last escape or skipped
// run ended, so blanks written as escapes survive.
void ChopBlanks(std::string& text, std::size_t limit) {
    while (text.size() > limit && (text.back() == ' ' || text.back() == '\t')) {
        text.pop_back();
    }
}

// A value as QSettings reads it back: its text, and whether an unquoted comma made it a list.
struct TUnescaped {
    std::string Text;
    bool IsList = false;
};

// Walks raw once, building the current item. Leading blanks of the value and of each item are
// skipped. Quotes toggle and are dropped, escapes are decoded, and an unquoted comma ends an item.
// Only the last item is returned; IsList tells callers it was a list. For example, " a , b " gives
// Text "b" with IsList true.
TUnescaped UnescapeValue(std::string_view raw) {
    TUnescaped result;
    std::string current;
    bool inQuotes = false;
    bool quoted = false;
    std::size_t chopLimit = 0;
    std::size_t i = 0;
    // Skipping also moves chopLimit, so trailing-blank removal never eats text built before the
    // skip.
    const auto skipBlanks = [&] {
        while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t')) {
            ++i;
        }
        chopLimit = current.size();
    };
    skipBlanks();
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '\\') {
            ++i;
            if (i >= raw.size()) {
                break;
            }
            const char e = raw[i++];
            // Simple escapes map by position: the k-th letter of kFrom becomes the k-th byte of
            // kTo, so "\n" is a line feed.
            static constexpr std::string_view kFrom = "abfnrtv\"?'\\";
            static constexpr std::string_view kTo = "\a\b\f\n\r\t\v\"?'\\";
            if (const std::size_t k = kFrom.find(e); k != std::string_view::npos) {
                current += kTo[k];
                chopLimit = current.size();  // an escaped blank is never chopped
                continue;
            }
            // "\x" counts only with at least one hex digit after it; an octal escape starts with
            // its own digit. Digits of the base are read greedily and the value is kept to 16
            // bits. Both "\x41" and "\101" give "A".
            if ((e == 'x' && i < raw.size() && AsciiHexDigit(raw[i]) >= 0) ||
                (e >= '0' && e <= '7')) {
                const int base = e == 'x' ? 16 : 8;
                char32_t value = e == 'x' ? 0 : static_cast<char32_t>(e - '0');
                while (i < raw.size()) {
                    const int digit = AsciiHexDigit(raw[i]);
                    if (digit < 0 || digit >= base) {
                        break;
                    }
                    value = (value * static_cast<char32_t>(base) + static_cast<char32_t>(digit)) &
                            0xFFFF;
                    ++i;
                }
                AppendCodeUnit(current, value);
                chopLimit = current.size();
                continue;
            }
            // Any other escaped character is dropped with its backslash. An escaped CR LF or LF CR
            // pair is a line continuation, and both line-end characters go.
            if ((e == '\n' || e == '\r') && i < raw.size() && (raw[i] == '\n' || raw[i] == '\r') &&
                raw[i] != e) {
                ++i;
            }
            chopLimit = current.size();
            continue;
        }
        // Quotes are not kept. Once any quote appears, the item's trailing blanks are not chopped,
        // while blanks after a closing quote are skipped: "\"a \" " gives "a ".
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
            }
            continue;
        }
        // Only an unquoted comma ends an item; a comma inside quotes stays text.
        if (c == ',' && !inQuotes) {
            if (!quoted) {
                ChopBlanks(current, chopLimit);
            }
            result.IsList = true;
            current.clear();
            quoted = false;
            ++i;
            skipBlanks();
            continue;
        }
        current += c;
        ++i;
    }
    if (!quoted) {
        ChopBlanks(current, chopLimit);
    }
    result.Text = std::move(current);
    return result;
}

// The Latin-1 bytes of a text whose characters are all below U+0100; other characters become
// "?", as QSettings reads them.
std::vector<std::uint8_t> Latin1Bytes(std::string_view utf8) {
    // This reads the text of a @ByteArray body as one byte per character: é (U+00E9) gives the
    // byte 0xE9, and any code point from U+0100 on gives "?".
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < utf8.size();) {
        const TUtf8Step step = ReadUtf8(utf8, i);
        i += step.Length;
        bytes.push_back(step.CodePoint < 0x100 ? static_cast<std::uint8_t>(step.CodePoint) : '?');
    }
    return bytes;
}

}  // namespace

// Leading, trailing and doubled backslashes make empty parts, which are skipped: "\A\\B\" gives A
// and B. The views point into path's text and live only as long as it does.
std::vector<std::string_view> SplitRegistryPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t end = path.find('\\');
        if (end != 0) {
            parts.push_back(path.substr(0, end));
        }
        if (end == std::string_view::npos) {
            break;
        }
        path.remove_prefix(end + 1);
    }
    return parts;
}

std::filesystem::path RegistryKeyFile(std::string_view keyPath) {
    std::vector<std::string_view> parts = SplitRegistryPath(keyPath);
    // Only the first part is dropped, matched without regard to case. "software\X" names X.conf,
    // while "Software" alone names nothing and throws.
    if (!parts.empty() && AsciiSameText(parts.front(), "Software")) {
        parts.erase(parts.begin());
    }
    // A part that is "." or "..", or that holds "/" or a NUL, would not name a single folder or
    // file below the config home, so such keys are refused.
    const auto unusable = [](std::string_view part) {
        return part == "." || part == ".." || part.find('/') != std::string_view::npos ||
               part.find('\0') != std::string_view::npos;
    };
    if (parts.empty() || std::any_of(parts.begin(), parts.end(), unusable)) {
        throw ERegistryException("レジストリキー '" + std::string(keyPath) + "' を作成できません");
    }
    std::filesystem::path file = ConfigHome();
    // All parts but the last are folders and the last is the file: "Software\A\B\C" gives <config
    // home>/A/B/C.conf.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        file /= std::string(parts[i]);
    }
    file /= std::string(parts.back()) + ".conf";
    return file;
}

std::optional<std::string> SettingsFileReadProblem(const std::filesystem::path& file) {
    struct stat info {};
    // stat follows links, so a link is judged by its target. A missing file, or one stat cannot
    // reach, is no problem here and later reads as empty.
    if (::stat(file.c_str(), &info) != 0) {
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        return "設定ファイル " + file.string() + " は通常のファイルではないため読み込みません。" +
               "設定は初期値になります";
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kLargestSettingsFile) {
        return "設定ファイル " + file.string() + " は 1 MiB を超えるため読み込みません。" +
               "設定は初期値になります";
    }
    return std::nullopt;
}

TSettingsFileReader::TSettingsFileReader(const std::filesystem::path& file) {
    // A refused file is never opened, so FValues stays empty.
    if (SettingsFileReadProblem(file)) {
        return;
    }
    // Swapped for something else since it was looked at: read nothing rather than wait.
    std::string text;
    try {
        text = ReadRegularFileBytes(file.string());
    } catch (const std::exception&) {
        return;
    }
    // The size is checked again because the file may have grown since stat looked at it.
    if (text.size() <= kLargestSettingsFile) {
        Parse(text);
    }
}

// Reads one logical line at a time. Each key is stored with the current group's unescaped name and
// "/" in front of it. A later duplicate of a full key replaces the earlier one. Keys are unescaped
// here; values stay raw for the readers.
void TSettingsFileReader::Parse(std::string_view data) {
    std::size_t pos = data.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    std::string section;  // "" or "Group/"
    while (pos < data.size()) {
        // One logical line: a backslash carries the next character (a line end too), quotes
        // hold line ends and semicolons, a semicolon at the start makes a comment.
        while (pos < data.size() &&
               (data[pos] == ' ' || data[pos] == '\t' || data[pos] == '\n' || data[pos] == '\r')) {
            ++pos;
        }
        if (pos < data.size() && data[pos] == ';') {
            while (pos < data.size() && data[pos] != '\n' && data[pos] != '\r') {
                ++pos;
            }
            continue;
        }
        const std::size_t start = pos;
        std::size_t equals = std::string_view::npos;
        bool inQuotes = false;
        while (pos < data.size()) {
            const char c = data[pos];
            // Only the first unquoted "=" splits key from value; later ones belong to the value,
            // so "a=b=c" stores "b=c" under "a".
            if (c == '=' && !inQuotes && equals == std::string_view::npos) {
                equals = pos;
            } else if ((c == '\n' || c == '\r' || c == ';') && !inQuotes) {
                break;
            } else if (c == '\\') {
                if (pos + 1 < data.size()) {
                    const char next = data[++pos];
                    if (pos + 1 < data.size() && ((next == '\n' && data[pos + 1] == '\r') ||
                                                  (next == '\r' && data[pos + 1] == '\n'))) {
                        ++pos;
                    }
                }
            } else if (c == '"') {
                inQuotes = !inQuotes;
            }
            ++pos;
        }
        const std::string_view line = data.substr(start, pos - start);
        if (line.empty()) {
            continue;
        }
        // A group line takes the text up to the first "]", trimmed of blanks and control bytes.
        // "[General]" in any case means the top level, while "[%General]" names a group spelled as
        // it follows the "%".
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            std::string_view name = line.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1);
            while (!name.empty() && static_cast<unsigned char>(name.front()) <= ' ') {
                name.remove_prefix(1);
            }
            while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') {
                name.remove_suffix(1);
            }
            if (AsciiSameText(name, "general")) {
                section.clear();
            } else {
                section = AsciiSameText(name, "%general") ? std::string(name.substr(1))
                                                          : UnescapeKey(name);
                section += '/';
            }
            continue;
        }
        // A line that is neither a group header nor has an unquoted "=" is ignored.
        if (equals == std::string_view::npos) {
            continue;
        }
        // Blanks before "=" are trimmed from the key. Blanks after it stay in the raw value, for
        // UnescapeValue to skip.
        std::size_t keyEnd = equals;
        while (keyEnd > start && (data[keyEnd - 1] == ' ' || data[keyEnd - 1] == '\t')) {
            --keyEnd;
        }
        FValues[section + UnescapeKey(data.substr(start, keyEnd - start))] =
            std::string(data.substr(equals + 1, pos - equals - 1));
    }
}

const std::string* TSettingsFileReader::Find(std::string_view section,
                                             std::string_view name) const {
    // Each group, then the name, takes the spelling already in the file when one matches
    // without regard to case; the first in key order wins, as with the registry stand-in.
    std::string prefix;
    // resolve scans only the keys under prefix and compares the next path element. A group needs a
    // "/" after it and a name needs none, so a group and a value with the same name stay apart.
    // With "Main/Size" stored, section "main" and name "SIZE" resolve to "Main/Size".
    const auto resolve = [&](std::string_view part, bool group) {
        for (auto it = FValues.lower_bound(prefix);
             it != FValues.end() && std::string_view(it->first).starts_with(prefix); ++it) {
            const std::string_view rest = std::string_view(it->first).substr(prefix.size());
            const std::size_t slash = rest.find('/');
            if (group == (slash != std::string_view::npos) &&
                AsciiSameText(rest.substr(0, slash), part)) {
                return std::string(rest.substr(0, slash));
            }
        }
        // Without a match the caller's spelling is kept, and the final find then fails.
        return std::string(part);
    };
    for (std::string_view part : SplitRegistryPath(section)) {
        prefix += resolve(part, true) + '/';
    }
    const auto found = FValues.find(prefix + resolve(name, false));
    return found == FValues.end() ? nullptr : &found->second;
}

std::optional<std::string> TSettingsFileReader::ReadString(std::string_view section,
                                                           std::string_view name) const {
    const std::string* raw = Find(section, name);
    if (!raw) {
        return std::nullopt;
    }
    TUnescaped value = UnescapeValue(*raw);
    // A list is refused as a type mismatch.
    if (value.IsList) {
        throw ERegistryException::InvalidType(name);
    }
    std::string& text = value.Text;
    // "@@x" is the text "@x", "@String(x)" is x, and "@Invalid()" is no value. Any other "@…)" is
    // another type, such as a byte array. A text starting with a single "@" but not ending in ")"
    // is returned unchanged.
    if (text.starts_with('@')) {
        if (text.starts_with("@@")) {
            return text.substr(1);
        }
        if (text.ends_with(')')) {
            if (text.starts_with("@String(")) {
                return text.substr(8, text.size() - 9);
            }
            if (text == "@Invalid()") {
                return std::nullopt;
            }
            throw ERegistryException::InvalidType(name);
        }
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> TSettingsFileReader::ReadBinary(
    std::string_view section, std::string_view name) const {
    const std::string* raw = Find(section, name);
    if (!raw) {
        return std::nullopt;
    }
    const TUnescaped value = UnescapeValue(*raw);
    const std::string& text = value.Text;
    // "@Invalid()" reads as missing, as in ReadString. Anything else not shaped "@ByteArray(…)",
    // plain text and lists included, is a type mismatch.
    if (!value.IsList && text == "@Invalid()") {
        return std::nullopt;
    }
    if (value.IsList || !text.starts_with("@ByteArray(") || !text.ends_with(')')) {
        throw ERegistryException::InvalidType(name);
    }
    // The offset 11 skips "@ByteArray(", and the length, 12 less than the text's, also drops the
    // closing ")".
    return Latin1Bytes(std::string_view(text).substr(11, text.size() - 12));
}

// Every write names the value in the thrown error and changes nothing.
void TSettingsFileReader::WriteString(std::string_view, std::string_view name, std::string_view) {
    throw ERegistryException("'" + std::string(name) + "' のデータを設定できません");
}

void TSettingsFileReader::DeleteValue(std::string_view, std::string_view name) {
    throw ERegistryException("'" + std::string(name) + "' のデータを設定できません");
}

void TSettingsFileReader::WriteBinary(std::string_view, std::string_view name,
                                      std::span<const std::uint8_t>) {
    throw ERegistryException("'" + std::string(name) + "' のデータを設定できません");
}
