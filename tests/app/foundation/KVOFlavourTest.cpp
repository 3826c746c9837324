/*
 * Checks the three ways to observe a key path: the general callback, a method of the observer, and
 * a handler object. Each registration puts a hidden VLObserver in a list attached to the observed
 * object, and a change travels from Device through that hidden observer to the Screen or handler.
 * The tests look at both ends: Screen records what arrives, while listCount and observationCount
 * show how many registrations exist. Lifetime matters throughout, since registrations do not keep
 * the observer alive and hidden observers go away with the observed object.
 */
#include "app/foundation/NSObject+KVOFlavour.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/foundation/NSObject_KVOAdditions.h"

namespace {

using pf::Dictionary;
using pf::Value;

// Observed object with two keys. The setters go through setValue instead of assigning the fields,
// because that is the route by which observers hear of a change. The key strings must match those
// in valueForKey.
class Device : public pf::Observable {
public:
    void setName(std::string name) { setValue("name", name_, std::move(name)); }
    void setBattery(long level) { setValue("battery", battery_, level); }
    Value valueForKey(const std::string& key) const override {
        if (key == "name") return name_;
        if (key == "battery") return battery_;
        return {};
    }

private:
    std::string name_;
    long battery_ = 0;
};

// One recorded callback. The object is a raw pointer, so compare it only while the device is
// alive.
struct Call {
    std::string keyPath;
    pf::Observable* object = nullptr;
    Dictionary change;
    void* context = nullptr;
};

/// A real observer that answers in all three forms.
class Screen : public pf::Object, public pf::KeyValueObserver {
public:
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const Dictionary& change,
                                void* context) override {
        callbacks.push_back({keyPath, object, change, context});
    }
    // Both methods append to the same vector, so a test tells them apart by what it registered and
    // which key it changed.
    void nameChanged(const Dictionary& change) { actions.push_back(change); }
    void batteryChanged(const Dictionary& change) { actions.push_back(change); }

    std::vector<Call> callbacks;
    std::vector<Dictionary> actions;
    // Raised only by the fixture's handler_, not by a member of this class.
    int handled = 0;
};

// A missing list and an empty one both count as 0. Tests that need the difference compare
// vl_getPrivateObserversArray with nullptr themselves.
std::size_t listCount(const std::shared_ptr<pf::Observable>& observed) {
    auto list = vl_getPrivateObserversArray(observed);
    return list ? list->count() : 0;
}

class KVOFlavourTest : public ::testing::Test {
protected:
    std::shared_ptr<Device> device_ = std::make_shared<Device>();
    std::shared_ptr<Screen> screen_ = std::make_shared<Screen>();
    // One handler object for the whole test, so registering it twice really passes the same
    // handler. It holds the screen weakly and therefore neither extends its life nor reaches a
    // destroyed one.
    VLObserverHandler handler_ = VLMakeObserverHandler(
        [screen = std::weak_ptr<Screen>(screen_)](pf::Observable*, const std::string&, const Dictionary&) {
            if (auto s = screen.lock()) ++s->handled;
        });

    /// Callbacks of every form so far.
    std::size_t deliveries() const {
        return screen_->callbacks.size() + screen_->actions.size() + static_cast<std::size_t>(screen_->handled);
    }
};

