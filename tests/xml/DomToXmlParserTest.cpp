/*
 * Tests TDomToXmlParser, which writes a DOM node as UTF-8 XML into a TStream through a buffer of
 * settable size. writeNode needs a DOM factory given by SetDOMImpl, a destination stream, a source
 * node and a supported encoding name, and raises EParserException when one is missing. The tests
 * cover escaping of text and attribute values, the shape of elements and documents, the order of
 * the precondition checks, how buffers reach the stream, and failing streams and files.
 * TRecordingStream logs the size of each write, so tests can see where buffer boundaries fall and
 * can make the stream refuse writes after a chosen count.
 */
#include "DomToXmlParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

#include "TestEnv.h"
#include "XmlTestSupport.h"

namespace {

// Records the size of every Write and refuses all writes after the first AcceptedWrites.
class TRecordingStream final : public TStream {
public:
    // The default limit of the largest size_t makes the stream accept every write.
    explicit TRecordingStream(std::size_t acceptedWrites = std::numeric_limits<std::size_t>::max())
        : FAcceptedWrites(acceptedWrites) {}
    bool Write(std::string_view bytes) override {
        // Every call is logged, refused ones too, so tests can count the write that failed.
        Calls.push_back(bytes.size());
        // With acceptedWrites 3, calls 1 to 3 are stored and the fourth returns false without
        // storing anything.
        if (Calls.size() > FAcceptedWrites) {
            return false;
        }
        Data.append(bytes);
        return true;
    }
    std::vector<std::size_t> Calls;
    std::string Data;

private:
    std::size_t FAcceptedWrites;
};

class DomToXmlParserTest : public ::testing::Test {
protected:
    // Without SetDOMImpl, writeNode raises DOMImplementation not specified, as the noImpl cases
    // below show.
    DomToXmlParserTest() { FParser.SetDOMImpl(&FImpl); }

    std::string Write(const TdomNode& node) {
        // A fresh stream for each call, so the result holds only this node's bytes.
        TMemoryStream stream;
        EXPECT_TRUE(FParser.writeNode(&node, "UTF-8", &stream));
        return stream.Data();
    }

    // One tr of 600 cells with mixed Japanese and ASCII text: about 15 KB of markup.
    TdomElement* LargeRow() {
        TdomElement* tr = AddElement(*FDoc, *FRoot, u"tr");
        for (int i = 0; i < 600; ++i) {
            // i % 7 gives runs of 0 to 6 x characters, so cell lengths vary and buffer boundaries
            // land at shifting offsets, also inside multi-byte characters.
            AddText(*FDoc, *AddElement(*FDoc, *tr, u"td"),
                    u"\u6771\u4EAC & " + std::u16string(i % 7, u'x'));
        }
        return tr;
    }

