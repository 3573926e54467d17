/*
 * Silences libxml2 for the lifetime of a TSilentXml: the constructor saves the current generic and
 * structured handlers and installs empty ones, and the destructor puts the saved ones back.
 */
#include "SilentXml.h"

TSilentXml::TSilentXml() {
    static const bool initialised = (xmlInitParser(), true);
    (void)initialised;
    FGeneric = xmlGenericError;
    FGenericContext = xmlGenericErrorContext;
    FStructured = xmlStructuredError;
    FStructuredContext = xmlStructuredErrorContext;
    xmlSetGenericErrorFunc(nullptr, &TSilentXml::Generic);
    xmlSetStructuredErrorFunc(nullptr, &TSilentXml::Structured);
}

TSilentXml::~TSilentXml() {
    xmlSetGenericErrorFunc(FGenericContext, FGeneric);
    xmlSetStructuredErrorFunc(FStructuredContext, FStructured);
}
