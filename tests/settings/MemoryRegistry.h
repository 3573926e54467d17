#pragma once

// An in-memory registry for the store logic: it logs each operation and counts the opened keys,
// so tests can check the order of accesses and that every key is released.
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "AsciiText.h"
#include "RegManager.h"
#include "RegistryError.h"

class TMemoryRegistry final : public TRegistryAccess {
public:
    using TValue = std::variant<std::string, std::vector<std::uint8_t>>;

    // Shared by the registry and all its keys. Opened counts OpenKey calls and never falls, while
    // Open rises in each key's constructor and falls in its destructor, so it is back to zero once
    // every key is released.
    struct TState {
        std::map<std::string, TValue> Values;  // "KEY\SECTION\NAME" in upper case
        std::vector<std::string> Log;          // "read Main\Width", "write …", "delete …"
        int Opened = 0;
        int Open = 0;  // keys not yet released
    };

    // Each call makes a new key object owned by the caller; destroying it lowers Open again.
    std::unique_ptr<TBinaryProfileStore> OpenKey(const std::string& keyPath) const override {
        ++FState->Opened;
        return std::make_unique<TKey>(FState, keyPath);
    }
    TFileLock LockKey(const std::string&) const override { return TFileLock(); }

    TState& State() const { return *FState; }
    // Upper-cased so that lookups ignore case: ("Key", "Main", "Width") and ("key", "MAIN",
    // "width") both give "KEY\MAIN\WIDTH".
    static std::string Path(std::string_view key, std::string_view section, std::string_view name) {
        return AsciiUpper(std::string(key) + "\\" + std::string(section) + "\\" +
                          std::string(name));
    }

private:
    class TKey final : public TBinaryProfileStore {
    public:
        TKey(std::shared_ptr<TState> state, std::string keyPath)
            : FState(std::move(state)), FKeyPath(std::move(keyPath)) {
            ++FState->Open;
        }
        ~TKey() override { --FState->Open; }

        // Logs before the lookup, so a missing value or a wrong type still leaves a log line. A
        // missing value gives nullopt and a binary value throws.
        std::optional<std::string> ReadString(std::string_view section,
                                              std::string_view name) const override {
            Log("read", section, name);
            const auto* value = Find(section, name);
            if (!value) {
                return std::nullopt;
            }
            if (const auto* text = std::get_if<std::string>(value)) {
                return *text;
            }
            throw ERegistryException::InvalidType(name);
        }
        // Overwrites whatever was stored under the path, a binary value included, so the kind of a
        // value can change.
        void WriteString(std::string_view section, std::string_view name,
                         std::string_view value) override {
            Log("write", section, name);
            FState->Values[Path(FKeyPath, section, name)] = std::string(value);
        }
        void DeleteValue(std::string_view section, std::string_view name) override {
            Log("delete", section, name);
            FState->Values.erase(Path(FKeyPath, section, name));
        }
        // Same as ReadString with the kinds swapped: a string stored here throws.
        std::optional<std::vector<std::uint8_t>> ReadBinary(std::string_view section,
                                                            std::string_view name) const override {
            Log("read binary", section, name);
            const auto* value = Find(section, name);
            if (!value) {
                return std::nullopt;
            }
            if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(value)) {
                return *bytes;
            }
            throw ERegistryException::InvalidType(name);
        }
        void WriteBinary(std::string_view section, std::string_view name,
                         std::span<const std::uint8_t> bytes) override {
            Log("write binary", section, name);
            FState->Values[Path(FKeyPath, section, name)] =
                std::vector<std::uint8_t>(bytes.begin(), bytes.end());
        }

    private:
        // The log keeps section and name as the caller spelled them; only the stored path is
        // upper-cased.
        void Log(std::string_view what, std::string_view section, std::string_view name) const {
            FState->Log.push_back(std::string(what) + " " + std::string(section) + "\\" +
                                  std::string(name));
        }
        const TValue* Find(std::string_view section, std::string_view name) const {
            const auto it = FState->Values.find(Path(FKeyPath, section, name));
            return it == FState->Values.end() ? nullptr : &it->second;
        }

        std::shared_ptr<TState> FState;
        std::string FKeyPath;
    };

    // Each key holds its own shared_ptr to this state, so the state stays alive for keys released
    // after the registry.
    std::shared_ptr<TState> FState = std::make_shared<TState>();
};
