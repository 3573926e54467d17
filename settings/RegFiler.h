#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ByteStream.h"
#include "Font.h"
#include "ProfileStore.h"
#include "RegItems.h"
#include "StoredComponent.h"

class TRegManager;

// Reads and writes typed values of the selected item; a shared cursor of its manager.
// Without a selected item every operation does nothing: reads give "", 0 or false and leave
// objects as they are. Errors of the store itself (a value of the wrong type, a file that cannot
// be written) are thrown to the caller; the store is released all the same.
class TRegFiler {
public:
    explicit TRegFiler(TRegManager& manager);
    virtual ~TRegFiler();
    TRegFiler(const TRegFiler&) = delete;
    TRegFiler& operator=(const TRegFiler&) = delete;

    const TRegItem* Item() const { return FItem; }
    void SetItem(const TRegItem* item) { FItem = item; }
    TRegManager& Manager() const { return FManager; }

    // Default when section or ident is empty, when the back end refuses to open, and when
    // nothing is stored.
    virtual std::string ReadValue(std::string_view section, std::string_view ident,
                                  std::string_view defaultValue);
    // Nothing when section or ident is empty.
    virtual void WriteValue(std::string_view section, std::string_view ident,
                            std::string_view value);

    // The default counts as true when it is "1", "TRUE" or "YES" in any case; the stored text
    // is true when the low 8 bits of its integer are not all zero (so "TRUE" reads false).
    virtual bool ReadBool();
    virtual void WriteBool(bool value);
    // Text that is not a decimal 32-bit integer gives 0.
    virtual std::int32_t ReadInteger();
    virtual void WriteInteger(std::int32_t value);
    virtual std::string ReadString();
    virtual void WriteString(std::string_view value);
    // Five values Ident_FontName, _FontSize, _FontColor, _FontStyle, _FontCharset, each read
    // with the font's current value as the default. A size that is not a number keeps the
    // current size, a color text that is none keeps the current color, a style or character set
    // that is not a number gives 0.
    virtual void ReadFont(TFont& font);
    virtual void WriteFont(const TFont& font);
    // Ident_ItemCount and Ident_Item0 …; the list is replaced.
    virtual void ReadStrings(std::vector<std::string>& list);
    // The first lines only, at most maxCount, whatever count the store claims.
    void ReadStrings(std::vector<std::string>& list, std::int32_t maxCount);
    // Removes the lines a longer earlier list left behind; an empty list leaves no values.
    virtual void WriteStrings(const std::vector<std::string>& list);
    // Writes the stored bytes into the stream at its position; nothing when nothing is stored.
    virtual void ReadStream(TByteStream& stream);
    // Registry: the whole stream as one binary value. Ini file: the bytes from the stream's
    // position to its end as hexadecimal lines Ident_c, Ident_d0 …
    virtual void WriteStream(TByteStream& stream);
    // A state that fails to restore is dropped silently and the component stays as it was.
    virtual void ReadComponent(TStoredComponent& component);
    // Nothing for a form.
    virtual void WriteComponent(const TStoredComponent& component);

    // Nothing when section or ident is empty or nothing is stored.
    void DeleteValue(std::string_view section, std::string_view ident);

    // Open the back end, or report "can not create Registry object." / "can not create Inifile
    // object." and give nullptr when RegDir / IniFileName is empty.
    std::unique_ptr<TBinaryProfileStore> CreateRegistry() const;
    std::unique_ptr<TProfileStore> CreateIniFile() const;

private:
    std::unique_ptr<TProfileStore> OpenStore() const;
    // The list layout shared by string lists and ini streams.
    void WriteLines(const std::vector<std::string>& lines, std::string_view countSuffix,
                    std::string_view lineSuffix);
    std::int32_t ReadSuffixInteger(std::string_view suffix, std::string_view defaultValue);

    TRegManager& FManager;
    const TRegItem* FItem = nullptr;
};