    TDomImplementation FImpl;
    TDomToXmlParser FParser;
    TdomDocument* FDoc = FImpl.createDocument(u"body");
    TdomElement* FRoot = FDoc->documentElement();
};

struct EscapeCase {
    const char* name;
    std::u16string input;
    std::string written;
};

// Text content escapes <, >, & and CR, but leaves quotes, apostrophes, tabs and line feeds as they
// are; an unpaired surrogate becomes a replacement sequence and escaping of what follows carries
// on.
const EscapeCase kTextCases[] = {
    {"Empty", u"", ""},
    {"CrLf", u"a\r\nb", "a&#xD;\nb"},
    {"LoneCr", u"\r", "&#xD;"},
    {"Markup", u"<b>", "&lt;b&gt;"},
    {"Ampersand", u"&amp;", "&amp;amp;"},
    {"QuotesAndApostrophes", u"\"it's\"", "\"it's\""},
    {"TabsAndLineFeeds", u"\t\n\n", "\t\n\n"},
    {"JapaneseThreeBytesEach", u"\u8868\u793A\u3042", "\xE8\xA1\xA8\xE7\xA4\xBA\xE3\x81\x82"},
    {"Pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
    {"UnpairedSurrogateBeforeEscape", u"a\xD800<", "a\xEF\xBF\xBD&lt;"},
    {"LoneLowSurrogate", u"\xDC00", "\xEF\xBF\xBD"},
};

// Attribute values escape the double quote, &, < and CR, LF and tab as references, but leave > and
// the apostrophe alone, since values are written inside double quotes.
const EscapeCase kAttributeCases[] = {
    {"Empty", u"", ""},
    {"QuoteAmpersandLessGreater", u"\"&<>", "&#34;&amp;&lt;>"},
    {"LineEndsAndTabsAsReferences", u"a\r\nb\tc", "a&#xD;&#xA;b&#x9;c"},
    {"Apostrophe", u"it's", "it's"},
    {"Japanese", u"\u5217", "\xE5\x88\x97"},
    {"UnpairedSurrogate", u"\xD800", "\xEF\xBF\xBD"},
};

}  // namespace

TEST_F(DomToXmlParserTest, WritesTheTableRowExample) {
    TdomElement* tr = AddElement(*FDoc, *FRoot, u"tr");
    TdomElement* td = AddElement(*FDoc, *tr, u"td");
    td->setAttribute(u"class", u"a");
    AddText(*FDoc, *td, u"x&y");
    AddText(*FDoc, *AddElement(*FDoc, *tr, u"th"), u"");
    const std::string written = Write(*tr);
    EXPECT_EQ(written, "<tr><td class=\"a\">x&amp;y</td><th></th></tr>");
    // 44 bytes: <tr> 4, <td class="a"> 14, x&amp;y 7, </td> 5, <th> 4, </th> 5, </tr> 5.
    EXPECT_EQ(written.size(), 44u);
}

TEST_F(DomToXmlParserTest, EscapesTextContent) {
    for (const EscapeCase& c : kTextCases) {
        SCOPED_TRACE(c.name);
        TdomText* text = FDoc->createTextNode(c.input);
        EXPECT_EQ(Write(*text), c.written);
        TdomElement* p = FDoc->createElement(u"p");
        // The same text, written alone and then inside p, must give the same escaped bytes.
        p->appendChild(text);
        EXPECT_EQ(Write(*p), "<p>" + c.written + "</p>");
    }
}

TEST_F(DomToXmlParserTest, EscapesAttributeValues) {
    for (const EscapeCase& c : kAttributeCases) {
        SCOPED_TRACE(c.name);
        TdomElement* td = FDoc->createElement(u"td");
        td->setAttribute(u"title", c.input);
        EXPECT_EQ(Write(*td), "<td title=\"" + c.written + "\"></td>");
        // An attribute node written by itself gives name="value" with the same escaping.
        EXPECT_EQ(Write(*FDoc->importNode(td->getAttributeNode(u"title"), false)),
                  "title=\"" + c.written + "\"");
    }
}

TEST_F(DomToXmlParserTest, WritesStructureWithoutShortEndTags) {
    TdomElement* table = AddElement(*FDoc, *FRoot, u"table");
    table->setAttribute(u"summary", u"s");
    table->setAttribute(u"id", u"t");
    TdomElement* tr = AddElement(*FDoc, *table, u"tr");
    AddElement(*FDoc, *tr, u"td");
    AddText(*FDoc, *AddElement(*FDoc, *AddElement(*FDoc, *tr, u"td"), u"em"), u"\u8868");
    AddText(*FDoc, *table, u"");
    // Empty elements get no short end tag: the empty td is written as an open and close pair, and
    // the empty text adds nothing.
    EXPECT_EQ(Write(*table),
              "<table summary=\"s\" id=\"t\"><tr><td></td><td><em>\xE8\xA1\xA8</em></td></tr>"
              "</table>");
    // Writing the document puts the XML declaration and a line feed before the root element.
    EXPECT_EQ(Write(*FDoc),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>" + Write(*table) + "</body>");
}

// Each text node is encoded by itself, so halves of a pair in neighbouring texts stay unpaired.
TEST_F(DomToXmlParserTest, SurrogateHalvesInSeparateTextsAreReplaced) {
    AddText(*FDoc, *FRoot, u"\xD83D");
    AddText(*FDoc, *FRoot, u"\xDE00");
    EXPECT_EQ(Write(*FRoot), "<body>\xEF\xBF\xBD\xEF\xBF\xBD</body>");
}

TEST_F(DomToXmlParserTest, ChecksPreconditionsInOrder) {
    TMemoryStream stream;
    TdomText* node = FDoc->createTextNode(u"x");
    TDomToXmlParser noImpl;
    // Cases drop one requirement at a time, and each message shows which check comes first:
    // factory, then stream, then node, then encoding; names such as UTF8 or the empty string are
    // refused.
    struct Case {
        const char* name;
        const TDomToXmlParser* parser;
        const TdomNode* node;
        const char* encoding;
        TStream* stream;
        const char* message;
    } cases[] = {
        {"NothingGiven", &noImpl, nullptr, "bad", nullptr, "DOMImplementation not specified."},
        {"NoFactory", &noImpl, node, "UTF-8", &stream, "DOMImplementation not specified."},
        {"NoStreamNoNode", &FParser, nullptr, "bad", nullptr, "Destination stream not specified."},
        {"NoNode", &FParser, nullptr, "bad", &stream, "Source node not specified."},
        {"Utf16", &FParser, node, "UTF-16", &stream, "Encoding not supported error."},
        {"ShiftJis", &FParser, node, "Shift_JIS", &stream, "Encoding not supported error."},
        {"Utf8WithoutDash", &FParser, node, "UTF8", &stream, "Encoding not supported error."},
        {"Empty", &FParser, node, "", &stream, "Encoding not supported error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.parser->writeNode(c.node, c.encoding, c.stream);
            ADD_FAILURE() << "no error";
        } catch (const EParserException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // No failing call wrote anything into the stream.
    EXPECT_EQ(stream.Data(), "");
    // The encoding name matches without regard to letter case; each of the three writes adds x,
    // giving xxx.
    for (const char* name : {"utf-8", "Utf-8", "UTF-8"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(FParser.writeNode(node, name, &stream));
    }
    EXPECT_EQ(stream.Data(), "xxx");
}

TEST_F(DomToXmlParserTest, BufferSizeHasAFloorOf1024) {
    EXPECT_EQ(FParser.BufferSize(), 4096);
    // Values below 1024 raise and leave the size at its default of 4096.
    for (int refused : {1023, 0, -1}) {
        SCOPED_TRACE(refused);
        try {
            FParser.SetBufferSize(refused);
            ADD_FAILURE() << "accepted";
        } catch (const EParserException& e) {
            EXPECT_STREQ(e.what(), "BufferSize must not be less than 1024.");
        }
        EXPECT_EQ(FParser.BufferSize(), 4096);
    }
    FParser.SetBufferSize(1024);
    EXPECT_EQ(FParser.BufferSize(), 1024);
}

// The stream receives full buffers and one last partial one; the bytes do not depend on where
// the buffer boundaries fall, also inside a multi-byte character.
TEST_F(DomToXmlParserTest, HandsFullBuffersToTheStream) {
    const TdomElement* tr = LargeRow();
    const std::string expected = Write(*tr);
    // More than three default buffers' worth, so even at 4096 there are several full writes before
    // the last one.
    ASSERT_GT(expected.size(), 3u * 4096);
    // 1025 and 1031 shift the boundaries to odd offsets, and 1 << 20 exceeds the whole output, so
    // that size arrives in a single write.
    for (int size : {1024, 1025, 1031, 4096, 1 << 20}) {
        SCOPED_TRACE(size);
        FParser.SetBufferSize(size);
        TRecordingStream stream;
        EXPECT_TRUE(FParser.writeNode(tr, "UTF-8", &stream));
        EXPECT_EQ(stream.Data, expected);
        ASSERT_FALSE(stream.Calls.empty());
        // Every write except the last is exactly one full buffer.
        for (std::size_t i = 0; i + 1 < stream.Calls.size(); ++i) {
            EXPECT_EQ(stream.Calls[i], static_cast<std::size_t>(size));
        }
        EXPECT_GT(stream.Calls.back(), 0u);
        EXPECT_LE(stream.Calls.back(), static_cast<std::size_t>(size));
    }
}

// A stream that fails stops the walk: nothing is offered after the refused write, what was
// accepted stays, and the result is false.
TEST_F(DomToXmlParserTest, StopsAtAFailingStream) {
    const TdomElement* tr = LargeRow();
    const std::string expected = Write(*tr);
    FParser.SetBufferSize(1024);
    for (std::size_t accepted : {0u, 1u, 3u}) {
        SCOPED_TRACE(accepted);
        TRecordingStream stream(accepted);
        EXPECT_FALSE(FParser.writeNode(tr, "UTF-8", &stream));
        // The refused write is logged too, so the calls are the accepted ones plus one, and
        // nothing is offered after it.
        EXPECT_EQ(stream.Calls.size(), accepted + 1);
        // With 1024-byte buffers each accepted write is a full buffer, e.g. 3 accepted writes keep
        // the first 3072 bytes.
        EXPECT_EQ(stream.Data, expected.substr(0, accepted * 1024));
    }
    TRecordingStream refusesLastFlush(0);
    // A short text fits into one buffer, so its only write is the final flush; refusing that flush
    // still makes the result false.
    EXPECT_FALSE(FParser.writeNode(FDoc->createTextNode(u"short"), "UTF-8", &refusesLastFlush));
    EXPECT_EQ(refusesLastFlush.Calls.size(), 1u);
}

TEST_F(DomToXmlParserTest, SettingsThatLeaveUtf8Alone) {
    TdomElement* p = AddElement(*FDoc, *FRoot, u"p");
    AddText(*FDoc, *p, u"a\nb\r");
    const std::string plain = "<p>a\nb&#xD;</p>";
    EXPECT_EQ(Write(*p), plain);
    // The byte order mark setting puts the mark's bytes in front of otherwise unchanged markup.
    FParser.SetUseByteOrderMark(true);
    EXPECT_EQ(Write(*p), "\xEF\xBB\xBF" + plain);
    FParser.SetUseByteOrderMark(false);
    // With the code page setting on, a Shift_JIS request is accepted, yet the bytes are the same
    // UTF-8 as before.
    FParser.SetUseActiveCodePage(true);
    TMemoryStream stream;
    EXPECT_TRUE(FParser.writeNode(p, "Shift_JIS", &stream));
    EXPECT_EQ(stream.Data(), plain);
}

TEST_F(DomToXmlParserTest, AppendsToWhatTheStreamHolds) {
    TMemoryStream stream;
    stream.Write("before|");
    // writeNode appends after the bytes already in the stream, and an empty text adds nothing.
    EXPECT_TRUE(FParser.writeNode(FRoot, "UTF-8", &stream));
    EXPECT_TRUE(FParser.writeNode(FDoc->createTextNode(u""), "UTF-8", &stream));
    EXPECT_EQ(stream.Data(), "before|<body></body>");
}

TEST_F(DomToXmlParserTest, WritesIntoAFile) {
    AddText(*FDoc, *AddElement(*FDoc, *FRoot, u"p"), u"\u8868 & <x>");
    const std::filesystem::path path = TestRoot() / "tmp" / "out.html";
    {
        TFileStream file(path);
        EXPECT_TRUE(FParser.writeNode(FRoot, "UTF-8", &file));
        // After Close, Write returns false instead of writing.
        EXPECT_TRUE(file.Close());
        EXPECT_FALSE(file.Write("late"));
    }
    std::ifstream in(path, std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(content, "<body><p>\xE8\xA1\xA8 &amp; &lt;x&gt;</p></body>");
}

TEST_F(DomToXmlParserTest, FileStreamReportsFailures) {
    const std::filesystem::path missing = TestRoot() / "no-such-folder" / "out.html";
    // Creating a file in a folder that does not exist raises EFCreateError, with a message that
    // includes the path.
    try {
        TFileStream file(missing);
        ADD_FAILURE() << "created";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()), "ファイル " + missing.string() +
                                             " を作成できません (ファイルまたはフォルダーがありません)");
    }
    // /dev/full opens but fails every write, so writeNode must return false; systems without it
    // skip this part.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    TFileStream full("/dev/full");
    EXPECT_FALSE(FParser.writeNode(FRoot, "UTF-8", &full));
}
