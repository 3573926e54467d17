/*
 * Turns the selected item's typed values into text and back, routing every access through
 * ReadValue, WriteValue or DeleteValue, each of which opens the back end named by the manager's
 * RegType and releases it on return. Fonts, string lists and ini streams span several values whose
 * idents are the item's Ident plus a suffix. String lists and ini streams share one
 * count-plus-lines layout kept by WriteLines. Streams reach the registry directly as one binary
 * value, and components pass their state through a byte stream.
 */
#include "RegFiler.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "AsciiText.h"
#include "HStreamUtils.h"
#include "IniFile.h"
#include "IntegerText.h"
#include "RegManager.h"

TRegFiler::TRegFiler(TRegManager& manager) : FManager(manager) {}

TRegFiler::~TRegFiler() = default;

std::unique_ptr<TBinaryProfileStore> TRegFiler::CreateRegistry() const {
    // An empty RegDir or missing registry access reports the message and gives nullptr, which the
    // value operations treat as a default read or a skipped write.
    if (FManager.RegDir().empty() || !FManager.Registry()) {
        FManager.ShowMessage("can not create Registry object.");
        return nullptr;
    }
    return FManager.Registry()->OpenKey(FManager.RegDir());
}

std::unique_ptr<TProfileStore> TRegFiler::CreateIniFile() const {
    if (FManager.IniFileName().empty()) {
        FManager.ShowMessage("can not create Inifile object.");
        return nullptr;
    }
    return std::make_unique<TIniFile>(FManager.IniFileName());
}

std::unique_ptr<TProfileStore> TRegFiler::OpenStore() const {
    // RegType is read on every call, so switching it takes effect on the next operation.
    if (FManager.RegType() == TRegType::rtIni) {
        return CreateIniFile();
    }
    return CreateRegistry();
}

std::string TRegFiler::ReadValue(std::string_view section, std::string_view ident,
                                 std::string_view defaultValue) {
    if (section.empty() || ident.empty()) {
        return std::string(defaultValue);
    }
    const std::unique_ptr<TProfileStore> store = OpenStore();
    if (!store) {
        return std::string(defaultValue);
    }
    // A stored empty text is a value, so it comes back as "" and not as the default.
    return store->ReadString(section, ident).value_or(std::string(defaultValue));
}

void TRegFiler::WriteValue(std::string_view section, std::string_view ident,
                           std::string_view value) {
    if (section.empty() || ident.empty()) {
        return;
    }
    if (const std::unique_ptr<TProfileStore> store = OpenStore()) {
        store->WriteString(section, ident, value);
    }
}

void TRegFiler::DeleteValue(std::string_view section, std::string_view ident) {
    if (section.empty() || ident.empty()) {
        return;
    }
    // Deleting goes through the same back-end choice as reads and writes.
    if (const std::unique_ptr<TProfileStore> store = OpenStore()) {
        store->DeleteValue(section, ident);
    }
}

bool TRegFiler::ReadBool() {
    if (!FItem) {
        return false;
    }
    // The default is not trimmed: " true" does not count as true.
    const std::string upper = AsciiUpper(FItem->DefaultValue);
    // A default of "yes" becomes "1" here, so one integer parse handles both default and stored
    // text.
    const bool defaultTrue = upper == "1" || upper == "TRUE" || upper == "YES";
    const std::string text = ReadValue(FItem->Section, FItem->Ident, defaultTrue ? "1" : "0");
    // Only the low byte counts: "256" reads false, "257" reads true.
    return (TextToIntegerDef(text, 0) & 0xFF) != 0;
}

void TRegFiler::WriteBool(bool value) {
    if (FItem) {
        WriteValue(FItem->Section, FItem->Ident, value ? "1" : "0");
    }
}

std::int32_t TRegFiler::ReadInteger() {
    if (!FItem) {
        return 0;
    }
    // The default passes through the same parse, so a non-numeric default also gives 0.
    return TextToIntegerDef(ReadValue(FItem->Section, FItem->Ident, FItem->DefaultValue), 0);
}

void TRegFiler::WriteInteger(std::int32_t value) {
    if (FItem) {
        WriteValue(FItem->Section, FItem->Ident, std::to_string(value));
    }
}

std::string TRegFiler::ReadString() {
    if (!FItem) {
        return std::string();
    }
    return ReadValue(FItem->Section, FItem->Ident, FItem->DefaultValue);
}

void TRegFiler::WriteString(std::string_view value) {
    if (FItem) {
        WriteValue(FItem->Section, FItem->Ident, value);
    }
}

std::int32_t TRegFiler::ReadSuffixInteger(std::string_view suffix, std::string_view defaultValue) {
    return TextToIntegerDef(
        ReadValue(FItem->Section, FItem->Ident + std::string(suffix), defaultValue), 0);
}

void TRegFiler::ReadFont(TFont& font) {
    if (!FItem) {
        return;
    }
    const std::string& ident = FItem->Ident;
    font.Name = ReadValue(FItem->Section, ident + "_FontName", font.Name);
    // The current size is both the default text and the parse fallback, so an absent or garbled
    // size leaves it unchanged.
    font.Size = TextToIntegerDef(
        ReadValue(FItem->Section, ident + "_FontSize", std::to_string(font.Size)), font.Size);
    font.Color =
        StringToColor(ReadValue(FItem->Section, ident + "_FontColor", ColorToString(font.Color)))
            .value_or(font.Color);
    // The mask drops any stored bits other than the four style flags.
    font.Style =
        static_cast<std::uint8_t>(ReadSuffixInteger("_FontStyle", std::to_string(font.Style)) &
                                  (fsBold | fsItalic | fsUnderline | fsStrikeOut));
    font.Charset = ReadSuffixInteger("_FontCharset", std::to_string(font.Charset));
}

