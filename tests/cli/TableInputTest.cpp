#include "TableInput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "Files.h"
#include "MarkupStream.h"
#include "Stream.h"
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

namespace {

// The markup ConvertTableInput writes for a file, what it replaced and what the first pass
// told, with records longer than longRecord bytes read in pieces.
struct TConverted {
    std::string Markup;
    std::size_t Replaced = 0;
    bool QuotesDiffer = false;
    bool Unterminated = false;
    std::string Error;
};

TConverted ConvertFile(const std::string& path, TDelimiterKind kind, TCsvQuotes quotes, int thead,
                       const TOutputPreferences& preferences, std::size_t longRecord) {
    TConverted converted;
    try {
        TTableInput input(path, -1, kind, quotes);
        input.SetLongRecord(longRecord);
        TMemoryStream stream;
        EXPECT_TRUE(ConvertTableInput(input, thead, preferences, stream, converted.Replaced));
        converted.Markup = stream.Data();
        converted.QuotesDiffer = input.Quotes().QuotesDiffer;
        converted.Unterminated = input.Quotes().Unterminated;
    } catch (const std::exception& e) {
        converted.Error = e.what();
    }
    return converted;
}

}  // namespace

// A record longer than the bound is read and written in pieces, never held whole: at any
// bound, down to none at all, every text gives the bytes, the count of replaced characters and
// the notes on quotes that reading each record whole gives. Texts of random pieces put
// characters, quotes, separators and blank runs on every side of the places the pieces are
// cut; a few texts hold what needs room of its own (a run of blanks held back past its
// memory, Shift_JIS, a quote left open to the end).
TEST(TableInput, LongRecordsReadInPiecesGiveTheBytesOfWholeOnes) {
    // clang-format off
    static const char* const kPieces[] = {
        "a", ",", ",,", "\t", " ", "   ", "\"", "\"\"", "\"x,y\"", "\r\n", "\n", "\r", "\n\n",
        "東京", "&<>", "\x01", "\x0B", "\xEF\xBF\xBE", "\xF0\x9D\x84\x9E", "\xE6\x9D", "\xFF",
        "é", "0123456789abcdefghijklmnopqrstuvwxyz"};
    // clang-format on
    struct TText {
        std::string Name;
        std::string Bytes;
    };
    std::vector<TText> texts = {
        {"BlankRunPastMemory", "a,\"b" + std::string(TRecordStream::kHeldInMemory + 5000, ' ') +
                                   "c\"" + std::string(TRecordStream::kHeldInMemory + 7, ' ') +
                                   "\n\"open" +
                                   std::string(TRecordStream::kHeldInMemory * 2, '\n') + " \t"},
        {"ShiftJis",
         "\x93\x8C\x8B\x9E,\"\x83\x5C,\x94\x5C\"\r\n" + std::string(5000, 'x') + "\x93\x8C\n"},
        {"OpenQuoteOverLines", "a,\"b\n\nc\" d,e\n\"f\"\"g\n,h"},
    };
    // Characters of every length across the ends of the input's reads, in UTF-8 and Shift_JIS.
    std::string characters = "a,\"";
    std::string shiftJis = "a,";
    for (int k = 0; k < 40000; ++k) {
        characters += k % 7 == 0    ? "\xF0\x9D\x84\x9E"
                      : k % 11 == 0 ? "\xEF\xBF\xBF"
                                    : "\xE6\x9D\xB1";
        characters += k % 5 == 0 ? "\xC3\xA9" : "";
        shiftJis += k % 9 == 0 ? "x" : "\x93\x8C";
    }
    texts.push_back({"CharactersAcrossReads", characters + "\"," + characters});
    texts.push_back({"ShiftJisAcrossReads", shiftJis + "\n" + shiftJis});
    std::mt19937 random(17);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int round = 0; round < 420; ++round) {
        std::string bytes;
        for (int n = pick(round < 400 ? 60 : 3000); n > 0; --n) {
            bytes += kPieces[pick(static_cast<int>(std::size(kPieces)))];
        }
        texts.push_back({"random " + std::to_string(round), bytes});
    }
    int compared = 0;
    for (const TText& text : texts) {
        SCOPED_TRACE(text.Name);
        const std::string path = WriteTestFile("long-records.csv", text.Bytes);
        const auto kind = static_cast<TDelimiterKind>(pick(3));
        const auto quotes = pick(2) ? TCsvQuotes::cqStandard : TCsvQuotes::cqClassic;
        const int thead = pick(3);
        TOutputPreferences preferences;
        preferences.EmptyCells = pick(2) ? "" : "&\x01";
        preferences.BasicTable = pick(2) == 0;
        preferences.IndentWidth = pick(3);
        const TConverted whole =
            ConvertFile(path, kind, quotes, thead, preferences, std::size_t(-1));
        for (const std::size_t bound : {std::size_t{0}, std::size_t{1}, std::size_t{5},
                                        std::size_t{100}, TTableInput::kLongRecord}) {
            SCOPED_TRACE("bound " + std::to_string(bound));
            const TConverted pieces = ConvertFile(path, kind, quotes, thead, preferences, bound);
            ASSERT_EQ(pieces.Error, whole.Error);
            ASSERT_EQ(pieces.Markup, whole.Markup);
            EXPECT_EQ(pieces.Replaced, whole.Replaced);
            EXPECT_EQ(pieces.QuotesDiffer, whole.QuotesDiffer);
            EXPECT_EQ(pieces.Unterminated, whole.Unterminated);
            ++compared;
        }
    }
    EXPECT_EQ(compared, 5 * 425);
}
