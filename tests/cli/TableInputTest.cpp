#include "TableInput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <thread>

#include "Files.h"
#include "MarkupStream.h"
#include "TestEnv.h"

namespace {

using ::testing::HasSubstr;

// What the converter takes from an input: its shape, its quote findings and every row, each
// line offered to the classic reading marked as such (half of them taken there).
struct TRead {
    TInputShape Shape;
    TQuoteFindings Quotes;
    std::vector<std::string> Rows;
    int ReadAhead = 0;  // what was read past the lines, to be sure it is read
};

bool operator==(const TRead& a, const TRead& b) {
    return a.Shape.Encoding == b.Shape.Encoding && a.Shape.Rows == b.Shape.Rows &&
           a.Shape.MaxFields == b.Shape.MaxFields &&
           a.Quotes.QuotesDiffer == b.Quotes.QuotesDiffer &&
           a.Quotes.Unterminated == b.Quotes.Unterminated && a.Rows == b.Rows;
}

void PrintTo(const TRead& read, std::ostream* out) {
    *out << "rows " << read.Shape.Rows << ", fields " << read.Shape.MaxFields << ", "
         << ::testing::PrintToString(read.Rows);
}

TRead ReadAll(TTableInput& input) {
    TRead read;
    read.Shape = input.Analyse();
    read.Quotes = input.Quotes();
    bool take = false;
    input.VisitRows(
        read.Shape,
        [&](std::span<const std::string_view> fields, bool checked) {
            std::string row = checked ? "checked:" : "row:";
            for (const std::string_view field : fields) {
                row.append(field).append("|");
            }
            read.Rows.push_back(row);
        },
        [&](std::span<char> line) {
            // Each line comes with bytes after it that may be read.
            for (std::size_t k = 0; k < kTextReadAhead; ++k) {
                read.ReadAhead += line.data()[line.size() + k];
            }
            take = !take;
            if (take) {
                read.Rows.push_back("line:" + std::string(line.begin(), line.end()));
            }
            return take;
        });
    return read;
}

// The bytes through a pipe, which is read once and kept aside for the second pass.
TRead ReadFromPipe(const std::string& bytes, TDelimiterKind kind, TCsvQuotes quotes) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
        WriteAllBytes(fds[1], bytes);
        ::close(fds[1]);
    });
    TRead read;
    try {
        TTableInput input(std::nullopt, fds[0], kind, quotes);
        read = ReadAll(input);
    } catch (...) {
        writer.join();
        ::close(fds[0]);
        throw;
    }
    writer.join();
    ::close(fds[0]);
    return read;
}

// Lines of n bytes each, line end included.
std::string Lines(std::size_t count, std::size_t n, const std::string& end = "\n") {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        std::string line = std::to_string(i) + ",\"q,r\",";
        line.resize(n - end.size(), 'x');
        text += line + end;
    }
    return text;
}

}  // namespace

// A regular file is mapped and read from the mapping; a pipe is read as it comes. Both give
// the same rows, also where a line ends at the end of a page or of a piece read at once,
// without a line end, or on a zero byte.
TEST(TableInput, AMappedFileGivesWhatAPipeGives) {
    struct TCase {
        const char* Name;
        std::string Bytes;
    };
    const TCase cases[] = {
        {"Empty", ""},
        {"OneLineWithoutEnd", "a,b"},
        {"LastLineWithoutEndAtAPageEnd", Lines(63, 64) + std::string(63, 'y') + "z"},
        {"LastLineEndingAtAPageEnd", Lines(64, 64)},
        {"LineAcrossThePieceEnd", Lines(700, 100) + "tail,\"open"},
        {"CrLfAcrossThePieceEnd",
         Lines(65536 / 32 - 1, 32, "\r\n") + std::string(31, 'c') + "\r\nlast"},
        {"ZeroByte", Lines(10, 20) + std::string("a,b\0c,d\n", 8)},
        {"QuoteOpenAtALineEnd", "\"a,b\nc,d\n\"e\"\"f\",g"},
        {"Utf8Mark", "\xEF\xBB\xBF\xE6\x9D\xB1,\xE4\xBA\xAC\n"},
        {"Utf16", std::string("\xFF\xFE"
                              "a\0,\0b\0\n\0c\0",
                              12)},
        {"ShiftJis", "\x93\x8C\x8B\x9E,a\n"},
        {"BadUtf8AfterAPiece", Lines(1000, 80) + "\xE6\x9D,x\n"},
    };
    for (const TCase& c : cases) {
        for (const TCsvQuotes quotes : {TCsvQuotes::cqClassic, TCsvQuotes::cqStandard}) {
            SCOPED_TRACE(std::string(c.Name) +
                         (quotes == TCsvQuotes::cqClassic ? " classic" : " standard"));
            const std::string path = WriteTestFile("table-input.csv", c.Bytes);
            TTableInput file(path, -1, TDelimiterKind::dkComma, quotes);
            const TRead fromFile = ReadAll(file);
            EXPECT_EQ(fromFile, ReadFromPipe(c.Bytes, TDelimiterKind::dkComma, quotes));
        }
    }
}

// The second pass reads a file that has become longer or shorter as it is then, the way it
// reads a file that cannot be mapped: more fields than the first pass saw end the run.
TEST(TableInput, AFileOfAnotherLengthOnTheSecondPassIsReadAsItIsThen) {
    const std::string path = WriteTestFile("changing.csv", Lines(100, 40));
    {
        TTableInput input(path, -1, TDelimiterKind::dkComma);
        const TInputShape shape = input.Analyse();
        WriteTestFile("changing.csv", "a,b\n");
        std::vector<std::string> rows;
        input.VisitRows(shape, [&](std::span<const std::string_view> fields, bool) {
            rows.emplace_back(fields.front());
        });
        EXPECT_EQ(rows, std::vector<std::string>{"a"});
    }
    WriteTestFile("changing.csv", "a,b\n");
    TTableInput input(path, -1, TDelimiterKind::dkComma);
    const TInputShape shape = input.Analyse();
    WriteTestFile("changing.csv", "a,b,c,d,e,f\n");
    try {
        input.VisitRows(shape, [](std::span<const std::string_view>, bool) {});
        ADD_FAILURE() << "no error";
    } catch (const EInputError& e) {
        EXPECT_THAT(e.what(), HasSubstr("が読み込みの途中で変わりました"));
    }
}

// A file cut short while it is read from its mapping ends the run with the message of a file
// that changed, instead of stopping the process; no lost byte is taken for text.
TEST(TableInput, AFileCutShortWhileMappedEndsTheReading) {
    const std::string text = Lines(20000, 20);
    const std::string path = WriteTestFile("cut-short.csv", text);
    TTableInput input(path, -1, TDelimiterKind::dkComma);
    const TInputShape shape = input.Analyse();
    ASSERT_EQ(shape.Rows, 20000);
    long long rows = 0;
    try {
        input.VisitRows(shape, [&](std::span<const std::string_view> fields, bool) {
            ASSERT_EQ(fields.size(), 3u);
            EXPECT_EQ(fields[0], std::to_string(rows));
            if (rows++ == 0) {
                ASSERT_EQ(::truncate(path.c_str(), 0), 0);
            }
        });
        ADD_FAILURE() << "no error after " << rows << " rows";
    } catch (const EInputError& e) {
        EXPECT_THAT(e.what(), HasSubstr("が読み込みの途中で変わりました"));
    }
    EXPECT_LT(rows, 20000);
}
