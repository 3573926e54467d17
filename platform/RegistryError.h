#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// A failure of the registry or its stand-in.
class ERegistryException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // A value read as text that holds another type, or the other way round.
    static ERegistryException InvalidType(std::string_view name) {
        return ERegistryException("'" + std::string(name) + "' のデータ型が不正です");
    }
};
