/*
 * Maps stored settings to window geometry, output preferences, the merge confirmation and the
 * window layout, through a TRegManager whose named items are registered first.
 * ConfigurePreferenceStore and ConfigureWindowLayoutItems add the items with their sections and
 * defaults. Filer(name) then reads or writes each item by the name it was registered with. The
 * read and write helpers pair up item by item, using the same names and words. Each public writer
 * holds the store's update lock for all its writes; readers take none.
 */
#include "Preferences.h"

#include <algorithm>
#include <string_view>

#include "MarkupProfile.h"
#include "RegFiler.h"

namespace {

// The items as declared with the main window's store, in their order; Ident equals Name.
struct TPreferenceItem {
    // Used as both the item's name and its Ident when registered.
    const char* Name;
    const char* Section;
    const char* DefaultValue;
};

// clang-format off
constexpr TPreferenceItem kPreferenceItems[] = {
    {"IndentChar",  "XmlFormat", "13"},
    {"IndentWidth", "XmlFormat", "1"},
    {"Width",       "Main",      "350"},
    {"Height",      "Main",      "250"},
    {"Left",        "Main",      "100"},
    {"Top",         "Main",      "100"},
    {"EmptyCells",  "XmlFormat", " "},
    {"BasicTable",  "Type",      "False"},
    {"HeadersIds",  "Type",      "False"},
    {"Document",         "Type",   "fragment"},
    {"StandardCsv",      "Type",   "False"},
    {"KeepPresentation", "Type",   "False"},
    {"Profile",          "Type",   "xhtml1"},
    {"Format",           "Export", "html"},
    {"MarkdownSpans",    "Export", "html"},
    {"LatexDocument",    "Export", "False"},
    {"LatexBoldHeaders", "Export", "False"},
    {"CsvBom",           "Export", "False"},
    {"JsonNumbers",      "Export", "False"},
};
// clang-format on

void ReadOutputItems(TRegManager& store, TOutputPreferences& preferences) {
    // Only the low byte is kept, so a stored 300 reads as 44.
    preferences.IndentChar =
        static_cast<std::uint8_t>(store.Filer("IndentChar").ReadInteger() & 0xFF);
    // Capped at kMaxIndentWidth however large the stored number.
    preferences.IndentWidth =
        std::min(store.Filer("IndentWidth").ReadInteger(), TOutputPreferences::kMaxIndentWidth);
    preferences.EmptyCells = store.Filer("EmptyCells").ReadString();
    preferences.BasicTable = store.Filer("BasicTable").ReadBool();
    preferences.HeadersIds = store.Filer("HeadersIds").ReadBool();
    // A word this version does not know (a later one's) gives the fragment.
    preferences.Document = DocumentKindFromName(store.Filer("Document").ReadString())
                               .value_or(TMarkupDocument::mdFragment);
    // The stored flag chooses between the two quote styles; WriteOutputItems stores true only for
    // cqStandard.
    preferences.CsvQuotes = store.Filer("StandardCsv").ReadBool() ? TCsvQuotes::cqStandard
                                                                  : TCsvQuotes::cqClassic;
    preferences.KeepPresentation = store.Filer("KeepPresentation").ReadBool();
    // A profile name not recognised gives xhtml1, matching the item's default.
    preferences.Profile = ProfileFromName(store.Filer("Profile").ReadString())
                              .value_or(TOutputProfile::opXhtml1);
    // A format this version does not know (a later one's) gives the markup.
    preferences.Format = ExportFormatFromName(store.Filer("Format").ReadString())
                             .value_or(TExportFormat::efHtml);
    // Only the exact word "fill" selects filling; any other text, empty included, gives html.
    preferences.Export.MarkdownSpans = store.Filer("MarkdownSpans").ReadString() == "fill"
                                           ? TMarkdownSpans::msFill
                                           : TMarkdownSpans::msHtml;
    preferences.Export.LatexDocument = store.Filer("LatexDocument").ReadBool();
    preferences.Export.LatexBoldHeaders = store.Filer("LatexBoldHeaders").ReadBool();
    preferences.Export.CsvBom = store.Filer("CsvBom").ReadBool();
    preferences.Export.JsonNumbers = store.Filer("JsonNumbers").ReadBool();
}

}  // namespace

void ConfigurePreferenceStore(TRegManager& manager) {
    manager.SetRegType(TRegType::rtReg);
    manager.SetRegDir(kPreferencesRegDir);
    manager.SetIniFileName("");
    for (const TPreferenceItem& item : kPreferenceItems) {
        // Ident repeats Name, so each item is reached by Filer with the name in the table.
        manager.RegItems().Add({item.Name, item.Section, item.Name, item.DefaultValue});
    }
}

// Window geometry is read item by item, then the output items through the same helper that
// ReadOutputPreferences uses.
void LoadSettings(TRegManager& store, TWindowGeometry& window, TOutputPreferences& preferences) {
    window.SetWidth(store.Filer("Width").ReadInteger());
    window.SetHeight(store.Filer("Height").ReadInteger());
    window.SetTop(store.Filer("Top").ReadInteger());
    window.SetLeft(store.Filer("Left").ReadInteger());
    ReadOutputItems(store, preferences);
}

