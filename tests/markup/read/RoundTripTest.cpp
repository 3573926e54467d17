// The reader inverts the builder: for every table that builds, the markup of the table read
// back from its markup is the same bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "AttributeList.h"
#include "CellMerging.h"
#include "DomException.h"
#include "MarkupOutput.h"
#include "MarkupParser.h"
#include "RandomTable.h"
#include "TableDocument.h"

namespace {

// Each seed's markup is parsed, must count as own XML markup, and is read back, reloaded and
// rewritten; the second bytes must equal the first, with nothing left out.
TEST(MarkupRoundTripTest, OutputOfOpenedOutputIsTheSameBytes) {
    TMarkupWriter writer;
    int built = 0;
    for (unsigned seed = 1; seed <= 5000; ++seed) {
        TRandomTable random(seed);
        TOutputPreferences preferences;
        TTableDocument original;
        std::string first;
        if (!random.Write(writer, original, preferences, first)) {
            continue;
        }
        ++built;
        const TParsedMarkup parsed = ParseMarkup(first);
        ASSERT_EQ(OriginOf(parsed), TMarkupOrigin::moOwn) << "seed " << seed << "\n" << first;
        // The read uses the EmptyCells text the page was written with.
        const TMarkupReadResult read = ReadParsedMarkup(parsed, {preferences.EmptyCells});
        TTableDocument reopened;
        reopened.LoadContent(read.Content);
        const std::string second = writer.MarkupBytes(reopened, preferences);
        ASSERT_EQ(second, first) << "seed " << seed;
        ASSERT_EQ(parsed.Syntax, TMarkupSyntax::msXml) << "seed " << seed;
        ASSERT_EQ(LeftOutMessage(read.LeftOut), "") << "seed " << seed << "\n" << first;
    }
    // Refused seeds are skipped uncounted; requiring over 4000 of 5000 keeps the test from passing
    // on skips.
    EXPECT_GT(built, 4000);
}

}  // namespace
