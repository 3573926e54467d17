#pragma once

#include <cstdint>
#include <stdexcept>

enum class TdomExceptionCode : std::uint8_t {
    ecInvalidCharacter,  // a tag, attribute or root name that is not an XML Name
    ecHierarchyRequest,  // a node would become its own ancestor, or may not be a child there
    ecWrongDocument,     // a node of another document was inserted
    ecNotFound,          // the reference child of insertBefore is not a child of the node
    ecNotSupported,      // a required node argument is missing
};

// A failed tree operation; the tree is as it was before the call.
class EdomException : public std::runtime_error {
public:
    explicit EdomException(TdomExceptionCode code);
    TdomExceptionCode Code() const { return FCode; }

private:
    TdomExceptionCode FCode;
};
