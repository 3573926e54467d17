#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A store of text values by section and name: an ini file or a registry key. An object stands
// for the store opened for the operations at hand; the store is released with it.
class TProfileStore {
public:
    virtual ~TProfileStore() = default;

    // A missing value or section gives nothing.
    virtual std::optional<std::string> ReadString(std::string_view section,
                                                  std::string_view name) const = 0;
    // Creates the section when it is missing.
    virtual void WriteString(std::string_view section, std::string_view name,
                             std::string_view value) = 0;
    // Nothing happens when the value is missing.
    virtual void DeleteValue(std::string_view section, std::string_view name) = 0;
};

// A store that also holds binary values beside its text values.
class TBinaryProfileStore : public TProfileStore {
public:
    virtual std::optional<std::vector<std::uint8_t>> ReadBinary(std::string_view section,
                                                                std::string_view name) const = 0;
    virtual void WriteBinary(std::string_view section, std::string_view name,
                             std::span<const std::uint8_t> bytes) = 0;
};
