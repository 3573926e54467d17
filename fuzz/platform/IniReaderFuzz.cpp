// Arbitrary bytes read as a profile file, then one value set and one removed: reading must not
// crash; every value reads the same after the text is written and read again; a value that was
// set reads back as set, and no other key's value changes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "AsciiText.h"
#include "FuzzCheck.h"
#include "IniText.h"

namespace {

using TValues = std::map<std::pair<std::string, std::string>, std::optional<std::string>>;

// Every readable value, found through the lists of sections and keys.
TValues AllValues(const TIniText& text) {
    TValues values;
    for (const std::string& section : text.Sections()) {
        for (const std::string& key : text.Keys(section)) {
            values[{section, key}] = text.Value(section, key);
        }
    }
    return values;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\v\f");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\v\f") - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    return AsciiSameText(Trim(a), Trim(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::string section = provider.ConsumeRandomLengthString(16);
    const std::string key = provider.ConsumeRandomLengthString(16);
    const std::string value = provider.ConsumeRandomLengthString(32);
    const std::string bytes = provider.ConsumeRemainingBytesAsString();

    TIniText text(bytes);
    const TValues before = AllValues(text);
    Check(AllValues(TIniText(text.Text())) == before);

    TIniText changed = text;
    try {
        changed.SetValue(section, key, value);
    } catch (const EIniFileException&) {
        Check(changed.Text() == text.Text());
        return 0;
    }
    Check(changed.Value(section, key) == value);
    const TIniText reread(changed.Text());
    Check(reread.Value(section, key) == value);
    for (const auto& [name, old] : before) {
        if (!SameName(name.first, section) || !SameName(name.second, key)) {
            Check(reread.Value(name.first, name.second) == old);
        }
    }

    changed.DeleteValue(section, key);
    Check(AllValues(TIniText(changed.Text())) == AllValues(changed));
    return 0;
}