TEST_F(KVOFlavourTest, EachFormDeliversTheChange) {
    // Three forms share one observer and one key path, and the single change below must reach each
    // of them exactly once.
    vl_addObserver(device_, screen_, "name", pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld);
    // No options are given, so the default applies. The last checks show that it carries the new
    // value but not the old one, unlike the first registration, which asks for both.
    vl_addObserver(device_, screen_, "name", &Screen::nameChanged);
    std::string handledPath;
    auto handler = VLMakeObserverHandler([&](pf::Observable* object, const std::string& keyPath, const Dictionary& c) {
        EXPECT_EQ(object, device_.get());
        EXPECT_EQ(c[pf::kKeyValueChangeNewKey], Value("Drive"));
        handledPath = keyPath;
    });
    // The handler refers to locals of this test, which is fine because the only change happens
    // while they are in scope.
    vl_addObserver(device_, screen_, "name", handler);
    device_->setName("Drive");

    ASSERT_EQ(screen_->callbacks.size(), 1u);
    EXPECT_EQ(screen_->callbacks[0].keyPath, "name");
    EXPECT_EQ(screen_->callbacks[0].object, device_.get());
    EXPECT_EQ(screen_->callbacks[0].context, kVLPrivateObserversContext);
    // The name was never set before, so the old value is an empty string and not none.
    EXPECT_EQ(screen_->callbacks[0].change[pf::kKeyValueChangeOldKey], Value(""));
    EXPECT_EQ(screen_->callbacks[0].change[pf::kKeyValueChangeNewKey], Value("Drive"));
    ASSERT_EQ(screen_->actions.size(), 1u);
    EXPECT_EQ(screen_->actions[0][pf::kKeyValueChangeNewKey], Value("Drive"));
    EXPECT_TRUE(screen_->actions[0][pf::kKeyValueChangeOldKey].isNone()) << "options 1: the new value only";
    EXPECT_EQ(handledPath, "name");
}

TEST_F(KVOFlavourTest, RegisteringTheSameFormTwiceMakesOneRegistration) {
    // The lambdas reach device_ through the fixture, so they register on whichever device it holds
    // when they run, not on the one present here.
    const std::vector<std::pair<const char*, std::function<void()>>> forms = {
        {"callback", [&] { vl_addObserver(device_, screen_, "name"); }},
        {"action", [&] { vl_addObserver(device_, screen_, "name", &Screen::nameChanged); }},
        {"handler", [&] { vl_addObserver(device_, screen_, "name", handler_); }},
    };
    for (const auto& [form, add] : forms) {
        SCOPED_TRACE(form);
        auto device = std::make_shared<Device>();
        // A fresh device for each form starts with no registrations, so the expected count is 1
        // every time.
        device_ = device;
        add();
        add();
        EXPECT_EQ(listCount(device_), 1u);
        EXPECT_EQ(device_->observationCount(), 1u);
        // The screen outlives the rounds and its total keeps growing, so only the rise is checked.
        // In the second round, for example, it goes from 1 to 2; a duplicate registration would
        // make it 3.
        std::size_t before = deliveries();
        device_->setName("x");
        EXPECT_EQ(deliveries(), before + 1);
    }
}

TEST_F(KVOFlavourTest, DifferentFormsMethodsOrHandlersAreDifferentRegistrations) {
    vl_addObserver(device_, screen_, "name", &Screen::nameChanged);
    vl_addObserver(device_, screen_, "name", handler_);
    EXPECT_EQ(listCount(device_), 2u);
    // The same form with another method is a new registration, and so is the handler on the next
    // line, which is a separate object from handler_. That takes the count from 2 to 4.
    vl_addObserver(device_, screen_, "name", &Screen::batteryChanged);
    vl_addObserver(device_, screen_, "name", VLMakeObserverHandler([](auto*, auto&, auto&) {}));
    EXPECT_EQ(listCount(device_), 4u);
    // Options are not compared.
    vl_addObserver(device_, screen_, "name", pf::KeyValueObservingOptionOld, &Screen::nameChanged);
    EXPECT_EQ(listCount(device_), 4u);
}

TEST_F(KVOFlavourTest, MissingPartsRegisterNothing) {
    // Each call lacks one part: the handler, the function inside the handler, the key path, the
    // observer and the observed object.
    vl_addObserver(device_, screen_, "name", VLObserverHandler{});
    vl_addObserver(device_, screen_, "name", VLMakeObserverHandler({}));
    vl_addObserver(device_, screen_, "", &Screen::nameChanged);
    vl_addObserver(device_, std::shared_ptr<pf::KeyValueObserver>(), "name");
    vl_addObserver(nullptr, screen_, "name");
    // The list must not exist at all; an empty list would mean that a rejected call had already
    // started to register.
    EXPECT_EQ(vl_getPrivateObserversArray(device_), nullptr);
    EXPECT_EQ(device_->observationCount(), 0u);
}

