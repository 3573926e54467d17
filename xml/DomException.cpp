/*
 * Gives each tree-operation error code a fixed English message, which the exception passes on as
 * its what() text.
 */
#include "DomException.h"

namespace {

const char* MessageOf(TdomExceptionCode code) {
    switch (code) {
        case TdomExceptionCode::ecInvalidCharacter:
            return "Invalid character error.";
        case TdomExceptionCode::ecHierarchyRequest:
            return "Hierarchy request error.";
        case TdomExceptionCode::ecWrongDocument:
            return "Wrong document error.";
        case TdomExceptionCode::ecNotFound:
            return "Node not found error.";
        case TdomExceptionCode::ecNotSupported:
            return "Not supported error.";
    }
    // Reached only by a code value outside the listed enumerators, for example one cast from an
    // integer.
    return "Not supported error.";
}

}  // namespace

EdomException::EdomException(TdomExceptionCode code)
    : std::runtime_error(MessageOf(code)), FCode(code) {}
