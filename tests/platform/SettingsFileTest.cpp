// The store's file read without Qt gives what QSettings itself reads back.
#include "SettingsFile.h"

#include <QSettings>

#include <gtest/gtest.h>

#include "Registry.h"
#include "RegistryError.h"
#include "StoreTestSupport.h"

namespace {

// The same key path as in the registry tests, so TRegistry::KeyFile gives the file the reader
// opens.
constexpr char kKey[] = "Software\\Marlo\\Quillet";

}  // namespace

TEST(SettingsFileReader, ReadsTextAndBinaryValuesAsQSettingsWroteThem) {
    TScopedConfigHome home;
    // Blanks, separators, quotes, backslashes, @ prefixes, line breaks, control bytes and
    // non-ASCII text, which the writer must escape or quote for a reader to undo; the last entry
    // is split into two literals so the 0 is not taken into the hex escape.
    const std::vector<std::string> texts = {"",
                                            " ",
                                            "  two blanks  ",
                                            "\t",
                                            "a,b",
                                            "a;b",
                                            "k=v",
                                            "\"quoted\"",
                                            "back\\slash",
                                            "@at",
                                            "@@two",
                                            "@ByteArray(x)",
                                            "line\nfeed\r\n",
                                            "\x01\x1F\x7F",
                                            "日本語テキスト",
                                            "ａ　全角",
                                            "%41",
                                            "x\\0y",
                                            "tail \\",
                                            "\"",
                                            "'",
                                            "é0",
                                            "\x7f"
                                            "0"};
    TRegistry registry(kKey);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Each text goes under its own key TextN in one section, written through TRegistry so the
        // file holds exactly what the store writes.
        registry.WriteString("XmlFormat", "Text" + std::to_string(i), texts[i]);
    }
    // NUL, high-bit bytes and the comma, quote, backslash and blank that text syntax would
    // otherwise interpret.
    const std::vector<std::uint8_t> bytes = {0, 1, 0x30, 0x7F, 0x80, 0xFF, ',', '"', '\\', ' '};
    // The backslash in the section puts the binary value in a nested group.
    registry.WriteBinary("Font\\Sub", "Bytes", bytes);

    // The reader opens the file the registry wrote, without going through QSettings.
    const TSettingsFileReader reader(TRegistry::KeyFile(kKey));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string name = "Text" + std::to_string(i);
        // The registry is asserted first, so a failed round trip there is not blamed on the
        // reader.
        ASSERT_EQ(registry.ReadString("XmlFormat", name), texts[i]);
        EXPECT_EQ(reader.ReadString("XmlFormat", name), texts[i]);
        // Sections and names are found without regard to case, as the registry finds them.
        EXPECT_EQ(reader.ReadString("xmlformat", "TEXT" + std::to_string(i)), texts[i]);
    }
    EXPECT_EQ(reader.ReadBinary("font\\sub", "bytes"), bytes);
    // A missing key or section gives nullopt, while a value of the other type throws, as TRegistry
    // does.
    EXPECT_EQ(reader.ReadString("XmlFormat", "Missing"), std::nullopt);
    EXPECT_EQ(reader.ReadString("Nowhere", "Text0"), std::nullopt);
    EXPECT_THROW(reader.ReadBinary("XmlFormat", "Text1"), ERegistryException);
    EXPECT_THROW(reader.ReadString("Font\\Sub", "Bytes"), ERegistryException);
}

TEST(SettingsFileReader, ReadsHandWrittenFilesLikeQSettings) {
    // Files as people edit them: comments, blanks, quotes, lists, odd escapes, General.
    const std::string text =
        "\xEF\xBB\xBF; a comment\n"
        "top=level\n"
        "[General]\n"
        "also=root\n"
        "[XmlFormat]\n"
        "  IndentChar = 9  \n"
        "Quoted=\"  kept  \" \n"
        "Hex=\\x41\\x3042z\n"
        "Octal=\\101\\60\n"
        "List=a, b\n"
        "Cut=before;after\n"
        "Span=\"one\n two\"\n"
        "Key%20Name=spaced\n"
        "Esc=\\t \n"
        "Line=first\\\nsecond\n"
        "[Type]\n"
        "BasicTable=True\n";
    // The file is written straight to the temporary folder, not through the store, so it holds
    // exactly these hand-made bytes.
    const std::filesystem::path file = std::filesystem::path(std::getenv("TMPDIR")) / "hand.conf";
    WriteBytes(file, text);
    // QSettings reads the same file and serves as the reference for every key below.
    const QSettings settings(QString::fromStdString(file.string()), QSettings::IniFormat);
    const TSettingsFileReader reader(file);
    // An empty section names keys outside any group: top, before any header, and also, under
    // [General]. Key Name is looked up with the %20 already decoded.
    const std::vector<std::pair<std::string, std::string>> keys = {{"", "top"},
                                                                   {"", "also"},
                                                                   {"XmlFormat", "IndentChar"},
                                                                   {"XmlFormat", "Quoted"},
                                                                   {"XmlFormat", "Hex"},
                                                                   {"XmlFormat", "Octal"},
                                                                   {"XmlFormat", "Cut"},
                                                                   {"XmlFormat", "Span"},
                                                                   {"XmlFormat", "Key Name"},
                                                                   {"XmlFormat", "Esc"},
                                                                   {"XmlFormat", "Line"},
                                                                   {"Type", "BasicTable"}};
    for (const auto& [section, name] : keys) {
        SCOPED_TRACE(section + "/" + name);
        const QString key = QString::fromStdString(section.empty() ? name : section + "/" + name);
        ASSERT_TRUE(settings.contains(key));
        // Each value must equal the string QSettings gives, whatever quoting, escapes, comments or
        // continuation lines it went through.
        EXPECT_EQ(reader.ReadString(section, name), settings.value(key).toString().toStdString());
    }
    // A value with an unquoted comma is a list, which the registry refuses as text.
    EXPECT_EQ(settings.value("XmlFormat/List").typeId(), QMetaType::QStringList);
    // The reader throws the registry's exception for it, as it does for a binary value read as
    // text.
    EXPECT_THROW(reader.ReadString("XmlFormat", "List"), ERegistryException);
}
