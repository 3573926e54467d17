#include "Converter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <optional>

#include <cerrno>
#include <sstream>

#include "AccessibilityCheck.h"
#include "CheckReport.h"
#include "Convert.h"
#include "DataPouring.h"
#include "EscapedText.h"
#include "ExportInput.h"
#include "ExportSource.h"
#include "FileDescriptor.h"
#include "FileErrors.h"
#include "Files.h"
#include "MarkupDocument.h"
#include "MarkupProfile.h"
#include "MarkupLimits.h"
#include "MarkupOutput.h"
#include "MarkupParser.h"
#include "SheetBook.h"
#include "Stream.h"
#include "TableDocument.h"
#include "TableFiles.h"
#include "TableInput.h"
#include "TableSource.h"
#include "Version.h"

namespace {

// A command line that cannot be understood.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TInputFormat : std::uint8_t { ifCsv, ifHtml, ifSheet };

struct TConvertOptions {
    TDelimiterKind Delimiter = TDelimiterKind::dkComma;
    std::optional<TInputFormat> From;
    std::optional<std::string> Output;
    std::optional<std::string> Input;
    std::optional<std::string> Layout;
    std::optional<std::string> Sheet;
    bool ListSheets = false;
    int TheadRows = 0;
    bool Check = false;
    TOutputPreferences Preferences;
};

std::int32_t NumberOption(const std::string& option, const std::string& text) {
    try {
        return StrToInt(text);
    } catch (const EConvertError& e) {
        throw EUsage(option + ": " + e.what());
    }
}

// A value of an option as the parser hands it over: the word, and for an option with a
// fixed set of words the index of the one given.
struct TOptionValue {
    const std::string& Text;
    std::size_t Choice = 0;
};

// One option of the converter. Parsing, the usage text and the check that --help and
// --version stand among the options all come from the one table below.
struct TOptionSpec {
    std::string_view Name;
    std::string_view Value;                 // the value's placeholder; empty for a flag
    std::vector<std::string_view> Choices;  // the words the value may be; empty for any
    std::string_view Help;                  // the usage's lines, LF between them
    void (*Apply)(TConvertOptions&, const TOptionValue&) = nullptr;
    bool TakesValue() const { return !Value.empty() || !Choices.empty(); }
};

const std::vector<TOptionSpec>& OptionSpecs() {
    static const std::vector<TOptionSpec> specs = {
        {"--from", {}, {"csv", "html", "xlsx", "ods"},
         "入力の形式 (既定: ファイルの中身で決めます。ZIP は\n"
         "xlsx か ods、表のマークアップは html、ほかのテキストは csv)。\n"
         "html は表のマークアップを読み直します",
         [](TConvertOptions& o, const TOptionValue& v) {
             constexpr TInputFormat kFormats[] = {TInputFormat::ifCsv, TInputFormat::ifHtml,
                                                  TInputFormat::ifSheet, TInputFormat::ifSheet};
             o.From = kFormats[v.Choice];
         }},
        {"--sheet", "NAME|N", {},
         "ブック (.xlsx, .ods) のどのシートを読むか: 名前か、\n"
         "1 から数えた番号 (既定: 保存したときに開いていたシート)",
         [](TConvertOptions& o, const TOptionValue& v) { o.Sheet = v.Text; }},
        {"--list-sheets", {}, {}, "ブックのシートを 1 行に一つ (番号, 名前, 大きさ) 書き出す",
         [](TConvertOptions& o, const TOptionValue&) { o.ListSheets = true; }},
        {"--delimiter", {}, {"comma", "tab", "space"}, "区切り (既定: comma)",
         [](TConvertOptions& o, const TOptionValue& v) {
             constexpr TDelimiterKind kKinds[] = {TDelimiterKind::dkComma, TDelimiterKind::dkTab,
                                                  TDelimiterKind::dkSpace};
             o.Delimiter = kKinds[v.Choice];
         }},
        {"--csv-quotes", {}, {"standard", "classic"},
         "引用符の読み方。standard は表計算ソフトと同じ RFC 4180\n"
         "(\"\" は \" 一つ、引用符の中の改行はセルの改行)。\n"
         "既定は設定の「CSV の読み方」(初めは classic)",
         [](TConvertOptions& o, const TOptionValue& v) {
             o.Preferences.CsvQuotes = v.Choice == 0 ? TCsvQuotes::cqStandard : TCsvQuotes::cqClassic;
         }},
        {"--keep-presentation", {}, {},
         "html の style, align, 表計算ソフトの class などを\n"
         "捨てずに読み込む",
         [](TConvertOptions& o, const TOptionValue&) { o.Preferences.KeepPresentation = true; }},
        {"--layout", "FILE", {},
         "マークアップした表 FILE にデータのテキストだけを入れる。\n"
         "セルの th, em, リンク, 属性, 結合と行の種類はそのまま、\n"
         "行と列の数はデータに合わせます",
         [](TConvertOptions& o, const TOptionValue& v) { o.Layout = v.Text; }},
        {"--output", "FILE", {}, "出力先 (既定: 標準出力)。失敗したときは何も書きません",
         [](TConvertOptions& o, const TOptionValue& v) { o.Output = v.Text; }},
        {"--indent", {}, {"tab", "space"}, "インデントの文字",
         [](TConvertOptions& o, const TOptionValue& v) {
             o.Preferences.IndentChar =
                 v.Choice == 0 ? TOutputPreferences::kIndentTab : TOutputPreferences::kIndentBlank;
         }},
        {"--indent-width", "N", {}, "1 段のインデントの字数 (0 以下でインデントなし)",
         [](TConvertOptions& o, const TOptionValue& v) {
             try {
                 o.Preferences.IndentWidth = TOutputPreferences::CheckedIndentWidth(
                     NumberOption("--indent-width", v.Text));
             } catch (const std::out_of_range& e) {
                 throw EUsage(std::string("--indent-width: ") + e.what());
             }
         }},
        {"--empty-cells", "TEXT", {}, "空白セル(td,th)に入れる文字列",
         [](TConvertOptions& o, const TOptionValue& v) { o.Preferences.EmptyCells = v.Text; }},
        {"--no-empty-cells", {}, {}, "空白セルに何も入れない",
         [](TConvertOptions& o, const TOptionValue&) { o.Preferences.EmptyCells.clear(); }},
        {"--basic-table", {}, {}, "Basic Table (thead, tfoot, tbody なし) で出力する",
         [](TConvertOptions& o, const TOptionValue&) { o.Preferences.BasicTable = true; }},
        {"--thead", "N", {}, "先頭の N 行を thead にする (th と scope=\"col\")",
         [](TConvertOptions& o, const TOptionValue& v) {
             o.TheadRows = NumberOption("--thead", v.Text);
             if (o.TheadRows < 0) {
                 throw EUsage("--thead には 0 以上の行数を指定してください");
             }
         }},
        {"--headers-ids", {}, {}, "複雑な表に headers/id を付ける",
         [](TConvertOptions& o, const TOptionValue&) { o.Preferences.HeadersIds = true; }},
        {"--document", {}, {"fragment", "xhtml", "html"},
         "出力の形: body の断片 (既定)、XHTML 1.0 の文書、\n"
         "HTML の文書 (文書の title は最初の caption か\n"
         "ファイル名)",
         [](TConvertOptions& o, const TOptionValue& v) {
             o.Preferences.Document = *DocumentKindFromName(v.Text);
         }},
        {"--profile", {}, {"xhtml1", "html"},
         "マークアップの言語: XHTML 1.0 (既定) か HTML\n"
         "(tfoot を最後に、summary を caption の details に、\n"
         "廃止された属性を書かない)",
         [](TConvertOptions& o, const TOptionValue& v) {
             o.Preferences.Profile = *ProfileFromName(v.Text);
         }},
        {"--to", {}, {"html", "markdown", "latex", "csv", "tsv", "json"},
         "出力の形式。html はマークアップ、ほかは表のテキストを\n"
         "Markdown (GFM の表)、LaTeX (booktabs)、CSV/TSV\n"
         "(RFC 4180、改行は CR LF)、JSON で書きます。\n"
         "既定は設定の「形式」(初めは html)",
         [](TConvertOptions& o, const TOptionValue& v) {
             o.Preferences.Format = *ExportFormatFromName(v.Text);
         }},
        {"--markdown-spans", {}, {"html", "fill"},
         "結合したセルのある表を Markdown で: html は HTML の\n"
         "表のまま、fill は覆うセルすべてに同じテキストを入れる",
         [](TConvertOptions& o, const TOptionValue& v) {
             o.Preferences.Export.MarkdownSpans =
                 v.Choice == 0 ? TMarkdownSpans::msHtml : TMarkdownSpans::msFill;
         }},
        {"--latex-document", {}, {}, "LaTeX をそのまま組版できる文書にする",
         [](TConvertOptions& o, const TOptionValue&) { o.Preferences.Export.LatexDocument = true; }},
        {"--latex-bold-headers", {}, {}, "LaTeX で見出しのセル (th) を太字にする",
         [](TConvertOptions& o, const TOptionValue&) {
             o.Preferences.Export.LatexBoldHeaders = true;
         }},
        {"--csv-bom", {}, {}, "CSV と TSV の先頭に UTF-8 のバイト順マークを付ける",
         [](TConvertOptions& o, const TOptionValue&) { o.Preferences.Export.CsvBom = true; }},
        {"--json-numbers", {}, {}, "JSON で数値と読めるテキストを数値にする",
         [](TConvertOptions& o, const TOptionValue&) { o.Preferences.Export.JsonNumbers = true; }},
        {"--check", {}, {}, "変換に加えてアクセシビリティ検査の結果を標準エラーへ",
         [](TConvertOptions& o, const TOptionValue&) { o.Check = true; }},
        // Answered before any parsing, wherever they stand among the options.
        {"--help", {}, {}, "この説明を表示する"},
        {"--version", {}, {}, "プログラムの名前と版を表示する"},
    };
    return specs;
}

const TOptionSpec* FindOption(std::string_view name) {
    for (const TOptionSpec& spec : OptionSpecs()) {
        if (spec.Name == name) {
            return &spec;
        }
    }
    return nullptr;
}

// "A か B" for two words, "A, B, C のどれか" for more.
std::string ChoiceWords(const std::vector<std::string_view>& choices) {
    std::string words;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) {
            words += choices.size() == 2 ? " か " : ", ";
        }
        words += choices[i];
    }
    return choices.size() == 2 ? words + " " : words + " のどれか";
}