TEST_F(KVOFlavourTest, RemovingARegistrationThatWasNeverMadeChangesNothing) {
    vl_removeObserver(device_, screen_.get(), "name");
    EXPECT_EQ(vl_getPrivateObserversArray(device_), nullptr) << "no list is made for a removal";
    vl_addObserver(device_, screen_, "name");
    // A removal has to match both observer and key path. An empty path or a null observer matches
    // nothing and must not be taken to mean "all of them".
    vl_removeObserver(device_, screen_.get(), "battery");
    vl_removeObserver(device_, screen_.get(), "");
    vl_removeObserver(device_, static_cast<const Screen*>(nullptr), "name");
    EXPECT_EQ(listCount(device_), 1u);
    device_->setName("still observed");
    EXPECT_EQ(screen_->callbacks.size(), 1u);
}

TEST_F(KVOFlavourTest, RemovalByKeyPathAndByObserver) {
    auto other = std::make_shared<Screen>();
    vl_addObserver(device_, screen_, "name");
    vl_addObserver(device_, screen_, "battery", &Screen::batteryChanged);
    vl_addObserver(device_, other, "name");

    // Takes away just this screen's "name" entry. Its "battery" entry and the other screen's
    // "name" entry stay, so each of the two changes below is delivered once.
    vl_removeObserver(device_, screen_.get(), "name");
    device_->setName("a");
    device_->setBattery(50);
    EXPECT_TRUE(screen_->callbacks.empty());
    EXPECT_EQ(screen_->actions.size(), 1u);
    EXPECT_EQ(other->callbacks.size(), 1u);

    // Without a key path, all entries of this observer go. The one left belongs to the other
    // screen.
    vl_removeObserver(device_, screen_);
    device_->setBattery(40);
    EXPECT_EQ(screen_->actions.size(), 1u);
    EXPECT_EQ(listCount(device_), 1u);
    EXPECT_EQ(device_->observationCount(), 1u);
}

TEST_F(KVOFlavourTest, AGoneObserverIsToldNothingAndItsEntryIsDroppedAtTheNextRegistration) {
    auto leaving = std::make_shared<Screen>();
    int handled = 0;
    // Both entries hang on the same observer. The handler never uses it, yet it must fall silent
    // too once that observer is gone.
    vl_addObserver(device_, leaving, "name");
    vl_addObserver(device_, leaving, "name",
                   VLMakeObserverHandler([&](pf::Observable*, const std::string&, const Dictionary&) { ++handled; }));
    // This drops the last strong reference. If a registration held the observer strongly, the
    // screen would live on and the handler would still run.
    leaving.reset();
    device_->setName("nobody listens");
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(listCount(device_), 2u) << "stale entries wait for the next registration";

    // Another observer on another key is enough to trigger the clean-up: two stale entries leave
    // and one new entry arrives, giving 1.
    vl_addObserver(device_, screen_, "battery");
    EXPECT_EQ(listCount(device_), 1u);
    EXPECT_EQ(device_->observationCount(), 1u);
}

TEST_F(KVOFlavourTest, RemovingAllDetachesTheList) {
    vl_addObserver(device_, screen_, "name");
    vl_addObserver(device_, screen_, "battery", handler_);
    vl_removeObservers(device_);
    // The list itself is detached, not merely emptied.
    EXPECT_EQ(vl_getPrivateObserversArray(device_), nullptr);
    EXPECT_EQ(device_->observationCount(), 0u);
    device_->setName("quiet");
    EXPECT_EQ(deliveries(), 0u);
}

TEST_F(KVOFlavourTest, HiddenObserversGoWithTheObservedObject) {
    vl_addObserver(device_, screen_, "name");
    // Only a weak reference is kept, so the list remains the sole owner. Holding a shared pointer
    // here would keep the hidden observer alive and defeat the last check.
    std::weak_ptr<VLObserver> hidden = vl_getPrivateObserversArray(device_)->entries().front();
    ASSERT_FALSE(hidden.expired());
    EXPECT_TRUE(hidden.lock()->isObserving());
    // The fixture holds the only reference to the device, so this destroys it together with its
    // list.
    device_.reset();
    EXPECT_TRUE(hidden.expired());
}

