/*
 * Holds only an empty test, so MarkupParser.h gets compiled.
 */
#include <gtest/gtest.h>

#include "MarkupParser.h"

TEST(MarkupReaderTest, Placeholder) {}
