#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/PropertyList.h"
#include "support/TestSupport.h"

using pf::Array;
using pf::Data;
using pf::Date;
using pf::Dictionary;
using pf::UserDefaults;
using pf::Value;

namespace {

const char* const kGroup = "group.com.example.shared";

// Child processes that start together once `release` is called; each runs
// its body and exits with 0 when the body returned true.
class Children {
public:
    Children() {
        if (pipe(gate_) != 0) ADD_FAILURE() << "pipe";
    }
    ~Children() { waitAll(); }

    // With `normalExit` the child ends through exit(), running static
    // destructors, instead of _exit().
    void spawn(std::function<bool()> body, bool normalExit = false) {
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            ::close(gate_[1]);
            char c;
            while (::read(gate_[0], &c, 1) < 0 && errno == EINTR) {
            }
            bool ok = false;
            try {
                ok = body();
            } catch (...) {
            }
            if (normalExit) std::exit(ok ? 0 : 1);
            _exit(ok ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        pids_.push_back(pid);
    }

    // Lets every child run, then waits for all; true when all succeeded.
    bool releaseAndWait() {
        ::close(gate_[1]);
        gate_[1] = -1;
        return waitAll();
    }

private:
    bool waitAll() {
        if (gate_[1] >= 0) {
            ::close(gate_[1]);
            gate_[1] = -1;
        }
        bool ok = true;
        for (pid_t pid : pids_) {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        pids_.clear();
        if (gate_[0] >= 0) ::close(gate_[0]);
        gate_[0] = -1;
        return ok;
    }

    int gate_[2] = {-1, -1};
    std::vector<pid_t> pids_;
};

Dictionary onDisk(const std::shared_ptr<UserDefaults>& defaults) {
    Value v = pf::PropertyList::propertyListWithContentsOfFile(defaults->filePath());
    return v.dictionary() ? *v.dictionary() : Dictionary();
}

class UserDefaultsTest : public pftest::HomeTest {};

}  // namespace

TEST_F(UserDefaultsTest, RegistrationDomainIsTheLowestPriorityAndNeverStored) {
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->registerDefaults(Dictionary{{"reg.count", 1}, {"reg.name", "registered"}});
    defaults->registerDefaults(Dictionary{{"reg.count", 2}});

    EXPECT_EQ(defaults->objectForKey("reg.count"), Value(2));
    defaults->setInteger(5, "reg.count");
    EXPECT_EQ(defaults->integerForKey("reg.count"), 5);
    // Registered values are shared by every object of the process.
    EXPECT_EQ(UserDefaults::create(kGroup)->stringForKey("reg.name"), "registered");

    Dictionary all = defaults->dictionaryRepresentation();
    EXPECT_EQ(all["reg.count"], Value(5));
    EXPECT_EQ(all["reg.name"], Value("registered"));

    ASSERT_TRUE(defaults->synchronize());
    EXPECT_EQ(onDisk(defaults), (Dictionary{{"reg.count", 5}}));

    defaults->removeObjectForKey("reg.count");
    EXPECT_EQ(defaults->objectForKey("reg.count"), Value(2));
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_TRUE(onDisk(defaults).empty());
}

TEST_F(UserDefaultsTest, StoredTypesSurvive) {
    auto defaults = UserDefaults::standardUserDefaults();
    Dictionary values{{"text", "5"},        {"number", 5},
                      {"real", 2.5},        {"flag", true},
                      {"when", Date(60.5)}, {"bytes", Data{0, 1}},
                      {"list", Array{"a"}}, {"map", Dictionary{{"k", Dictionary{{"deep", 1}}}}},
                      {"big", ULLONG_MAX}};
    for (const auto& [key, value] : values) ASSERT_TRUE(defaults->setObject(value, key)) << key;
    ASSERT_TRUE(defaults->synchronize());

    Dictionary stored = onDisk(defaults);
    EXPECT_EQ(stored, values);
    for (const auto& [key, value] : values) {
        EXPECT_EQ(stored[key].type(), value.type()) << key;
        EXPECT_EQ(defaults->objectForKey(key).type(), value.type()) << key;
    }
    pf::PropertyList::Format format{};
    pf::PropertyList::propertyListWithContentsOfFile(defaults->filePath(), nullptr, &format);
    EXPECT_EQ(format, pf::PropertyList::Format::Binary);
}

TEST_F(UserDefaultsTest, TypedGettersCoerceAsThePlatformDoes) {
    auto d = UserDefaults::standardUserDefaults();
    ASSERT_TRUE(d->setObject(Value("42abc"), "s42"));
    ASSERT_TRUE(d->setObject(Value("YES"), "sYes"));
    ASSERT_TRUE(d->setObject(Value("no"), "sNo"));
    ASSERT_TRUE(d->setObject(Value("2.5"), "s2.5"));
    d->setInteger(7, "i7");
    d->setBool(true, "bTrue");
    d->setDouble(-1.75, "dNeg");
    ASSERT_TRUE(d->setObject(Value(Array{1}), "list"));
    ASSERT_TRUE(d->setObject(Value(Data{9}), "bytes"));

    EXPECT_EQ(d->stringForKey("i7"), "7");
    EXPECT_EQ(d->stringForKey("bTrue"), "1");
    EXPECT_EQ(d->stringForKey("dNeg"), "-1.75");
    EXPECT_EQ(d->stringForKey("list"), std::nullopt);
    EXPECT_EQ(d->stringForKey("absent"), std::nullopt);
    EXPECT_EQ(d->integerForKey("s42"), 42);
    EXPECT_EQ(d->integerForKey("dNeg"), -1);
    EXPECT_EQ(d->integerForKey("list"), 0);
    EXPECT_TRUE(d->boolForKey("sYes"));
    EXPECT_FALSE(d->boolForKey("sNo"));
    EXPECT_TRUE(d->boolForKey("i7"));
    EXPECT_FALSE(d->boolForKey("absent"));
    EXPECT_FALSE(d->boolForKey("list"));
    EXPECT_EQ(d->doubleForKey("s2.5"), 2.5);
    EXPECT_EQ(d->doubleForKey("bTrue"), 1.0);
    EXPECT_EQ(d->arrayForKey("list"), (Array{1}));
    EXPECT_EQ(d->arrayForKey("s42"), std::nullopt);
    EXPECT_EQ(d->dictionaryForKey("list"), std::nullopt);
    EXPECT_EQ(d->dataForKey("bytes"), (Data{9}));
    EXPECT_EQ(d->dataForKey("s42"), std::nullopt);
}

TEST_F(UserDefaultsTest, ValuesAPropertyListCannotHoldAreRefused) {
    struct Opaque : pf::Object {};
    auto d = UserDefaults::standardUserDefaults();
    ASSERT_TRUE(d->setObject(Value("kept"), "key"));
    EXPECT_FALSE(d->setObject(Value::null(), "key"));
    EXPECT_FALSE(d->setObject(Value(std::make_shared<Opaque>()), "key"));
    EXPECT_FALSE(d->setObject(Value(Array{Value::null()}), "key"));
    EXPECT_EQ(d->objectForKey("key"), Value("kept"));
    EXPECT_TRUE(d->setObject(Value(), "key"));  // none removes
    EXPECT_TRUE(d->objectForKey("key").isNone());
}

TEST_F(UserDefaultsTest, ObjectsOfOneSuiteSeeEachOthersWritesAtOnce) {
    auto a = UserDefaults::create(kGroup);
    auto b = UserDefaults::create(kGroup);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    a->setObject(Value("from a"), "name");
    EXPECT_EQ(b->stringForKey("name"), "from a");
    b->removeObjectForKey("name");
    EXPECT_TRUE(a->objectForKey("name").isNone());

    EXPECT_EQ(UserDefaults::standardUserDefaults(), UserDefaults::standardUserDefaults());
    UserDefaults::create(std::nullopt)->setBool(true, "shared");
    EXPECT_TRUE(UserDefaults::standardUserDefaults()->boolForKey("shared"));
    EXPECT_FALSE(a->boolForKey("shared"));
}

TEST_F(UserDefaultsTest, SuitesAreStoredWhereTheyBelong) {
    auto identifier = pf::Bundle::mainBundle()->bundleIdentifier().value_or("pelloran");
    EXPECT_EQ(UserDefaults::standardUserDefaults()->filePath(),
              pf::Home::library() + "/Preferences/" + identifier + ".plist");
    auto group = UserDefaults::create(kGroup);
    EXPECT_EQ(group->filePath(), pf::Home::appGroupContainer(kGroup) + "/Library/Preferences/" + kGroup + ".plist");
    EXPECT_EQ(group->suiteName(), kGroup);
    EXPECT_EQ(UserDefaults::create("com.example.other")->filePath(),
              pf::Home::library() + "/Preferences/com.example.other.plist");

    group->setInteger(1, "k");
    EXPECT_FALSE(std::filesystem::exists(group->filePath()));  // not before synchronize
    ASSERT_TRUE(group->synchronize());
    EXPECT_TRUE(std::filesystem::exists(group->filePath()));

    for (const char* bad : {"../escape", "a/b", "..", "."}) EXPECT_FALSE(UserDefaults::create(bad)) << bad;
}

TEST_F(UserDefaultsTest, ChangeObserversHearEveryLocalChange) {
    auto d = UserDefaults::create(kGroup);
    std::vector<std::string> heard;
    long token = UserDefaults::addChangeObserver(
        [&](const std::shared_ptr<UserDefaults>& sender) { heard.push_back(sender->suiteName()); });
    d->setBool(true, "a");
    d->removeObjectForKey("a");
    ASSERT_TRUE(d->transaction([](Dictionary& values) { values.set("b", 1); }));
    ASSERT_TRUE(d->transaction([](Dictionary&) {}));  // changes nothing: no call
    d->synchronize();
    EXPECT_EQ(heard, (std::vector<std::string>{kGroup, kGroup, kGroup}));
    UserDefaults::removeChangeObserver(token);
    d->setBool(false, "a");
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(UserDefaultsTest, AFailedSynchronizeKeepsTheChangesPending) {
    auto d = UserDefaults::create(kGroup);
    // A folder where the file belongs makes the write fail, even for root.
    std::filesystem::create_directories(d->filePath());
    d->setObject(Value("pending"), "key");
    EXPECT_FALSE(d->synchronize());
    EXPECT_EQ(d->stringForKey("key"), "pending");
    std::filesystem::remove(d->filePath());
    ASSERT_TRUE(d->synchronize());
    EXPECT_EQ(onDisk(d), (Dictionary{{"key", "pending"}}));
}

TEST_F(UserDefaultsTest, ConcurrentProcessesWritingDifferentKeysLoseNothing) {
    constexpr int kKeys = 40;
    Children children;
    for (const char* name : {"first", "second"}) {
        children.spawn([name] {
            auto d = UserDefaults::create(kGroup);
            for (int i = 0; i < kKeys; ++i) {
                d->setInteger(i, std::string(name) + "." + std::to_string(i));
                if (i % 4 == 3 && !d->synchronize()) return false;
            }
            return d->synchronize();
        });
    }
    ASSERT_TRUE(children.releaseAndWait());

    auto d = UserDefaults::create(kGroup);
    Dictionary stored = onDisk(d);
    EXPECT_EQ(stored.size(), 2u * kKeys);
    for (const char* name : {"first", "second"})
        for (int i = 0; i < kKeys; ++i) {
            Value v = d->objectForKey(std::string(name) + "." + std::to_string(i));
            EXPECT_EQ(v.type(), Value::Type::Integer) << name << i;
            EXPECT_EQ(v.integerValue(), i);
        }
}

TEST_F(UserDefaultsTest, AnotherProcessSeesSynchronizedWritesAndKeepsItsOwnChanges) {
    // The child starts before this process has written anything, so all it
    // learns comes through the file.
    Children children;
    children.spawn([] {
        auto d = UserDefaults::create(kGroup);
        bool sawParent = d->stringForKey("parent") == "written";
        bool sawNoPending = d->objectForKey("parent.pending").isNone();
        d->setInteger(7, "child");
        d->setObject(Value("child"), "contested");
        return sawParent && sawNoPending && d->synchronize();
    });

    auto d = UserDefaults::create(kGroup);
    d->setObject(Value("written"), "parent");
    ASSERT_TRUE(d->synchronize());
    d->setObject(Value("mine, not yet synchronized"), "parent.pending");
    d->setObject(Value("parent"), "contested");
    ASSERT_TRUE(children.releaseAndWait());

    // The child's synchronized keys show without synchronizing here, and
    // this process's own pending changes still win locally.
    EXPECT_EQ(d->integerForKey("child"), 7);
    EXPECT_EQ(d->stringForKey("parent.pending"), "mine, not yet synchronized");
    EXPECT_EQ(d->stringForKey("contested"), "parent");

    ASSERT_TRUE(d->synchronize());
    EXPECT_EQ(onDisk(d), (Dictionary{{"parent", "written"},
                                     {"child", 7},
                                     {"contested", "parent"},
                                     {"parent.pending", "mine, not yet synchronized"}}));
}

TEST_F(UserDefaultsTest, TransactionsOfSeveralProcessesNeverInterleave) {
    constexpr int kAppends = 25;
    Children children;
    for (int child = 0; child < 3; ++child) {
        children.spawn([child] {
            auto d = UserDefaults::create(kGroup);
            for (int i = 0; i < kAppends; ++i) {
                bool ok = d->transaction([&](Dictionary& values) {
                    Value list = values["history"];
                    Array items = list.array() ? *list.array() : Array{};
                    items.push_back(Value(child * 100 + i));
                    values.set("history", Value(std::move(items)));
                });
                if (!ok) return false;
            }
            return true;
        });
    }
    ASSERT_TRUE(children.releaseAndWait());
    auto history = UserDefaults::create(kGroup)->arrayForKey("history");
    ASSERT_TRUE(history);
    EXPECT_EQ(history->size(), 3u * kAppends);
}

TEST_F(UserDefaultsTest, ThreadsOfOneProcessShareTheSuiteSafely) {
    constexpr int kThreads = 4, kKeys = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            auto d = UserDefaults::create(kGroup);
            for (int i = 0; i < kKeys; ++i) {
                d->setInteger(i, "t" + std::to_string(t) + "." + std::to_string(i));
                (void)d->objectForKey("t0.0");
                if (i % 10 == 9) (void)d->synchronize();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    auto d = UserDefaults::create(kGroup);
    EXPECT_EQ(onDisk(d).size(), static_cast<std::size_t>(kThreads * kKeys));
    EXPECT_EQ(d->integerForKey("t3.49"), 49);
}

TEST_F(UserDefaultsTest, ChangesNotSynchronizedReachTheFileAtNormalExit) {
    Children children;
    children.spawn(
        [] {
            UserDefaults::create(kGroup)->setInteger(3, "set.before.exit");
            return true;
        },
        /*normalExit=*/true);
    ASSERT_TRUE(children.releaseAndWait());
    EXPECT_EQ(UserDefaults::create(kGroup)->integerForKey("set.before.exit"), 3);
}
