// Builds a tree from the bytes (element and attribute names, texts with any UTF-8 or UTF-16
// content, nesting, moves and imports), writes it, and writes its indented copy. Nothing may
// crash, a refused operation must leave the tree as it was, every written byte sequence must
// be valid UTF-8, and the copy must write like the source once line feeds are ignored.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Dom.h"
#include "DomToXmlParser.h"
#include "Stream.h"
#include "Utf.h"
#include "XdomUtil.h"

namespace {

class TInput {
public:
    TInput(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
    bool Empty() const { return FPos >= FSize; }
    std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    std::string Bytes(std::size_t count) {
        count = std::min(count, FSize - FPos);
        std::string result(reinterpret_cast<const char*>(FData + FPos), count);
        FPos += count;
        return result;
    }
    // Short UTF-8 text, possibly ill-formed.
    std::u16string Utf8Text() { return Utf8ToUtf16(Bytes(Byte() % 12)); }
    // Raw UTF-16 code units, unpaired surrogates included.
    std::u16string RawText() {
        std::u16string result(Byte() % 6, u'\0');
        for (char16_t& unit : result) {
            unit = static_cast<char16_t>(Byte() | (Byte() << 8));
        }
        return result;
    }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

std::string Write(const TDomToXmlParser& parser, const TdomNode& node) {
    TMemoryStream stream;
    if (!parser.writeNode(&node, "UTF-8", &stream) || !IsValidUtf8(stream.Data())) {
        std::abort();
    }
    return stream.Data();
}

std::string WithoutLineFeeds(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

// Runs a tree operation that may be refused; a refusal must leave the tree unchanged.
template <class TOperation>
void Try(const TDomToXmlParser& parser, const TdomNode& root, TOperation operation) {
    const std::string before = Write(parser, root);
    try {
        operation();
    } catch (const EdomException&) {
        if (Write(parser, root) != before) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        const std::string bytes(reinterpret_cast<const char*>(data), size);
        const std::string again = Utf16ToUtf8(Utf8ToUtf16(bytes));
        if (!IsValidUtf8(again) || (IsValidUtf8(bytes) && again != bytes)) {
            std::abort();
        }
    }
    TDomImplementation impl;
    TDomToXmlParser parser;
    parser.SetDOMImpl(&impl);
    TdomDocument* doc = impl.createDocument(u"body");
    TdomElement* root = doc->documentElement();
    std::vector<TdomElement*> open{root};
    std::vector<TdomNode*> nodes{root};
    TdomText* lastText = nullptr;

    TInput in(data, size);
    while (!in.Empty()) {
        TdomElement* current = open.back();
        switch (in.Byte() % 8) {
            case 0:
                Try(parser, *root, [&] {
                    TdomElement* element = doc->createElement(in.Utf8Text());
                    current->appendChild(element);
                    open.push_back(element);
                    nodes.push_back(element);
                });
                break;
            case 1:
                if (open.size() > 1) {
                    open.pop_back();
                }
                break;
            case 2:
            case 3: {
                TdomText* text = doc->createTextNode(in.Byte() % 2 ? in.Utf8Text() : in.RawText());
                current->appendChild(text);
                nodes.push_back(text);
                lastText = text;
                break;
            }
            case 4:
                Try(parser, *root, [&] {
                    const std::u16string name = in.Utf8Text();
                    current->setAttribute(name, in.Byte() % 2 ? in.Utf8Text() : in.RawText());
                });
                break;
            case 5:
                if (lastText && lastText->length() < 4096) {
                    lastText->appendData(in.Byte() % 4 == 0 ? lastText->data() : in.RawText());
                }
                break;
            case 6: {
                // Moves any node before any child of the current element: often refused.
                TdomNode* node = nodes[in.Byte() % nodes.size()];
                TdomNode* ref = current->childNodes().item(in.Byte() % 4);
                Try(parser, *root, [&] { current->insertBefore(node, ref); });
                // A moved element may now be an ancestor of open ones: reopen from the root.
                open.assign(1, root);
                break;
            }
            case 7:
                // Each import may double the tree: keep it small.
                if (current != root && doc->allocatedBytes() < (1u << 18)) {
                    current->appendChild(doc->importNode(current, in.Byte() % 2));
                }
                break;
        }
    }

    const std::string direct = Write(parser, *root);
    TdomDocument* target = impl.createDocument(u"body");
    TdomElement* targetRoot = target->documentElement();
    const std::u16string unit = in.Byte() % 2 ? u"" : u"\t";
    IndentedCopy(*target, *root, *targetRoot, 0, unit, u"tr,\u8868");
    std::string copied;
    for (const TdomNode* child : targetRoot->childNodes()) {
        copied += Write(parser, *child);
    }
    if (unit.empty() && WithoutLineFeeds(copied) != WithoutLineFeeds(direct)) {
        std::abort();
    }
    if (Write(parser, *root) != direct) {
        std::abort();  // the copy changed its source
    }
    return 0;
}