TEST_F(KVOFlavourTest, TheProxyCallsIgnoreTheCallersContext) {
    // Any address different from the private context will do; it must not come back in the
    // callback.
    int ownContext = 0;
    kvoProxyAddObserver(device_, screen_, "name", 0, &ownContext);
    device_->setName("proxied");
    ASSERT_EQ(screen_->callbacks.size(), 1u);
    EXPECT_EQ(screen_->callbacks[0].context, kVLPrivateObserversContext);
    EXPECT_EQ(screen_->callbacks[0].context, vl_defaultObservingContext());
    EXPECT_TRUE(screen_->callbacks[0].change[pf::kKeyValueChangeNewKey].isNone()) << "no options: no values";

    kvoProxyAddObserver(device_, screen_, "battery", 0, nullptr);
    // Leaves the "battery" entry in place, so the call for all key paths further down still has
    // something to remove.
    kvoProxyRemoveObserver(device_, screen_.get(), "name");
    device_->setName("not seen");
    EXPECT_EQ(screen_->callbacks.size(), 1u);
    kvoProxyRemoveObserverForAllKeyPaths(device_, screen_.get());
    device_->setBattery(3);
    EXPECT_EQ(screen_->callbacks.size(), 1u);
    EXPECT_EQ(listCount(device_), 0u);
}

TEST_F(KVOFlavourTest, ChangesFromTheHiddenObserversOwnContextOnly) {
    // This observer is created but not added to the device, so the notifications are delivered by
    // hand and the context is the only thing that differs between them.
    auto hidden = VLKVOObserver::create(device_, screen_, "name");
    hidden->observeValueForKeyPath("name", device_.get(), {}, nullptr);
    EXPECT_TRUE(screen_->callbacks.empty());
    hidden->observeValueForKeyPath("name", device_.get(), {}, kVLPrivateObserversContext);
    EXPECT_EQ(screen_->callbacks.size(), 1u);
}

TEST_F(KVOFlavourTest, AStoppedObserverForgetsItsParts) {
    auto hidden = VLTargetActionObserver::create(device_, screen_, "name", &Screen::nameChanged);
    // Registers a ready-made hidden observer. The test keeps its own pointer so that it can still
    // inspect the object after it has stopped.
    vl_addObserver(device_, std::shared_ptr<VLObserver>(hidden));
    EXPECT_NE(hidden->description().find("keypath: name"), std::string::npos);
    // Stopping clears target and action as well as the observation. Device and screen are both
    // still alive, so the silence afterwards comes from the stop alone.
    hidden->stopObserving();
    EXPECT_FALSE(hidden->isObserving());
    EXPECT_FALSE(hidden->isValid());
    EXPECT_TRUE(hidden->action().empty());
    EXPECT_EQ(hidden->target(), nullptr);
    device_->setName("after stop");
    EXPECT_TRUE(screen_->actions.empty());
}

// Four threads each make 50 rounds over four screens, 800 calls in all, and only four entries may
// result. If the duplicate check and the insertion were not one step, two threads could both add
// the same screen.
TEST_F(KVOFlavourTest, RegistrationsFromSeveralThreadsEndInOneEntryEach) {
    std::vector<std::shared_ptr<Screen>> screens;
    for (int i = 0; i < 4; ++i) screens.push_back(std::make_shared<Screen>());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 50; ++round) {
                for (auto& s : screens) vl_addObserver(device_, s, "name");
            }
        });
    }
    // Everything is joined before the list is counted and the name is changed, so the callbacks
    // run on this thread only and the plain vectors in Screen need no lock.
    for (auto& t : threads) t.join();
    EXPECT_EQ(listCount(device_), screens.size());
    device_->setName("once each");
    for (auto& s : screens) EXPECT_EQ(s->callbacks.size(), 1u);
}

}  // namespace