TConvertOptions ParseOptions(const std::vector<std::string>& args,
                             const TOutputPreferences& stored) {
    TConvertOptions options;
    options.Preferences = stored;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (const TOptionSpec* spec = FindOption(arg); spec && spec->Apply) {
            if (!spec->TakesValue()) {
                spec->Apply(options, {arg});
                continue;
            }
            if (i + 1 >= args.size()) {
                throw EUsage(arg + " には値が必要です");
            }
            const std::string& text = args[++i];
            const auto& choices = spec->Choices;
            const auto choice = std::find(choices.begin(), choices.end(), text);
            if (!choices.empty() && choice == choices.end()) {
                throw EUsage(arg + " には " + ChoiceWords(choices) + "を指定してください: " + text);
            }
            spec->Apply(options, {text, static_cast<std::size_t>(choice - choices.begin())});
        } else if (arg == "--") {
            // Every word after it is a file, whatever it starts with.
            for (++i; i < args.size(); ++i) {
                if (options.Input) {
                    throw EUsage("入力は一つだけ指定できます: " + args[i]);
                }
                options.Input = args[i];
            }
        } else if (arg == "-" || arg.empty() || arg[0] != '-') {
            if (options.Input) {
                throw EUsage("入力は一つだけ指定できます: " + arg);
            }
            options.Input = arg;
        } else {
            throw EUsage("知らないオプションです: " + arg);
        }
    }
    return options;
}