void TRegFiler::WriteFont(const TFont& font) {
    if (!FItem) {
        return;
    }
    const std::string& ident = FItem->Ident;
    WriteValue(FItem->Section, ident + "_FontName", font.Name);
    WriteValue(FItem->Section, ident + "_FontSize", std::to_string(font.Size));
    WriteValue(FItem->Section, ident + "_FontColor", ColorToString(font.Color));
    WriteValue(FItem->Section, ident + "_FontStyle", std::to_string(font.Style));
    WriteValue(FItem->Section, ident + "_FontCharset", std::to_string(font.Charset));
}

void TRegFiler::ReadStrings(std::vector<std::string>& list) {
    ReadStrings(list, INT32_MAX);
}

void TRegFiler::ReadStrings(std::vector<std::string>& list, std::int32_t maxCount) {
    if (!FItem) {
        return;
    }
    std::vector<std::string> lines;
    // A count of 5000 with maxCount 100 reads 100 lines; a negative or non-numeric count reads
    // none.
    const std::int32_t count = std::min(ReadSuffixInteger("_ItemCount", "0"), maxCount);
    for (std::int32_t i = 0; i < count; ++i) {
        // A missing line reads as an empty string, so the list keeps the claimed length.
        lines.push_back(ReadValue(FItem->Section, FItem->Ident + "_Item" + std::to_string(i), ""));
    }
    // The caller's list changes only after every read has succeeded, so a throwing store leaves it
    // as it was.
    list = std::move(lines);
}

void TRegFiler::WriteStrings(const std::vector<std::string>& list) {
    if (FItem) {
        WriteLines(list, "_ItemCount", "_Item");
    }
}

void TRegFiler::WriteLines(const std::vector<std::string>& lines, std::string_view countSuffix,
                           std::string_view lineSuffix) {
    const std::string& section = FItem->Section;
    const std::string countIdent = FItem->Ident + std::string(countSuffix);
    const std::string lineIdent = FItem->Ident + std::string(lineSuffix);
    const auto count = static_cast<std::int32_t>(lines.size());
    // The earlier count is read before writing, so shrinking from 5 lines to 3 deletes Ident_Item4
    // and then Ident_Item3.
    const std::int32_t oldCount = ReadSuffixInteger(countSuffix, "0");
    if (count < oldCount) {
        for (std::int32_t k = oldCount - 1; k >= count; --k) {
            DeleteValue(section, lineIdent + std::to_string(k));
        }
        // The count value is removed only for an empty list; otherwise the write below overwrites
        // it.
        if (count == 0) {
            DeleteValue(section, countIdent);
        }
    }
    if (count > 0) {
        WriteValue(section, countIdent, std::to_string(count));
        for (std::int32_t i = 0; i < count; ++i) {
            WriteValue(section, lineIdent + std::to_string(i), lines[static_cast<std::size_t>(i)]);
        }
    }
}

void TRegFiler::ReadStream(TByteStream& stream) {
    if (!FItem || FItem->Section.empty() || FItem->Ident.empty()) {
        return;
    }
    // Streams open their back end without the messages of the other operations.
    if (FManager.RegType() == TRegType::rtIni) {
        if (FManager.IniFileName().empty()) {
            return;
        }
        // Each line is decoded from hex and appended, so the bytes arrive in line order at the
        // stream's position.
        const std::int32_t count = ReadSuffixInteger("_c", "0");
        for (std::int32_t i = 0; i < count; ++i) {
            const std::vector<std::uint8_t> bytes = HexLineToBytes(
                ReadValue(FItem->Section, FItem->Ident + "_d" + std::to_string(i), ""));
            stream.Write(bytes);
        }
        return;
    }
    if (FManager.RegDir().empty() || !FManager.Registry()) {
        return;
    }
    // The key is opened directly rather than through CreateRegistry, so no message is shown here.
    const auto key = FManager.Registry()->OpenKey(FManager.RegDir());
    if (const auto bytes = key->ReadBinary(FItem->Section, FItem->Ident)) {
        stream.Write(*bytes);
    }
}

void TRegFiler::WriteStream(TByteStream& stream) {
    if (!FItem || FItem->Section.empty() || FItem->Ident.empty()) {
        return;
    }
    if (FManager.RegType() == TRegType::rtIni) {
        if (!FManager.IniFileName().empty()) {
            WriteLines(BytesToHexLines(stream.ReadToEnd()), "_c", "_d");
        }
        return;
    }
    if (FManager.RegDir().empty() || !FManager.Registry()) {
        return;
    }
    // Registry writes rewind and store the whole stream, unlike the ini branch, which takes bytes
    // from the current position.
    stream.SetPosition(0);
    const auto key = FManager.Registry()->OpenKey(FManager.RegDir());
    key->WriteBinary(FItem->Section, FItem->Ident, stream.ReadToEnd());
}

void TRegFiler::ReadComponent(TStoredComponent& component) {
    if (!FItem) {
        return;
    }
    TByteStream stream;
    ReadStream(stream);
    // Rewinds so that ReadState starts at the first byte read back.
    stream.SetPosition(0);
    // When nothing is stored, ReadState is not called and the component stays untouched.
    if (stream.Size() == 0) {
        return;
    }
    try {
        component.ReadState(stream);
    } catch (const std::exception&) {
        // A stored state that no longer fits the component is dropped: the component keeps the
        // state it was built with, and the window opens as designed.
    }
}

void TRegFiler::WriteComponent(const TStoredComponent& component) {
    if (!FItem || component.IsForm()) {
        return;
    }
    TByteStream stream;
    component.WriteState(stream);
    // Rewinding gives both back ends every byte WriteState produced, since the ini branch writes
    // only from the position onward.
    stream.SetPosition(0);
    WriteStream(stream);
}
