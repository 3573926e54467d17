// How streams are laid out in each back end, and the hexadecimal line codec.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "HStreamUtils.h"
#include "StoreBackends.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

std::vector<std::uint8_t> Counting(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    return bytes;
}

TRegFiler& StreamItem(TRegManager& manager) {
    if (!manager.RegItems().Find("Grid")) {
        manager.RegItems().Add({"Grid", "Forms", "Grid", ""});
    }
    return manager.Filer("Grid");
}

}  // namespace

TEST(HStreamUtils, CutsBytesIntoLinesOf64Digits) {
    EXPECT_THAT(BytesToHexLines({}), IsEmpty());
    const auto lines = BytesToHexLines(Counting(33));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F");
    EXPECT_EQ(lines[1], "20");
    EXPECT_THAT(BytesToHexLines(std::vector<std::uint8_t>{0xAB, 0xFF}), ElementsAre("ABFF"));
}

TEST(HStreamUtils, DecodesPairsAndBadPairsGiveZero) {
    const struct {
        const char* line;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"", {}},
        {"00FFab", {0x00, 0xFF, 0xAB}},
        {"1G22", {0x00, 0x22}},
        {"  7F", {0x00, 0x7F}},
        {"-1", {0x00}},
        {"ABC", {0xAB, 0x0C}},
        {"ABZ", {0xAB, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(HexLineToBytes(c.line), c.bytes);
    }
}

TEST(StreamLayout, IniFileHoldsCountAndHexadecimalLines) {
    TStoreBackend backend(TBackendKind::Ini);
    TRegManager& manager = backend.Manager();
    TByteStream stream(Counting(70));
    StreamItem(manager).WriteStream(stream);
    EXPECT_EQ(backend.Stored("Forms", "Grid_c"), "3");

    // Written from the stream's position: the first two bytes stay out.
    stream.SetPosition(37);
    StreamItem(manager).WriteStream(stream);
    EXPECT_THAT(backend.StoredNames("Forms"), UnorderedElementsAre("GRID_C", "GRID_D0", "GRID_D1"));
    EXPECT_EQ(backend.Stored("Forms", "Grid_c"), "2");
    EXPECT_EQ(backend.Stored("Forms", "Grid_d0")->size(), 64u);
    EXPECT_EQ(backend.Stored("Forms", "Grid_d1"), "45");

    TByteStream empty;
    StreamItem(manager).WriteStream(empty);
    EXPECT_THAT(backend.StoredNames("Forms"), IsEmpty());
}

TEST(StreamLayout, IniLinesAreDecodedForgivingly) {
    TStoreBackend backend(TBackendKind::Ini);
    backend.Store("Forms", "Grid_c", "3");
    backend.Store("Forms", "Grid_d0", "0102");
    backend.Store("Forms", "Grid_d1", "zz");
    backend.Store("Forms", "Grid_d2", "F");
    TByteStream stream;
    StreamItem(backend.Manager()).ReadStream(stream);
    EXPECT_EQ(stream.Bytes(), (std::vector<std::uint8_t>{1, 2, 0, 15}));

    backend.Store("Forms", "Grid_c", "-1");
    TByteStream untouched;
    StreamItem(backend.Manager()).ReadStream(untouched);
    EXPECT_THAT(untouched.Bytes(), IsEmpty());
}

TEST(StreamLayout, RegistryHoldsTheWholeStreamAsOneBinaryValue) {
    TStoreBackend backend(TBackendKind::Memory);
    TByteStream stream(Counting(70));
    stream.SetPosition(50);
    StreamItem(backend.Manager()).WriteStream(stream);
    EXPECT_THAT(backend.StoredNames("Forms"), ElementsAre("GRID"));
    const auto& values = backend.Memory()->State().Values;
    const auto stored = values.at(TMemoryRegistry::Path(kTestRegDir, "Forms", "Grid"));
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(stored), Counting(70));
}

TEST(StreamLayout, StreamsSayNothingWithoutAStoreName) {
    for (TBackendKind kind : {TBackendKind::Memory, TBackendKind::Ini}) {
        SCOPED_TRACE(kind);
        TStoreBackend backend(kind);
        backend.Manager().SetRegDir("");
        backend.Manager().SetIniFileName("");
        TByteStream stream(Counting(3));
        StreamItem(backend.Manager()).WriteStream(stream);
        StreamItem(backend.Manager()).ReadStream(stream);
        EXPECT_EQ(stream.Bytes(), Counting(3));
        EXPECT_THAT(backend.Messages(), IsEmpty());
    }
}
