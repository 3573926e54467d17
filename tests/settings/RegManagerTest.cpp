/*
 * Checks TRegItems lookup and TRegManager's handling of unknown names, unusable back ends, opening
 * the store, and errors, mostly against the in-memory registry. That registry's State records
 * reads, opens and values, so the tests can see which operations reached it. Messages are
 * collected through TCollected, except in the last test, which checks the default sink.
 */
#include "RegManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "MemoryRegistry.h"
#include "RegFiler.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

struct TCollected {
    std::vector<std::string> Messages;
    // The lambda keeps `this`, so the TCollected must outlive every call made through the sink.
    TRegMessageSink Sink() {
        return [this](const std::string& m) { Messages.push_back(m); };
    }
};

}  // namespace

TEST(RegItems, FindIgnoresCaseAndTakesTheFirstMatch) {
    TRegItems items;
    items.Add({"Width", "Main", "Width", "350"});
    items.Add({"WIDTH", "Other", "Width", "1"});
    items.Add({"Größe", "Main", "Size", "1"});
    const struct {
        const char* name;
        const char* section;
    } cases[] = {
        {"Width", "Main"},   {"width", "Main"}, {"wIDTH", "Main"}, {"Größe", "Main"},
        {"GRÖSSE", nullptr}, {"Widt", nullptr}, {"", nullptr},
    };
    // Find folds case for ASCII letters only, so GRÖSSE misses Größe. When two names differ only
    // in case, the first one added wins, hence section Main for "wIDTH". A prefix or an empty name
    // finds nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRegItem* item = items.Find(c.name);
        if (c.section) {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->Section, c.section);
        } else {
            EXPECT_EQ(item, nullptr);
        }
    }
    // The entry differing only in case is still added, giving three; Items with an index past the
    // last throws std::out_of_range.
    EXPECT_EQ(items.Count(), 3);
    EXPECT_THROW(items.Items(3), std::out_of_range);
}

TEST(RegManager, UnknownNameIsReportedOncePerCall) {
    TCollected collected;
    auto registry = std::make_shared<TMemoryRegistry>();
    TRegManager manager(registry);
    manager.SetRegDir("Software\\Marlo\\Quillet");
    manager.SetMessageSink(collected.Sink());
    manager.RegItems().Add({"Width", "Main", "Width", "350"});

    // A known name in another case finds Width and reads its default 350, since nothing is stored
    // yet.
    EXPECT_EQ(manager.Filer("width").ReadInteger(), 350);
    TRegFiler& filer = manager.Filer("Wdth");
    EXPECT_EQ(filer.ReadInteger(), 0);
    filer.WriteInteger(5);
    manager.Filer("Wdth");
    // Unknown names are reported once per Filer call, not per read or write. Their read and write
    // never reach the store, so the log holds only the earlier read of Main\Width.
    EXPECT_THAT(collected.Messages,
                ElementsAre("[' Wdth '] is invalid.", "[' Wdth '] is invalid."));
    EXPECT_THAT(registry->State().Log, ElementsAre("read Main\\Width"));
}

TEST(RegManager, BackEndWithoutNameRefusesEveryOperation) {
    const struct {
        const char* name;
        TRegType type;
        bool registry;
        const char* message;
    } cases[] = {
        {"EmptyRegDir", TRegType::rtReg, true, "can not create Registry object."},
        {"NoRegistry", TRegType::rtReg, false, "can not create Registry object."},
        {"EmptyIniFileName", TRegType::rtIni, true, "can not create Inifile object."},
    };
    // In each case the store cannot be used: an empty RegDir, no registry object, or the ini type
    // with no file name. Reads then give the item's default and writes are dropped. Each of the
    // three Filer calls adds one message, the registry is never touched, and the update lock is
    // not taken.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCollected collected;
        auto registry = std::make_shared<TMemoryRegistry>();
        TRegManager manager(c.registry ? registry : nullptr);
        manager.SetRegType(c.type);
        manager.SetRegDir(c.registry ? "" : "Software\\Marlo\\Quillet");
        manager.SetMessageSink(collected.Sink());
        manager.RegItems().Add({"Width", "Main", "Width", "350"});

        EXPECT_EQ(manager.Filer("Width").ReadInteger(), 350);
        manager.Filer("Width").WriteInteger(5);
        EXPECT_EQ(manager.Filer("Width").ReadInteger(), 350);
        EXPECT_THAT(collected.Messages, ElementsAre(c.message, c.message, c.message));
        EXPECT_THAT(registry->State().Log, IsEmpty());
        EXPECT_FALSE(manager.LockForUpdate().Locked());
    }
}

TEST(RegManager, EveryAccessOpensTheStoreOnceAndReleasesIt) {
    auto registry = std::make_shared<TMemoryRegistry>();
    TRegManager manager(registry);
    manager.SetRegDir("Software\\Marlo\\Quillet");
    manager.RegItems().Add({"Width", "Main", "Width", "350"});
    manager.Filer("Width").WriteInteger(400);
    EXPECT_EQ(manager.Filer("Width").ReadInteger(), 400);
    manager.Filer("Width").WriteBool(true);
    // Three accesses give three opens, and each one is closed again before the call returns.
    EXPECT_EQ(registry->State().Opened, 3);
    EXPECT_EQ(registry->State().Open, 0);

    // Released also when the store throws.
    TByteStream binary;
    // The stream leaves binary data under Width, so reading it as an integer throws; the store is
    // still closed afterwards.
    manager.Filer("Width").WriteStream(binary);
    EXPECT_THROW(manager.Filer("Width").ReadInteger(), ERegistryException);
    EXPECT_EQ(registry->State().Open, 0);
}

TEST(RegManager, WrongTypeReachesTheCallerWithItsMessage) {
    auto registry = std::make_shared<TMemoryRegistry>();
    TRegManager manager(registry);
    manager.SetRegDir("Software\\Marlo\\Quillet");
    manager.RegItems().Add({"Width", "Main", "Width", "350"});
    TByteStream stream(std::vector<std::uint8_t>{1});
    manager.Filer("Width").WriteStream(stream);
    try {
        manager.Filer("Width").ReadInteger();
        ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& e) {
        // The exception reaches the caller with a text naming the value in quotes; it is not
        // turned into a sink message.
        EXPECT_STREQ(e.what(), "'Width' のデータ型が不正です");
    }
}

TEST(RegManager, DerivedManagerMakesItsOwnFiler) {
    class TCountingFiler : public TRegFiler {
    public:
        using TRegFiler::TRegFiler;
        std::int32_t ReadInteger() override { return 42; }
    };
    class TDerivedManager : public TRegManager {
    protected:
        // Filer obtains its filer through CreateFiler, so a derived manager can supply its own
        // filer class, which still refers back to this manager.
        std::unique_ptr<TRegFiler> CreateFiler() override {
            return std::make_unique<TCountingFiler>(*this);
        }
    };
    TDerivedManager manager;
    TCollected collected;
    manager.SetMessageSink(collected.Sink());
    manager.RegItems().Add({"Width", "Main", "Width", "350"});
    EXPECT_EQ(manager.Filer("Width").ReadInteger(), 42);
    EXPECT_EQ(&manager.Filer("Width").Manager(), &manager);
    // The same filer object is returned for every name, including one that is not registered.
    EXPECT_EQ(&manager.Filer("Width"), &manager.Filer("Height"));
}

TEST(RegManager, DefaultSinkPrintsToStandardError) {
    TRegManager manager;
    ::testing::internal::CaptureStderr();
    manager.Filer("Missing");
    // Without SetMessageSink, a report is printed to standard error followed by a newline.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[' Missing '] is invalid.\n");
}
