// One path of reading for every way in (a file's bytes, bytes given up, clipboard text, a parse
// for the caller's own use), so that the three readers agree on what they are given:
//   decoded (MarkupDecoding) → prepared (PreparedText: no clipboard header, bare rows in a
//   table) → within the limits (MarkupLimits: before any tree is built, or alongside the
//   stream, TLimitsAlongside) → control characters stood in for (TControlStandIns) → read:
//   Quillet's own markup streamed through libxml2 (OwnXmlStream); anything else from a tree,
//   XML by libxml2 (XmlTreeParser), else HTML by gumbo (GumboReader).
// Each reader restores the stand-ins, cuts its tree at kMaxCopiedDepth and gives what
// ReadMarkupTree gives of the same document; the entities a document declares are noted here.
#include "MarkupParser.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "ControlStandIns.h"
#include "GumboReader.h"
#include "LimitsAlongside.h"
#include "MarkupLimits.h"
#include "OwnXmlStream.h"
#include "PreparedText.h"
#include "XmlTreeParser.h"

namespace {

// Texts at least this long are checked alongside the stream; a shorter one is read sooner than
// a thread starts.
constexpr std::size_t kCheckAlongside = 1 << 20;

// The text the parsers read, within the limits. Refused before either parser builds a tree: a
// deep one overflowed the stack in freeing.
std::string CheckedText(std::string decoded) {
    std::string text = PrepareMarkupText(std::move(decoded));
    CheckMarkupLimits(text);
    return text;
}

TParsedMarkup ParseChecked(const std::string& text, const TControlStandIns& standIns) {
    TParsedMarkup parsed;
    if (std::optional<TMarkupNode> element = ParseXml(text)) {
        parsed = {std::move(*element), TMarkupSyntax::msXml};
    } else {
        parsed = {ParseHtml(text), TMarkupSyntax::msHtml};
    }
    standIns.Restore(parsed.DocumentElement);
    return parsed;
}

// Text within the limits that did not stream, read from a tree.
TMarkupReadResult ReadFromTree(const std::string& text, const TControlStandIns& standIns,
                               const TMarkupReadOptions& options) {
    if (std::optional<TMarkupNode> element = ParseXml(text)) {
        standIns.Restore(*element);
        return ReadParsedMarkup({std::move(*element), TMarkupSyntax::msXml}, options);
    }
    return ReadHtml(text, standIns, options);
}

// Text within the limits: Quillet's own markup is streamed; anything else is read from a tree.
TMarkupReadResult ReadChecked(std::string text, const TMarkupReadOptions& options) {
    const TControlStandIns standIns(text);
    if (std::optional<TMarkupReadResult> own = StreamOwnXml(text, standIns, options, kStreamChunk)) {
        return std::move(*own);
    }
    return ReadFromTree(text, standIns, options);
}

// ReadChecked of prepared text whose limits are checked first: a long text that needs no
// stand-ins (which would change it under the check) is checked alongside its streaming.
TMarkupReadResult ReadPrepared(std::string text, const TMarkupReadOptions& options) {
    if (text.size() < kCheckAlongside || TControlStandIns::Needed(text)) {
        CheckMarkupLimits(text);
        return ReadChecked(std::move(text), options);
    }
    std::optional<TLimitsAlongside> limits;
    try {
        limits.emplace(text);
    } catch (const std::system_error&) {
        // No thread to be had: checked first after all.
        CheckMarkupLimits(text);
        return ReadChecked(std::move(text), options);
    }
    const TControlStandIns standIns(text, false);
    std::optional<TMarkupReadResult> own;
    try {
        own = StreamOwnXml(text, standIns, options, kStreamChunk,
                           [&](std::size_t end) { return limits->Passed(end); });
    } catch (...) {
        limits->Finish();  // a refusal goes first, as when the check comes before
        throw;
    }
    limits->Finish();
    if (own) {
        return std::move(*own);
    }
    return ReadFromTree(text, standIns, options);
}

// The read of decoded text. Entities a document declares itself are read as the text of their
// references; the user is told, at the front of what was left out.
TMarkupReadResult ReadDecoded(std::string decoded, bool declaresEntities,
                              const TMarkupReadOptions& options) {
    TMarkupReadResult read = ReadPrepared(PrepareMarkupText(std::move(decoded)), options);
    if (declaresEntities) {
        read.LeftOut.insert(read.LeftOut.begin(),
                            {0, 0, 0, "文書で宣言された実体（展開せず、参照のまま読み込みました）"});
    }
    return read;
}

}  // namespace

TParsedMarkup ParseMarkup(std::string_view bytes) {
    return ParseMarkupText(DecodeMarkupText(bytes));
}

TParsedMarkup ParseMarkupText(std::string_view decoded) {
    std::string text = CheckedText(std::string(decoded));
    const TControlStandIns standIns(text);
    return ParseChecked(text, standIns);
}

std::optional<TMarkupReadResult> StreamOwnMarkupText(std::string_view text,
                                                     const TMarkupReadOptions& options,
                                                     std::size_t chunkSize) {
    std::string checked = CheckedText(std::string(text));
    const TControlStandIns standIns(checked);
    return StreamOwnXml(checked, standIns, options, std::max<std::size_t>(chunkSize, 1));
}

TMarkupOrigin OriginOf(const TParsedMarkup& parsed) {
    return parsed.Syntax == TMarkupSyntax::msXml && LooksLikeOwnMarkup(parsed.DocumentElement)
               ? TMarkupOrigin::moOwn
               : TMarkupOrigin::moForeign;
}

TMarkupReadResult ReadParsedMarkup(const TParsedMarkup& parsed, const TMarkupReadOptions& options) {
    return ReadMarkupTree(parsed.DocumentElement, options, OriginOf(parsed));
}

TMarkupReadResult ReadMarkup(std::string_view bytes, const TMarkupReadOptions& options) {
    return ReadDecoded(DecodeMarkupText(bytes), DeclaresEntities(bytes), options);
}

TMarkupReadResult ReadOwnedMarkup(std::string bytes, const TMarkupReadOptions& options) {
    const bool declared = DeclaresEntities(bytes);
    return ReadDecoded(DecodeOwnedMarkup(std::move(bytes)), declared, options);
}

TMarkupReadResult ReadMarkup(std::string_view bytes, std::string_view emptyCells) {
    return ReadMarkup(bytes, TMarkupReadOptions{emptyCells});
}

TMarkupReadResult ReadMarkupText(std::string_view text, const TMarkupReadOptions& options) {
    return ReadDecoded(std::string(text), DeclaresEntities(text), options);
}
