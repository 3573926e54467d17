// Long random sequences of every command: whatever the order, the model keeps covering the
// grid, and the markup either builds or fails only because of a name that is not an XML Name.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "CellMerging.h"
#include "Convert.h"
#include "DomException.h"
#include "Errors.h"
#include "MarkupOutput.h"
#include "RandomEditor.h"
#include "RowRoles.h"
#include "TableEditing.h"
#include "TableTestSupport.h"

TEST(EditingSequence, GridAndModelStayInStepAndTheMarkupBuilds) {
    TMarkupWriter writer;
    const TOutputPreferences preferences;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TTableDocument doc;
        TRandomEditor editor(seed);
        std::string history;
        for (int step = 0; step < 250; ++step) {
            const std::string command = [&] {
                try {
                    return editor.Step(doc);
                } catch (const EConvertError&) {
                    return std::string("unmerge of a span that is not an integer");
                } catch (const ERangeError&) {
                    return std::string("pool exhausted");
                } catch (const ECellCovered&) {
                    return std::string("concat refused beside a merge");
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what() << " after " << history;
                    return std::string("failed");
                }
            }();
            history += command + "; ";
            // Only commands that create nothing may leave the model empty before a load.
            if (!doc.Model().RowList().empty()) {
                ASSERT_TRUE(ModelCoversGrid(doc)) << history;
            }
            try {
                writer.MarkupBytes(doc, preferences);
            } catch (const EdomException& e) {
                ASSERT_STREQ(e.what(), "Invalid character error.") << history;
            } catch (const std::exception& e) {
                FAIL() << e.what() << " after " << history;
            }
            ASSERT_TRUE(ModelCoversGrid(doc)) << history;
        }
    }
}
