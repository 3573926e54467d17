/*
 * Gives each parameterised test a TRegManager over one chosen back end, with its messages
 * collected into a list instead of printed. Stored and Store go through a "Raw" item and name the
 * section and ident on each call, so tests can seed or inspect single values. StoredNames bypasses
 * the manager and lists names straight from the memory map, the ini file or the registry key file.
 * The scoped config home lives as long as the object, so files land in a fresh directory.
 */
#pragma once

// One manager per test over each back end the store logic runs on: the in-memory registry,
// an ini file, and (with Qt) the registry stand-in itself.
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "../platform/StoreTestSupport.h"
#include "IniFile.h"
#include "MemoryRegistry.h"
#include "RegFiler.h"
#include "RegManager.h"
#ifdef QUILLET_TEST_REGISTRY
#include "ConfigRegistry.h"
#include "Registry.h"
#endif

enum class TBackendKind { Memory, Ini, Config };

inline std::ostream& operator<<(std::ostream& out, TBackendKind kind) {
    switch (kind) {
        case TBackendKind::Memory:
            return out << "Memory";
        case TBackendKind::Ini:
            return out << "Ini";
        case TBackendKind::Config:
            return out << "Config";
    }
    // Reached only for a value outside the three enumerators, in which case nothing is written.
    return out;
}

// Config is offered only when QUILLET_TEST_REGISTRY is defined, matching the constructor, which
// builds no manager for Config otherwise.
inline std::vector<TBackendKind> AllBackends() {
#ifdef QUILLET_TEST_REGISTRY
    return {TBackendKind::Memory, TBackendKind::Ini, TBackendKind::Config};
#else
    return {TBackendKind::Memory, TBackendKind::Ini};
#endif
}

// StoredNames builds the Memory prefix and finds the Config key file from this directory, so it
// must equal what the constructor passes to SetRegDir.
inline constexpr const char* kTestRegDir = "Software\\Marlo\\QuilletTest";

class TStoreBackend {
public:
    explicit TStoreBackend(TBackendKind kind) : FKind(kind) {
        switch (kind) {
            case TBackendKind::Memory:
                FMemory = std::make_shared<TMemoryRegistry>();
                FManager = std::make_unique<TRegManager>(FMemory);
                break;
            case TBackendKind::Ini:
                FManager = std::make_unique<TRegManager>();
                FManager->SetRegType(TRegType::rtIni);
                // test.ini lies in the scoped home; FHome is declared before FManager, so it is
                // built first and destroyed after the manager.
                FManager->SetIniFileName((FHome.Path() / "test.ini").string());
                break;
            case TBackendKind::Config:
#ifdef QUILLET_TEST_REGISTRY
                FManager = std::make_unique<TRegManager>(std::make_shared<TConfigRegistry>());
#endif
                break;
        }
        FManager->SetRegDir(kTestRegDir);
        // "Raw" has an empty default; Stored and Store use it with an explicit section and ident
        // on each call.
        FManager->RegItems().Add({"Raw", "Raw", "Raw", ""});
        FManager->SetMessageSink([this](const std::string& m) { FMessages.push_back(m); });
    }

    TRegManager& Manager() {
        return *FManager;
    }
    TBackendKind Kind() const {
        return FKind;
    }
    const std::vector<std::string>& Messages() const {
        return FMessages;
    }
    TMemoryRegistry* Memory() const {
        return FMemory.get();
    }
    const std::filesystem::path& Home() const {
        return FHome.Path();
    }

    // The stored text, or nothing.
    std::optional<std::string> Stored(const std::string& section, const std::string& ident) {
        // The sentinel default lets an empty stored value be told apart from a missing one.
        const std::string missing = "\x01(missing)";
        const std::string text = FManager->Filer("Raw").ReadValue(section, ident, missing);
        return text == missing ? std::nullopt : std::optional<std::string>(text);
    }
    void Store(const std::string& section, const std::string& ident, const std::string& text) {
        FManager->Filer("Raw").WriteValue(section, ident, text);
    }

    // Names of the values stored in the section, in no particular order.
    std::set<std::string> StoredNames(const std::string& section) const {
        std::set<std::string> names;
        switch (FKind) {
            case TBackendKind::Memory: {
                const std::string prefix = TMemoryRegistry::Path(kTestRegDir, section, "");
                for (const auto& [path, value] : FMemory->State().Values) {
                    if (path.starts_with(prefix)) {
                        names.insert(path.substr(prefix.size()));
                    }
                }
                return names;
            }
            case TBackendKind::Ini:
                for (const std::string& key :
                     TIniFile(FManager->IniFileName()).Read().Keys(section)) {
                    names.insert(AsciiUpper(key));
                }
                return names;
            case TBackendKind::Config:
#ifdef QUILLET_TEST_REGISTRY
                for (const std::string& key :
                     TIniText(ReadBytes(TRegistry::KeyFile(kTestRegDir))).Keys(section)) {
                    names.insert(AsciiUpper(key));
                }
#endif
                return names;
        }
        return names;
    }

private:
    TBackendKind FKind;
    TScopedConfigHome FHome;
    std::shared_ptr<TMemoryRegistry> FMemory;
    std::unique_ptr<TRegManager> FManager;
    std::vector<std::string> FMessages;
};