// Whether word (--help, --version) stands among the options, where it wins over every other
// word; as the value of an option ("--empty-cells --help") it is that value.
bool AsksFor(const std::vector<std::string>& args, std::string_view word) {
    for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        if (args[i] == word) {
            return true;
        }
        if (const TOptionSpec* spec = FindOption(args[i]); spec && spec->TakesValue()) {
            ++i;
        }
    }
    return false;
}

// The usage's list of options: the name and its value in a column of their own, the help
// beside them, on the next line when they leave no room.
std::string OptionList() {
    constexpr std::size_t kNameColumn = 29;
    const std::string helpIndent(2 + kNameColumn, ' ');
    std::string list;
    for (const TOptionSpec& spec : OptionSpecs()) {
        std::string left(spec.Name);
        if (!spec.Choices.empty()) {
            left += ' ';
            for (std::size_t c = 0; c < spec.Choices.size(); ++c) {
                left += (c > 0 ? "|" : "") + std::string(spec.Choices[c]);
            }
        } else if (!spec.Value.empty()) {
            left += ' ';
            left += spec.Value;
        }
        list += "  " + left;
        if (left.size() + 2 > kNameColumn) {
            list += '\n' + helpIndent;
        } else {
            list += std::string(kNameColumn - left.size(), ' ');
        }
        std::string_view help = spec.Help;
        for (std::size_t lf; (lf = help.find('\n')) != std::string_view::npos;
             help.remove_prefix(lf + 1)) {
            list += std::string(help.substr(0, lf)) + '\n' + helpIndent;
        }
        list += std::string(help) + '\n';
    }
    list += "  --" + std::string(kNameColumn - 2, ' ') + "これより後ろはオプションでなくファイル名\n";
    return list;
}