namespace {

void WriteOutputItems(TRegManager& store, const TOutputPreferences& preferences) {
    store.Filer("IndentChar").WriteInteger(preferences.IndentChar);
    store.Filer("IndentWidth").WriteInteger(preferences.IndentWidth);
    store.Filer("EmptyCells").WriteString(preferences.EmptyCells);
    store.Filer("BasicTable").WriteBool(preferences.BasicTable);
    store.Filer("HeadersIds").WriteBool(preferences.HeadersIds);
    // Enums are stored by their names rather than numbers, the same names the read side looks up.
    store.Filer("Document").WriteString(std::string(DocumentKindName(preferences.Document)));
    store.Filer("StandardCsv").WriteBool(preferences.CsvQuotes == TCsvQuotes::cqStandard);
    store.Filer("KeepPresentation").WriteBool(preferences.KeepPresentation);
    store.Filer("Profile").WriteString(std::string(ProfileName(preferences.Profile)));
    store.Filer("Format").WriteString(std::string(ExportFormatName(preferences.Format)));
    // Only two words are written, matching the read side's test for "fill".
    store.Filer("MarkdownSpans")
        .WriteString(preferences.Export.MarkdownSpans == TMarkdownSpans::msFill ? "fill" : "html");
    store.Filer("LatexDocument").WriteBool(preferences.Export.LatexDocument);
    store.Filer("LatexBoldHeaders").WriteBool(preferences.Export.LatexBoldHeaders);
    store.Filer("CsvBom").WriteBool(preferences.Export.CsvBom);
    store.Filer("JsonNumbers").WriteBool(preferences.Export.JsonNumbers);
}

}  // namespace

void SaveSettings(TRegManager& store, const TWindowGeometry& window,
                  const TOutputPreferences& preferences) {
    // The lock is kept in a local so it lives until every write below is done. The geometry and
    // the output items are written under this one lock.
    const TFileLock lock = store.LockForUpdate();
    store.Filer("Width").WriteInteger(window.Width());
    store.Filer("Height").WriteInteger(window.Height());
    store.Filer("Top").WriteInteger(window.Top());
    store.Filer("Left").WriteInteger(window.Left());
    WriteOutputItems(store, preferences);
}

void SaveOutputPreferences(TRegManager& store, const TOutputPreferences& preferences) {
    // Writes only the output items, leaving the stored window geometry as it is.
    const TFileLock lock = store.LockForUpdate();
    WriteOutputItems(store, preferences);
}

TOutputPreferences ReadOutputPreferences(TRegManager& store) {
    // Starts from the type's defaults; ReadOutputItems then overwrites the fields it reads.
    TOutputPreferences preferences;
    ReadOutputItems(store, preferences);
    return preferences;
}

// These items are added apart from kPreferenceItems, so ConfigurePreferenceStore alone does not
// register them.
void ConfigureWindowLayoutItems(TRegManager& manager) {
    manager.RegItems().Add({"PreviewVisible", "Preview", "PreviewVisible", "False"});
    manager.RegItems().Add({"DockState", "Preview", "DockState", ""});
    manager.RegItems().Add({"OutputGeometry", "Windows", "OutputGeometry", ""});
    manager.RegItems().Add({"CheckGeometry", "Windows", "CheckGeometry", ""});
    manager.RegItems().Add({"ConfirmMerge", "Windows", "ConfirmMerge", "True"});
}

// Reads take no lock; only the writer below does.
bool ReadConfirmMerge(TRegManager& store) {
    return store.Filer("ConfirmMerge").ReadBool();
}

void WriteConfirmMerge(TRegManager& store, bool confirm) {
    const TFileLock lock = store.LockForUpdate();
    store.Filer("ConfirmMerge").WriteBool(confirm);
}

namespace {

// The bytes are copied out of the local stream before it is destroyed.
std::vector<std::uint8_t> ReadBytes(TRegManager& store, std::string_view item) {
    TByteStream stream;
    store.Filer(item).ReadStream(stream);
    return stream.Bytes();
}

void WriteBytes(TRegManager& store, std::string_view item, const std::vector<std::uint8_t>& bytes) {
    // The stream holds a copy of bytes, with its position at 0.
    TByteStream stream(bytes);
    store.Filer(item).WriteStream(stream);
}

}  // namespace

TWindowLayout ReadWindowLayout(TRegManager& store) {
    TWindowLayout layout;
    layout.PreviewVisible = store.Filer("PreviewVisible").ReadBool();
    layout.DockState = ReadBytes(store, "DockState");
    layout.OutputGeometry = ReadBytes(store, "OutputGeometry");
    layout.CheckGeometry = ReadBytes(store, "CheckGeometry");
    return layout;
}

// One lock covers the flag and all three byte items.
void WriteWindowLayout(TRegManager& store, const TWindowLayout& layout) {
    const TFileLock lock = store.LockForUpdate();
    store.Filer("PreviewVisible").WriteBool(layout.PreviewVisible);
    WriteBytes(store, "DockState", layout.DockState);
    WriteBytes(store, "OutputGeometry", layout.OutputGeometry);
    WriteBytes(store, "CheckGeometry", layout.CheckGeometry);
}
