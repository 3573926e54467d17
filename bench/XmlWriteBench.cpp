// The XML tree at the size of the largest table the model holds (300 rows × 3,333 cells): one
// tr per row, one td with one text per cell, under body > table > tbody. Measures building
// the tree, writing it, its indented copy and writing that copy, with nodes per second, bytes
// per second and the heap bytes each node costs.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "Dom.h"
#include "DomToXmlParser.h"
#include "Stream.h"
#include "Utf.h"
#include "XdomUtil.h"

namespace {

// 300 × 3,333 is 999,900 cells, which makes 2,000,103 nodes in the built tree.
constexpr int kRows = 300;
constexpr int kCols = 3333;

// Cell texts as the grid holds them: UTF-8, a mix of Japanese and ASCII.
const std::vector<std::string>& CellTexts() {
    // Built once, on first call, and shared by every benchmark below; the fixed seed gives the
    // same sequence of words on every run.
    static const std::vector<std::string> texts = [] {
        static const char* const kWords[] = {"東京", "大阪府", "Quillet",    "名古屋,中区",
                                             "42",   "a b c",  "札幌市北区", "x & y"};
        std::vector<std::string> result;
        // The product is taken in std::size_t, and reserving it up front keeps the vector from
        // regrowing while nearly a million strings are added.
        result.reserve(static_cast<std::size_t>(kRows) * kCols);
        unsigned seed = 12345;
        // Texts are laid out row after row, so BuildTable finds cell (r, c) at r * kCols + c.
        for (int i = 0; i < kRows * kCols; ++i) {
            seed = seed * 1103515245u + 12345u;
            result.emplace_back(kWords[(seed >> 16) % 8]);
        }
        return result;
    }();
    return texts;
}

// Document is allocated by the TDomImplementation passed to BuildTable and must be given back to
// that implementation's releaseDocument. Nodes is the count made while building, so the tree need
// not be walked afterwards.
struct TTable {
    TdomDocument* Document;
    std::size_t Nodes;
};

TTable BuildTable(TDomImplementation& impl) {
    TdomDocument* doc = impl.createDocument(u"body");
    TdomNode* table = doc->documentElement()->appendChild(doc->createElement(u"table"));
    TdomNode* tbody = table->appendChild(doc->createElement(u"tbody"));
    // Starts at 3 for body, table and tbody. Each row adds a tr plus a td and a text node per
    // cell: 1 + 2 × 3,333 = 6,667, so 300 rows give 3 + 2,000,100 = 2,000,103.
    std::size_t nodes = 3;
    const std::vector<std::string>& texts = CellTexts();
    for (int r = 0; r < kRows; ++r) {
        // Each row is filled with all of its cells before it is appended to tbody.
        TdomElement* tr = doc->createElement(u"tr");
        for (int c = 0; c < kCols; ++c) {
            TdomElement* td = doc->createElement(u"td");
            // The DOM takes UTF-16 strings (note the u"" names), so each UTF-8 cell text is
            // converted as it is added.
            td->appendChild(doc->createTextNode(Utf8ToUtf16(texts[r * kCols + c])));
            tr->appendChild(td);
        }
        tbody->appendChild(tr);
        nodes += 1 + 2 * kCols;
    }
    return {doc, nodes};
}

// Returns a second document from the same implementation; the caller releases it separately from
// the source.
TdomDocument* Indent(TDomImplementation& impl, const TdomDocument& source) {
    TdomDocument* copy = impl.createDocument(u"body");
    IndentedCopy(*copy, *source.documentElement(), *copy->documentElement(), 0, u"\t", u"tr");
    return copy;
}

// Counts node itself plus every descendant, recursively. The copy's size is not known from
// building, so it is counted here.
std::size_t CountNodes(const TdomNode& node) {
    std::size_t count = 1;
    for (const TdomNode* child : node.childNodes()) {
        count += CountNodes(*child);
    }
    return count;
}

// Writes like the output chain: each child of the root into one memory stream.
std::size_t WriteChildren(const TDomToXmlParser& parser, const TdomDocument& doc,
                          TMemoryStream& stream) {
    // Cleared first so that Size reports only this call's bytes, not those left over from an
    // earlier iteration.
    stream.Clear();
    for (const TdomNode* child : doc.documentElement()->childNodes()) {
        // Only the root's children are written, not the body element itself.
        parser.writeNode(child, "UTF-8", &stream);
    }
    return stream.Size();
}

void SetNodeRate(benchmark::State& state, std::size_t nodes) {
    // kIsRate divides the value by the elapsed time, so nodes × iterations gives nodes per second.
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    state.counters["nodes"] = static_cast<double>(nodes);
}

void BM_BuildTree(benchmark::State& state) {
    TDomImplementation impl;
    // Generates the texts before timing starts, so the first iteration does not pay for making
    // them.
    CellTexts();
    std::size_t nodes = 0;
    double arenaPerNode = 0;
    double heapPerNode = 0;
    for (auto _ : state) {
        // mallinfo2 is glibc's heap summary; uordblks is the bytes in use, so the difference is
        // what the build took from the heap.
        const std::size_t heapBefore = mallinfo2().uordblks;
        const TTable table = BuildTable(impl);
        const std::size_t heapAfter = mallinfo2().uordblks;
        nodes = table.Nodes;
        arenaPerNode = static_cast<double>(table.Document->allocatedBytes()) / nodes;
        heapPerNode = static_cast<double>(heapAfter - heapBefore) / nodes;
        // Releasing is done with the timer paused, so only building is measured.
        state.PauseTiming();
        impl.releaseDocument(table.Document);
        state.ResumeTiming();
    }
    SetNodeRate(state, nodes);
    state.counters["arena bytes/node"] = arenaPerNode;
    state.counters["heap bytes/node"] = heapPerNode;
    state.counters["sizeof element"] = sizeof(TdomElement);
    state.counters["sizeof text"] = sizeof(TdomText);
}
BENCHMARK(BM_BuildTree)->Unit(benchmark::kMillisecond);

void BM_WriteTree(benchmark::State& state) {
    TDomImplementation impl;
    TDomToXmlParser parser;
    parser.SetDOMImpl(&impl);
    // The tree is built once, outside the loop: only writing is timed.
    const TTable table = BuildTable(impl);
    TMemoryStream stream;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = WriteChildren(parser, *table.Document, stream);
    }
    SetNodeRate(state, table.Nodes);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    state.counters["output bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteTree)->Unit(benchmark::kMillisecond);

void BM_IndentedCopy(benchmark::State& state) {
    TDomImplementation impl;
    const TTable table = BuildTable(impl);
    std::size_t copyNodes = 0;
    double arenaPerNode = 0;
    for (auto _ : state) {
        TdomDocument* copy = Indent(impl, *table.Document);
        // Counting and releasing the copy are paused so that they do not count toward the
        // indenting time.
        state.PauseTiming();
        copyNodes = CountNodes(*copy->documentElement());
        arenaPerNode = static_cast<double>(copy->allocatedBytes()) / copyNodes;
        impl.releaseDocument(copy);
        state.ResumeTiming();
    }
    SetNodeRate(state, table.Nodes);
    state.counters["copy nodes"] = static_cast<double>(copyNodes);
    state.counters["arena bytes/node"] = arenaPerNode;
}
BENCHMARK(BM_IndentedCopy)->Unit(benchmark::kMillisecond);

void BM_WriteIndented(benchmark::State& state) {
    TDomImplementation impl;
    TDomToXmlParser parser;
    parser.SetDOMImpl(&impl);
    const TTable table = BuildTable(impl);
    const TdomDocument* copy = Indent(impl, *table.Document);
    // The rate counts the copy's nodes, since that is the tree being written.
    const std::size_t copyNodes = CountNodes(*copy->documentElement());
    TMemoryStream stream;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = WriteChildren(parser, *copy, stream);
    }
    SetNodeRate(state, copyNodes);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    state.counters["output bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteIndented)->Unit(benchmark::kMillisecond);

// Build, indent and write, then release both documents: one whole output run.
void BM_OutputRun(benchmark::State& state) {
    TDomImplementation impl;
    TDomToXmlParser parser;
    parser.SetDOMImpl(&impl);
    // As in BM_BuildTree, the texts are made before any timed iteration.
    CellTexts();
    TMemoryStream stream;
    std::size_t bytes = 0;
    std::size_t nodes = 0;
    std::size_t peakArena = 0;
    for (auto _ : state) {
        const TTable table = BuildTable(impl);
        TdomDocument* copy = Indent(impl, *table.Document);
        bytes = WriteChildren(parser, *copy, stream);
        nodes = table.Nodes;
        // Both documents are alive together at this point, so their sum is the most arena memory
        // that one run holds.
        peakArena = table.Document->allocatedBytes() + copy->allocatedBytes();
        impl.releaseDocument(copy);
        impl.releaseDocument(table.Document);
    }
    SetNodeRate(state, nodes);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    state.counters["peak arena MB"] = static_cast<double>(peakArena) / (1 << 20);
}
BENCHMARK(BM_OutputRun)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