bool FromStdin(const std::optional<std::string>& input) {
    return !input || *input == "-";
}

// Reads fd to its end, refusing more than kMaxWholeInput bytes: past it a pipe or device is
// taken for an endless source (/dev/zero, a stuck producer) rather than read until memory runs
// out. name is for the messages.
std::string ReadBounded(int fd, const std::string& name) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) {
            return bytes;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(name + " を読み込めません (" + FileErrorCause(errno, true) + ")");
        }
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxWholeInput) {
            throw std::runtime_error(name + " は " + kMaxWholeInputText + " を超えるため読み込みません");
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// The whole input, for the conversions that need the whole table at once. Markup is read from
// regular files only; text may come from a pipe or device too (a process substitution), within
// the bound.
std::string ReadInputBytes(const std::optional<std::string>& input, int inFd, bool markup) {
    if (FromStdin(input)) {
        return ReadBounded(inFd, kStdinName);
    }
    if (markup) {
        return ReadBoundedFileBytes(*input);
    }
    struct stat info {};
    if (::stat(input->c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return ReadFileBytes(*input);
    }
    const int fd = ::open(input->c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        throw EFOpenError(*input);
    }
    const TFileDescriptor file(fd);
    return ReadBounded(file.Get(), "ファイル " + *input);
}

// The format named by --from, else judged by the file's content as the window judges it (a
// binary file is refused here); standard input is CSV.
TInputFormat InputFormat(const TConvertOptions& options) {
    if (options.From) {
        return *options.From;
    }
    if (FromStdin(options.Input)) {
        return TInputFormat::ifCsv;
    }
    switch (JudgeTableFile(*options.Input)) {
        case TTableFileKind::tkMarkup:
            return TInputFormat::ifHtml;
        case TTableFileKind::tkSheet:
            return TInputFormat::ifSheet;
        default:
            return TInputFormat::ifCsv;
    }
}

std::string InputName(const TConvertOptions& options) {
    return FromStdin(options.Input) ? kStdinName : *options.Input;
}

// Tells on err, in one line naming the input, what reading the quotes showed; and in another
// where a zero byte ended the text.
void TellQuotes(const TQuoteFindings& quotes, const std::string& name, std::ostream& err) {
    if (quotes.QuotesDiffer) {
        err << "quillet: " << name
            << ": 引用符の中に二重の引用符か改行があります。--csv-quotes standard で表計算ソフトと"
               "同じ標準の読み方 (RFC 4180) になります\n";
    } else if (quotes.Unterminated) {
        err << "quillet: " << name
            << ": 閉じられていない引用符があるため、そこから最後までを一つのセルにしました\n";
    }
    if (quotes.ZeroByteLine > 0) {
        err << "quillet: " << name << ": " << ZeroByteMessage(quotes) << "\n";
    }
}

// Markup is read whole; markup without a table fails the run, what it held that the table
// cannot is told on err, naming the file, and the conversion goes on.
TTableContent ReadMarkupInput(std::string bytes, const std::string& name,
                              const TConvertOptions& options, std::ostream& err) {
    TMarkupReadResult read = [&] {
        try {
            // The bytes go to the reader, which lets go of them as soon as it can.
            return ReadOwnedMarkup(
                std::move(bytes),
                {options.Preferences.EmptyCells, options.Preferences.KeepPresentation});
        } catch (const EMarkupLimit& e) {
            throw EMarkupLimit((name == kStdinName ? name : "ファイル " + name) + ": " + e.what());
        }
    }();
    RequireTable(read, name == kStdinName ? name : "ファイル " + name);
    if (const std::string message = LeftOutMessage(read); !message.empty()) {
        err << "quillet: " << name << ": " << message;
    }
    return std::move(read.Content);
}

// A sheet of a book (--sheet, else the active one) as a table; what it held that the table
// cannot is told on err, naming the file.
TTableContent ReadSheetInput(const TConvertOptions& options, int inFd, std::ostream& err) {
    const std::string name = InputName(options);
    TSheetBook book(FromStdin(options.Input) ? ReadBounded(inFd, kStdinName)
                                             : ReadBoundedFileBytes(*options.Input),
                    name);
    TSheetReadResult read =
        options.Sheet ? book.Read(book.FindSheet(*options.Sheet)) : book.ReadActive();
    if (const std::string message = SheetLeftOutMessage(read); !message.empty()) {
        err << "quillet: " << name << ": " << message;
    }
    return std::move(read.Content);
}

// The table named by --layout, marked up, with the input's texts poured in; texts that fell on
// covered cells are told on err.
void PourIntoLayout(TTableDocument& table, const TConvertOptions& options, int inFd,
                    std::ostream& err) {
    const std::string name = InputName(options);
    // The layout and the data are let go of once poured, before the poured table is loaded:
    // the document never holds the layout, nor a copy of it beside the poured table.
    TPouredTable poured = [&] {
        const TTableContent layout =
            ReadMarkupInput(ReadBoundedFileBytes(*options.Layout), *options.Layout, options, err);
        TTableModel::CheckCapacity(static_cast<long long>(layout.Rows.size()), layout.ColCount);
        const TSplitTable data = [&] {
            if (InputFormat(options) == TInputFormat::ifSheet) {
                return ContentTexts(ReadSheetInput(options, inFd, err));
            }
            std::string bytes =
                ReadInputBytes(options.Input, inFd, InputFormat(options) == TInputFormat::ifHtml);
            if (InputFormat(options) == TInputFormat::ifHtml) {
                return ContentTexts(ReadMarkupInput(std::move(bytes), name, options, err));
            }
            TSplitTable split = SplitTableData(DecodeTableFile(bytes, name), options.Delimiter,
                                               options.Preferences.CsvQuotes);
            split.Quotes.ZeroByteLine = ZeroByteLine(bytes);
            return split;
        }();
        TellQuotes(data.Quotes, name, err);
        TTableModel::CheckCapacity(static_cast<long long>(data.Rows.size()), data.MaxFields);
        return PourData(layout, data);
    }();
    table.LoadContent(std::move(poured.Content));
    if (const std::string message = CoveredTextMessage(poured.Covered); !message.empty()) {
        err << "quillet: " << name << ": " << message;
    }
}

// The file a page's title falls back on when the table has no caption: the file written, else
// the file read; nothing (the title "表") for standard input to standard output.
std::string TitleSource(const TConvertOptions& options) {
    if (options.Output) {
        return *options.Output;
    }
    return FromStdin(options.Input) ? std::string() : *options.Input;
}

// The reader of the output stopped reading: the run ends without a word, as a filter does.
class EBrokenPipe : public std::exception {};

// Markup written to a descriptor (standard output) as it comes.
class TDescriptorStream final : public TStream {
public:
    explicit TDescriptorStream(int fd) : FFd(fd) {}
    bool Write(std::string_view bytes) override {
        if (!WriteAllBytes(FFd, bytes)) {
            FError = errno;
            return false;
        }
        return true;
    }
    // After a refused write: a reader that went away ends the run without a word, anything
    // else (a full disk, a closed descriptor) is told with its cause.
    [[noreturn]] void Failed() const {
        if (FError == EPIPE) {
            throw EBrokenPipe();
        }
        throw std::runtime_error("標準出力に書き込めません" + CauseSuffix(FileErrorCause(FError)));
    }

private:
    int FFd;
    int FError = 0;
};

// Markup written to the file that replaces --output when the run succeeds.
class TAtomicFileStream final : public TStream {
public:
    explicit TAtomicFileStream(TAtomicFile& file) : FFile(file) {}
    bool Write(std::string_view bytes) override { return FFile.Write(bytes); }

private:
    TAtomicFile& FFile;
};

// The name the findings of the check are told under.
std::string CheckedName(const TConvertOptions& options) {
    return options.Input ? *options.Input : "-";
}

// --check alone: the findings, one a line, are the output; an error among them fails the run.
int WriteCheckOutput(const std::vector<TFinding>& findings, const TConvertOptions& options,
                     int outFd) {
    std::ostringstream lines;
    WriteFindings(findings, CheckedName(options), lines);
    if (!WriteAllBytes(outFd, EscapeControls(lines.str()))) {
        throw EBrokenPipe();
    }
    return HasErrorFinding(findings) ? 1 : 0;
}

// What a format could not keep as it was, or chose for the table, one line each on err.
void TellNotes(const std::vector<std::string>& notes, std::ostream& err) {
    for (const std::string& note : notes) {
        err << "quillet: " << note << "\n";
    }
}

// Writes what write gives to --output, replaced only when the whole run succeeds, or to the
// descriptor as it comes.
void WriteOutput(const TConvertOptions& options, int outFd,
                 const std::function<bool(TStream&)>& write) {
    if (options.Output) {
        TAtomicFile file(*options.Output);
        TAtomicFileStream stream(file);
        if (!write(stream)) {
            throw EFCreateError(*options.Output, file.Error());
        }
        file.Commit();
    } else {
        TDescriptorStream stream(outFd);
        if (!write(stream)) {
            stream.Failed();
        }
    }
}


// Markup input and a layout need the whole table at once: it is loaded into a document,
// within the window's capacities, and written from there.
int ConvertWholeTable(const TConvertOptions& options, int inFd, int outFd, std::ostream& err,
                      TConverterMode mode) {
    TTableDocument table;
    if (options.Layout) {
        PourIntoLayout(table, options, inFd, err);
    } else if (InputFormat(options) == TInputFormat::ifSheet) {
        table.LoadContent(ReadSheetInput(options, inFd, err));
    } else {
        table.LoadContent(ReadMarkupInput(ReadInputBytes(options.Input, inFd, true),
                                          InputName(options), options, err));
    }
    const int theadRows = std::min(options.TheadRows, table.Grid().RowCount() - 1);
    if (theadRows > 0) {
        table.ApplyTheadRule(1, theadRows, true);
        table.ApplyRowKind(1, theadRows, TRowKind::rkThead);
    }
    if (mode == TConverterMode::cmCheck || options.Check) {
        const std::vector<TFinding> findings =
            CheckAccessibility(table.Grid(), table.Model(), options.Preferences);
        if (mode == TConverterMode::cmCheck) {
            return WriteCheckOutput(findings, options, outFd);
        }
        WriteFindings(findings, CheckedName(options), err);
    }
    std::vector<std::string> notes;
    TMarkupWriter writer;
    const auto write = [&](TStream& stream) {
        if (options.Preferences.Format != TExportFormat::efHtml) {
            return WriteExport(table, options.Preferences, stream, notes);
        }
        if (options.Preferences.Document == TMarkupDocument::mdFragment) {
            return writer.WriteMarkup(table, options.Preferences, stream);
        }
        // The page is made whole first, so that a table that cannot be written writes nothing.
        return stream.Write(writer.DocumentBytes(table, options.Preferences, TitleSource(options)));
    };
    WriteOutput(options, outFd, write);
    TellNotes(notes, err);
    return 0;
}

// A table read as it streams, written in a format other than the markup.
int ExportInput(TTableInput& input, const TConvertOptions& options, int outFd,
                std::ostream& err) {
    std::vector<std::string> notes;
    const auto convert = [&](TStream& stream) {
        const std::unique_ptr<TExportWriter> writer = MakeExportWriter(
            options.Preferences.Format, options.Preferences.Export, stream);
        const bool written = ExportTableInput(input, options.TheadRows, *writer);
        notes = writer->Notes();
        return written;
    };
    WriteOutput(options, outFd, convert);
    TellQuotes(input.Quotes(), input.Name(), err);
    TellNotes(notes, err);
    return 0;
}

}  // namespace

std::string ConverterUsage() {
    return "使い方: quillet [FILE.csv]\n"
           "        quillet --convert [オプション] [FILE|-]\n"
           "        quillet --check [オプション] [FILE|-]\n"
           "\n"
           "--convert は表 (FILE、省略または - なら標準入力) をウィンドウを開かずにマークアップへ\n"
           "変換し、「ファイルに保存」と同じバイト列を書き出します。ファイルは UTF-8 または\n"
           "Shift_JIS (バイト順マークがあれば UTF-16 も) のテキストとして読みます。\n"
           "表計算のブック (.xlsx, .ods) は表示どおりのテキストで、結合や見出しの行も読みます。\n"
           "画像などテキストでないファイルは読みません。\n"
           "\n"
           + OptionList() +
           "\n"
           "--to を付けると Markdown, LaTeX, CSV, TSV, JSON でも書き出します。\n"
           "指定しなかった出力の設定には、プログラムで保存した設定 (なければ初期値) を使います。\n"
           "終了コード: 0 成功、1 変換の失敗 (メッセージは標準エラー)、2 使い方の誤り。\n"
           "--check だけのときは検査の結果を 1 行に一つ (FILE:行:列: 重さ: 説明 [規則]) "
           "標準出力へ\n"
           "書き、エラーがなければ 0、あれば 1 で終わります。\n";
}

int RunConverter(const std::vector<std::string>& args, int inFd, int outFd, std::ostream& rawErr,
                 const TOutputPreferences& stored, TConverterMode mode) {
    // Messages quote names and texts from the files: nothing of them reaches the terminal raw.
    TEscapingStream err(rawErr);
    if (AsksFor(args, "--help")) {
        return WriteAllBytes(outFd, ConverterUsage()) ? 0 : 1;
    }
    if (AsksFor(args, "--version")) {
        return WriteAllBytes(outFd, QuilletVersionText()) ? 0 : 1;
    }
    TConvertOptions options;
    try {
        options = ParseOptions(args, stored);
        if (options.Check && options.Preferences.Format != TExportFormat::efHtml) {
            throw EUsage("--check は --to html のときだけ使えます");
        }
    } catch (const EUsage& e) {
        err << "quillet: " << e.what() << "\n\n" << ConverterUsage();
        return 2;
    }
    try {
        // The input is judged once, by its content, before anything is read or written.
        options.From = InputFormat(options);
        if (options.ListSheets) {
            if (*options.From != TInputFormat::ifSheet) {
                throw std::runtime_error(InputName(options) +
                                         " は表計算のブック (.xlsx, .ods) ではありません");
            }
            TSheetBook book(FromStdin(options.Input) ? ReadBounded(inFd, kStdinName)
                                                     : ReadBoundedFileBytes(*options.Input),
                            InputName(options));
            return WriteAllBytes(outFd, EscapeControls(book.SheetList())) ? 0 : 1;
        }
        if (options.Sheet && *options.From != TInputFormat::ifSheet) {
            throw std::runtime_error("--sheet はブック (.xlsx, .ods) にだけ使えます: " +
                                     InputName(options) + " はブックではありません");
        }
        if (options.Layout || *options.From != TInputFormat::ifCsv) {
            return ConvertWholeTable(options, inFd, outFd, err, mode);
        }
        TTableInput input(options.Input, inFd, options.Delimiter, options.Preferences.CsvQuotes);
        if (mode == TConverterMode::cmCheck) {
            const std::vector<TFinding> findings =
                CheckTableInput(input, options.TheadRows, options.Preferences);
            TellQuotes(input.Quotes(), input.Name(), err);
            return WriteCheckOutput(findings, options, outFd);
        }
        if (options.Preferences.Format != TExportFormat::efHtml) {
            return ExportInput(input, options, outFd, err);
        }
        std::vector<TFinding> findings;
        std::size_t replaced = 0;
        // A table read as it streams has no caption row: the page is titled by the file.
        const std::string title = DocumentTitle(TitleSource(options));
        const auto convert = [&](TStream& stream) {
            return stream.Write(DocumentStart(options.Preferences, title)) &&
                   ConvertTableInput(input, options.TheadRows, options.Preferences, stream,
                                     replaced, options.Check ? &findings : nullptr) &&
                   stream.Write(DocumentEnd(options.Preferences));
        };
        WriteOutput(options, outFd, convert);
        TellQuotes(input.Quotes(), input.Name(), err);
        WriteFindings(findings, CheckedName(options), err);
        if (replaced > 0) {
            err << "quillet: XML で使えない文字 " << replaced << " 個を U+FFFD に置き換えました\n";
        }
    } catch (const EBrokenPipe&) {
        return 1;
    } catch (const std::exception& e) {
        err << "quillet: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
