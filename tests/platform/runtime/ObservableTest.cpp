/*
 * Checks key-value observation: what a change dictionary holds for each option, how key paths and
 * derived keys follow the objects they pass through, and when registrations end. Person and Meter
 * are small observables that announce changes through setValue or through a will/did pair around
 * the write, and observers record what they receive. Many tests also read observationCount(),
 * which shows registrations left on the observed object or on objects along a path. The later
 * tests register and remove observers while other threads change the same object.
 */
#include "platform/foundation/Observable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/KeyValueObservation.h"
#include "platform/runtime/RuntimeTestSupport.h"

namespace {

using pf::Dictionary;
using pf::Value;
using pftest::RecordingObserver;

constexpr const char* kNew = pf::kKeyValueChangeNewKey;
constexpr const char* kOld = pf::kKeyValueChangeOldKey;
constexpr const char* kKind = pf::kKeyValueChangeKindKey;
constexpr const char* kPrior = pf::kKeyValueChangeNotificationIsPriorKey;

// A small observable with plain, linked, derived and list properties. Setters pass the field to
// setValue, which stores and announces, while the item methods announce by hand. Observers read
// values through valueForKey, so a new property must be added there to be seen.
class Person : public pf::Observable {
public:
    explicit Person(std::string name = {}) : name_(std::move(name)) {}

    // Returns what setValue returns: false when whenChanged is asked for and the value is equal,
    // true when the change was announced.
    bool setName(std::string name, Notify notify = Notify::always) {
        return setValue("name", name_, std::move(name), notify);
    }
    void setFirst(std::string v) { setValue("first", first_, std::move(v)); }
    void setLast(std::string v) { setValue("last", last_, std::move(v)); }
    void setChild(std::shared_ptr<Person> child) { setValue("child", child_, std::move(child)); }

    // A property without a setter helper: announced by hand.
    void renameQuietly(std::string name) { name_ = std::move(name); }

    // The index must not exceed the current size; an index equal to the size appends. The will and
    // did calls must name the same kind and index, one before the write and one after.
    void insertItem(std::size_t at, Value v) {
        willChange(pf::KeyValueChangeInsertion, {at}, "items");
        // Iterator offsets are signed, hence the cast from size_t.
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(v));
        didChange(pf::KeyValueChangeInsertion, {at}, "items");
    }
    // The index must name an existing element. The will call has to come before the erase, because
    // the removed element is reported as the old value and is gone afterwards.
    void removeItem(std::size_t at) {
        willChange(pf::KeyValueChangeRemoval, {at}, "items");
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
        didChange(pf::KeyValueChangeRemoval, {at}, "items");
    }
    // The index must name an existing element. Old and new elements are both reported, so the
    // write has to sit between the two calls.
    void replaceItem(std::size_t at, Value v) {
        willChange(pf::KeyValueChangeReplacement, {at}, "items");
        items_[at] = std::move(v);
        didChange(pf::KeyValueChangeReplacement, {at}, "items");
    }

    // Derived keys are computed from the fields on each read and have no storage of their own. An
    // absent child, like an unknown key, gives an empty Value rather than an error.
    Value valueForKey(const std::string& key) const override {
        if (key == "name") return name_;
        if (key == "first") return first_;
        if (key == "last") return last_;
        if (key == "fullName") return first_ + " " + last_;
        if (key == "child") return child_ ? Value(child_) : Value();
        if (key == "childName") return child_ ? Value(child_->name_) : Value();
        if (key == "items") return items_;
        return {};
    }
    // Names the keys whose change also changes a derived one. Because childName depends on the
    // path "child.name", it changes both when the child is swapped and when the current child is
    // renamed. Other keys depend on nothing.
    std::vector<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const override {
        if (key == "fullName") return {"first", "last"};
        if (key == "childName") return {"child.name"};
        return {};
    }

private:
    std::string name_;
    // These defaults make "Ada Byron" the first full name, which the derived key test expects as
    // its old value.
    std::string first_ = "Ada";
    std::string last_ = "Byron";
    std::shared_ptr<Person> child_;
    pf::Array items_;
};

// The results are compared as vectors, so the tests also fix the order of the keys: kind, new,
// old.
std::vector<std::string> keysOf(const Dictionary& d) {
    return d.keys();
}

TEST(ObservableTest, ChangeDictionaryCarriesWhatTheOptionsAskFor) {
    struct Case {
        unsigned options;
        std::vector<std::string> keys;
    };
    // The kind is reported even when no option is set. Old and new appear only if asked for.
    const Case cases[] = {
        {0, {kKind}},
        {pf::KeyValueObservingOptionNew, {kKind, kNew}},
        {pf::KeyValueObservingOptionOld, {kKind, kOld}},
        {pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld, {kKind, kNew, kOld}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        Person person("before");
        auto observer = std::make_shared<RecordingObserver>();
        // Only the address matters. It is handed back with each change to tell registrations
        // apart.
        int context = 0;
        ASSERT_TRUE(person.addObserver(observer, "name", c.options, &context));
        person.setName("after");

        auto changes = observer->changes();
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].keyPath, "name");
        EXPECT_EQ(changes[0].object, &person);
        EXPECT_EQ(changes[0].context, &context);
        EXPECT_EQ(keysOf(changes[0].change), c.keys);
        EXPECT_EQ(changes[0].change[kKind].integerValue(), pf::KeyValueChangeSetting);
        if (c.options & pf::KeyValueObservingOptionNew) {
            EXPECT_EQ(changes[0].change[kNew], Value("after"));
        }
        if (c.options & pf::KeyValueObservingOptionOld) {
            EXPECT_EQ(changes[0].change[kOld], Value("before"));
        }
    }
}

TEST(ObservableTest, AbsentValuesAreReportedAsNull) {
    Person person;
    // Set before the observer is added, so this change is not recorded and clearing the child is
    // the first one seen.
    person.setChild(std::make_shared<Person>("kid"));
    auto observer = std::make_shared<RecordingObserver>();
    person.addObserver(observer, "child", pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld);
    person.setChild(nullptr);
    ASSERT_EQ(observer->count(), 1u);
    EXPECT_TRUE(observer->changes()[0].change[kNew].isNull());
    EXPECT_TRUE(observer->changes()[0].change[kOld].isObject());
}

TEST(ObservableTest, InitialOptionReportsTheCurrentValueAtRegistration) {
    Person person("now");
    auto observer = std::make_shared<RecordingObserver>();
    person.addObserver(observer, "name", pf::KeyValueObservingOptionInitial | pf::KeyValueObservingOptionNew);
    ASSERT_EQ(observer->count(), 1u);  // before addObserver returned
    // No old value is expected here, since nothing has changed yet at registration.
    EXPECT_EQ(keysOf(observer->changes()[0].change), (std::vector<std::string>{kKind, kNew}));
    EXPECT_EQ(observer->changes()[0].change[kNew], Value("now"));

    person.setName("later");
    ASSERT_EQ(observer->count(), 2u);
    EXPECT_EQ(observer->changes()[1].change[kNew], Value("later"));

    auto bare = std::make_shared<RecordingObserver>();
    person.addObserver(bare, "name", pf::KeyValueObservingOptionInitial);
    ASSERT_EQ(bare->count(), 1u);
    // The initial option alone sends the notification without the value. The value comes only with
    // the new option.
    EXPECT_EQ(keysOf(bare->changes()[0].change), (std::vector<std::string>{kKind}));
}

TEST(ObservableTest, PriorOptionAnnouncesBeforeTheChangeToo) {
    Person person("old");
    auto observer = std::make_shared<RecordingObserver>();
    std::vector<std::string> seenDuring;
    // Reads the property from inside the notification, which shows whether the field had been
    // written yet: "old" during the early call and "new" during the later one.
    observer->onChange = [&](const pftest::ObservedChange& c) {
        seenDuring.push_back(c.object->valueForKey("name").stringValue());
    };
    person.addObserver(
        observer, "name",
        pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld | pf::KeyValueObservingOptionPrior);
    person.setName("new");

    auto changes = observer->changes();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[0].change[kPrior].boolValue());
    EXPECT_EQ(changes[0].change[kOld], Value("old"));
    // The early notification leaves out the new value although the observer asked for it, because
    // the write has not happened yet.
    EXPECT_FALSE(changes[0].change.contains(kNew));
    EXPECT_FALSE(changes[1].change.contains(kPrior));
    EXPECT_EQ(changes[1].change[kOld], Value("old"));
    EXPECT_EQ(changes[1].change[kNew], Value("new"));
    EXPECT_EQ(seenDuring, (std::vector<std::string>{"old", "new"}));
}

TEST(ObservableTest, SetterAnnouncesOnlyRealChangesWhenAsked) {
    Person person("same");
    auto observer = std::make_shared<RecordingObserver>();
    person.addObserver(observer, "name");

    // An equal value is neither stored nor announced in this mode. With always, as in the third
    // call below, the same equal value is announced and true comes back.
    EXPECT_FALSE(person.setName("same", Person::Notify::whenChanged));
    EXPECT_EQ(observer->count(), 0u);
    EXPECT_TRUE(person.setName("other", Person::Notify::whenChanged));
    EXPECT_EQ(observer->count(), 1u);
    EXPECT_TRUE(person.setName("other", Person::Notify::always));
    EXPECT_EQ(observer->count(), 2u);
}

TEST(ObservableTest, ManualAnnouncementReportsOldAndNew) {
    Person person("first");
    auto observer = std::make_shared<RecordingObserver>();
    person.addObserver(observer, "name", pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld);
    // Has to come before the write, because the old value is read at this point. Called after
    // renameQuietly it would find "second".
    person.willChangeValueForKey("name");
    person.renameQuietly("second");
    person.didChangeValueForKey("name");
    ASSERT_EQ(observer->count(), 1u);
    EXPECT_EQ(observer->changes()[0].change[kOld], Value("first"));
    EXPECT_EQ(observer->changes()[0].change[kNew], Value("second"));

    // A did without its will still notifies, without an old value.
    person.didChangeValueForKey("name");
    ASSERT_EQ(observer->count(), 2u);
    EXPECT_FALSE(observer->changes()[1].change.contains(kOld));
}

TEST(ObservableTest, KeyPathMovesToTheNewIntermediateObject) {
    Person root;
    auto one = std::make_shared<Person>("one");
    auto two = std::make_shared<Person>("two");
    root.setChild(one);
    auto observer = std::make_shared<RecordingObserver>();
    // Registered on root, but the path also places an observation on the current child, which is
    // why the tests below count observations on one and two.
    root.addObserver(observer, "child.name", pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld);

    one->setName("uno");
    ASSERT_EQ(observer->count(), 1u);
    auto first = observer->changes()[0];
    EXPECT_EQ(first.keyPath, "child.name");
    // The rename happens on the child, yet the observer is told of root and the full path it
    // registered for.
    EXPECT_EQ(first.object, &root);
    EXPECT_EQ(first.change[kOld], Value("one"));
    EXPECT_EQ(first.change[kNew], Value("uno"));

    // Swapping the child counts as a change of "child.name" from "uno" to "two". The observation
    // has to move along with it, leaving none on the former child.
    root.setChild(two);
    ASSERT_EQ(observer->count(), 2u);
    EXPECT_EQ(observer->changes()[1].change[kOld], Value("uno"));
    EXPECT_EQ(observer->changes()[1].change[kNew], Value("two"));
    EXPECT_EQ(one->observationCount(), 0u);

    one->setName("ignored");
    EXPECT_EQ(observer->count(), 2u);
    two->setName("dos");
    ASSERT_EQ(observer->count(), 3u);
    EXPECT_EQ(observer->changes()[2].change[kNew], Value("dos"));

    root.setChild(nullptr);
    ASSERT_EQ(observer->count(), 4u);
    // With no child the path has no end value, so null is reported, and nothing stays registered
    // on the last child.
    EXPECT_TRUE(observer->changes()[3].change[kNew].isNull());
    EXPECT_EQ(two->observationCount(), 0u);
}

TEST(ObservableTest, LongKeyPathFollowsEveryLevel) {
    Person root;
    auto middle = std::make_shared<Person>("middle");
    auto leaf = std::make_shared<Person>("leaf");
    middle->setChild(leaf);
    root.setChild(middle);
    auto observer = std::make_shared<RecordingObserver>();
    root.addObserver(observer, "child.child.name", pf::KeyValueObservingOptionNew);
    EXPECT_EQ(root.valueForKeyPath("child.child.name"), Value("leaf"));

    leaf->setName("leaf2");
    auto other = std::make_shared<Person>("other");
    // Replacing an object in the middle of the path reports the new end value, "other". The leaf
    // is then off the path, so its rename to "stale" must not show up in the list below.
    middle->setChild(other);
    other->setName("other2");
    leaf->setName("stale");

    std::vector<std::string> seen;
    for (auto& c : observer->changes()) seen.push_back(c.change[kNew].stringValue());
    EXPECT_EQ(seen, (std::vector<std::string>{"leaf2", "other", "other2"}));

    // A single removal on root has to clear what the path registered on each object further down.
    root.removeObserver(observer.get(), "child.child.name");
    EXPECT_EQ(middle->observationCount(), 0u);
    EXPECT_EQ(other->observationCount(), 0u);
}

TEST(ObservableTest, DependentKeysNotifyObserversOfTheDerivedKey) {
    Person person;
    auto observer = std::make_shared<RecordingObserver>();
    person.addObserver(observer, "fullName", pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld);
    person.setFirst("Grace");
    person.setLast("Hopper");
    auto changes = observer->changes();
    // Each setter causes one notification for the full name: "Ada Byron" to "Grace Byron", then to
    // "Grace Hopper".
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].keyPath, "fullName");
    EXPECT_EQ(changes[0].change[kOld], Value("Ada Byron"));
    EXPECT_EQ(changes[0].change[kNew], Value("Grace Byron"));
    EXPECT_EQ(changes[1].change[kNew], Value("Grace Hopper"));

    // A dependency through a key path follows its intermediate object.
    auto kid = std::make_shared<Person>("kid");
    auto derived = std::make_shared<RecordingObserver>();
    person.addObserver(derived, "childName", pf::KeyValueObservingOptionNew);
    // Gives the derived name "kid" through the swap. The rename below then reports "grown" through
    // the child itself.
    person.setChild(kid);
    kid->setName("grown");
    ASSERT_EQ(derived->count(), 2u);
    EXPECT_EQ(derived->changes()[0].change[kNew], Value("kid"));
    EXPECT_EQ(derived->changes()[1].change[kNew], Value("grown"));

    person.removeObserver(derived.get(), "childName");
    person.removeObserver(observer.get(), "fullName");
    // Both objects are back to zero after two removals, so the observations made for the
    // dependencies went together with those for the derived keys.
    EXPECT_EQ(person.observationCount(), 0u);
    EXPECT_EQ(kid->observationCount(), 0u);
}

TEST(ObservableTest, DestroyedObserverIsNeverCalledAndIsDropped) {
    Person person;
    // Kept outside the observer and shared with its callback, so it can still be read once the
    // observer is destroyed.
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto observer = std::make_shared<RecordingObserver>();
    observer->onChange = [calls](const pftest::ObservedChange&) { ++*calls; };
    person.addObserver(observer, "name");
    person.setName("a");
    EXPECT_EQ(*calls, 1);

    observer.reset();
    // Destroying the observer does not remove its registration at once. The next change skips it
    // and drops it, taking the count from 1 to 0.
    EXPECT_EQ(person.observationCount(), 1u);
    person.setName("b");
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(person.observationCount(), 0u);
}

TEST(ObservableTest, RemovingWhatWasNeverRegisteredChangesNothing) {
    Person person;
    auto observer = std::make_shared<RecordingObserver>();
    auto stranger = std::make_shared<RecordingObserver>();
    int contextA = 0, contextB = 0;
    // The same observer and key with two contexts make two separate registrations, and each is
    // notified.
    person.addObserver(observer, "name", 0, &contextA);
    person.addObserver(observer, "name", 0, &contextB);

    // Each of these four removals fails to match in one respect: the observer, the key, the
    // context, or a null observer. A near match must not remove anything.
    person.removeObserver(stranger.get(), "name");
    person.removeObserver(observer.get(), "first");
    person.removeObserver(observer.get(), "name", &person);
    person.removeObserver(nullptr, "name");
    EXPECT_EQ(person.observationCount(), 2u);

    person.setName("x");
    EXPECT_EQ(observer->count(), 2u);  // one per registration

    // With a context given, only the matching registration goes, so the next change adds one call
    // and not two: the count goes from 2 to 3.
    person.removeObserver(observer.get(), "name", &contextA);
    person.setName("y");
    ASSERT_EQ(observer->count(), 3u);
    EXPECT_EQ(observer->changes()[2].context, &contextB);
}

TEST(ObservableTest, InvalidRegistrationsAreRefused) {
    Person person;
    auto observer = std::make_shared<RecordingObserver>();
    // A path with an empty component is refused whole, even if its first key exists, and leaves no
    // registration behind. A null observer is refused in the same way.
    for (const char* path : {"", ".name", "name.", "child..name"}) {
        EXPECT_FALSE(person.addObserver(observer, path)) << path;
    }
    EXPECT_FALSE(person.addObserver(nullptr, "name"));
    EXPECT_EQ(person.observationCount(), 0u);
}

TEST(ObservableTest, ObserverRemovedDuringDeliveryIsNotCalled) {
    Person person;
    auto remover = std::make_shared<RecordingObserver>();
    auto victim = std::make_shared<RecordingObserver>();
    // The remover registered first, so it runs before the victim within the same change. The
    // victim must be skipped even though it was registered when the change began.
    remover->onChange = [&](const pftest::ObservedChange&) { person.removeObserver(victim.get(), "name"); };
    person.addObserver(remover, "name");
    person.addObserver(victim, "name");
    person.setName("x");
    person.setName("y");
    EXPECT_EQ(remover->count(), 2u);
    EXPECT_EQ(victim->count(), 0u);
}

// The observed object's last owner lets it go from inside its own
// notification: the observers after that one are not told, and the rest of
// the delivery touches nothing that went with it.
TEST(ObservableTest, AnObjectReleasedByItsOwnObserverFinishesTheDelivery) {
    auto person = std::make_shared<Person>("a");
    auto kid = std::make_shared<Person>("kid");
    person->setChild(kid);
    // Watches the object without keeping it alive.
    std::weak_ptr<Person> watch = person;
    auto releaser = std::make_shared<RecordingObserver>();
    auto later = std::make_shared<RecordingObserver>();
    // person holds the only strong reference, so this reset destroys the object while its own
    // setName is still running.
    releaser->onChange = [&](const pftest::ObservedChange&) { person.reset(); };
    person->addObserver(releaser, "name");
    person->addObserver(later, "name", pf::KeyValueObservingOptionOld);
    person->addObserver(later, "child.name");
    int tokenCalls = 0;
    auto token = person->observe("name", 0, [&](pf::Observable*, const Dictionary&) { ++tokenCalls; });

    // The raw pointer adds no owner, leaving the callback in control of the lifetime. It must not
    // be used after setName returns.
    Person* raw = person.get();
    raw->setName("b");
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(releaser->count(), 1u);
    EXPECT_EQ(later->count(), 0u);
    EXPECT_EQ(tokenCalls, 0);
    // The observation that "child.name" had placed on the child has to go when the root object
    // dies. The rename after it confirms that the later observer stays silent.
    EXPECT_EQ(kid->observationCount(), 0u);
    kid->setName("orphan");
    EXPECT_EQ(later->count(), 0u);
    // The token is still alive although its object is gone, so invalidating it must cope with
    // that.
    token->invalidate();
}

// A registration removed in the middle of a change lets go of what it holds
// (here the old value it took before the change) once the change is over.
TEST(ObservableTest, ARegistrationRemovedDuringAChangeLetsGoOfItsOldValueAfterIt) {
    Person person;
    std::weak_ptr<Person> oldKid;
    {
        auto kid = std::make_shared<Person>("kid");
        person.setChild(kid);
        oldKid = kid;
    }
    auto holder = std::make_shared<RecordingObserver>();
    auto remover = std::make_shared<RecordingObserver>();
    remover->onChange = [&](const pftest::ObservedChange& c) {
        // Acts on the early notification alone. By then the holder's old value may have been
        // taken, but its own notification has not been sent.
        if (c.change[kPrior].boolValue()) person.removeObserver(holder.get(), "child");
    };
    person.addObserver(holder, "child", pf::KeyValueObservingOptionOld);
    person.addObserver(remover, "child", pf::KeyValueObservingOptionPrior);

    person.setChild(std::make_shared<Person>("next"));
    EXPECT_EQ(holder->count(), 0u);
    // One early call and one after the write. The holder was removed between the two and so hears
    // neither.
    EXPECT_EQ(remover->count(), 2u);
    // Expired means that neither person nor the removed registration still holds the former child
    // once setChild has returned.
    EXPECT_TRUE(oldKid.expired());
    EXPECT_EQ(person.observationCount(), 1u);
}

// Observers of one key that ask for different things share the key's list:
// each gets its own dictionary, in registration order, also as the list
// changes between and during changes.
TEST(ObservableTest, MixedOptionsOnOneKeyKeepOrderAndValuesAsTheListChanges) {
    Person person("a");
    std::vector<std::string> calls;
    auto plain = std::make_shared<RecordingObserver>();
    auto withOld = std::make_shared<RecordingObserver>();
    auto late = std::make_shared<RecordingObserver>();
    plain->onChange = [&](const pftest::ObservedChange&) {
        calls.push_back("plain");
        // The count is already 1 inside the first callback, since a change is recorded before
        // onChange runs. The observer is therefore added during the first change and not again.
        if (plain->count() == 1) person.addObserver(late, "name");
    };
    withOld->onChange = [&](const pftest::ObservedChange&) { calls.push_back("old"); };
    late->onChange = [&](const pftest::ObservedChange&) { calls.push_back("late"); };
    person.addObserver(plain, "name");
    person.addObserver(withOld, "name", pf::KeyValueObservingOptionOld);

    person.setName("b");  // `late` joins during this change and waits for the next
    EXPECT_EQ(calls, (std::vector<std::string>{"plain", "old"}));
    person.setName("c");
    // The newcomer comes last because it registered last, although it was added while the first
    // observer was being served.
    EXPECT_EQ(calls, (std::vector<std::string>{"plain", "old", "plain", "old", "late"}));
    // Sharing the list with an observer that wants old values must not add one to this observer's
    // dictionary.
    EXPECT_EQ(keysOf(plain->changes()[1].change), std::vector<std::string>{kKind});
    EXPECT_EQ(withOld->changes()[1].change[kOld], Value("b"));

    // The only observer wanting old values goes; a new one still gets them.
    person.removeObserver(withOld.get(), "name");
    // No observer on the list wants old values during this change, so taking them must start again
    // when the next one asks.
    person.setName("d");
    auto again = std::make_shared<RecordingObserver>();
    person.addObserver(again, "name", pf::KeyValueObservingOptionOld | pf::KeyValueObservingOptionPrior);
    person.setName("e");
    ASSERT_EQ(again->count(), 2u);
    EXPECT_TRUE(again->changes()[0].change[kPrior].boolValue());
    // The early and the later notification carry the same old value, "d", read before the change.
    EXPECT_EQ(again->changes()[0].change[kOld], Value("d"));
    EXPECT_EQ(again->changes()[1].change[kOld], Value("d"));
    // Of the changes b, c, d and e, the observer of old values heard two before it was removed,
    // the first observer heard all four, and the late one missed only b.
    EXPECT_EQ(withOld->count(), 2u);
    EXPECT_EQ(plain->count(), 4u);
    EXPECT_EQ(late->count(), 3u);
    EXPECT_EQ(person.observationCount(), 3u);
}

TEST(ObservableTest, DeliveryHappensOnTheChangingThread) {
    Person person;
    auto observer = std::make_shared<RecordingObserver>();
    person.addObserver(observer, "name");
    std::thread::id changer;
    std::thread worker([&] {
        changer = std::this_thread::get_id();
        person.setName("from worker");
    });
    // The worker's records and changer may be read only after this join.
    worker.join();
    ASSERT_EQ(observer->count(), 1u);
    EXPECT_EQ(observer->changes()[0].thread, changer);
    EXPECT_NE(changer, std::this_thread::get_id());
}

TEST(ObservableTest, TokenObservationEndsWithTheToken) {
    Person person("a");
    std::vector<Value> seen;
    // The initial option calls the block before observe returns, so "a" is seen first. After the
    // token is released, the change to "c" goes unheard.
    auto token = person.observe("name", pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionInitial,
                                [&](pf::Observable* object, const Dictionary& change) {
                                    EXPECT_EQ(object, &person);
                                    seen.push_back(change[kNew]);
                                });
    ASSERT_TRUE(token);
    person.setName("b");
    token.reset();
    person.setName("c");
    EXPECT_EQ(seen, (std::vector<Value>{"a", "b"}));
    EXPECT_EQ(person.observationCount(), 0u);

    // Without a block there is nothing to call, so an empty token comes back.
    EXPECT_FALSE(person.observe("name", 0, nullptr));
}

TEST(ObservableTest, TokenAndObserverOutliveTheObservedObject) {
    // The observer, the token and the child are declared outside the block below so that they
    // outlive the person observed there.
    auto observer = std::make_shared<RecordingObserver>();
    std::shared_ptr<pf::KeyValueObservation> token;
    auto child = std::make_shared<Person>("kid");
    {
        Person person;
        person.setChild(child);
        person.addObserver(observer, "child.name");
        token = person.observe("name", 0, [](pf::Observable*, const Dictionary&) {});
    }
    // Destroying the root must also take away what "child.name" had registered on the child, or
    // the rename below would still be delivered.
    EXPECT_EQ(child->observationCount(), 0u);
    child->setName("orphan");
    EXPECT_EQ(observer->count(), 0u);
    token->invalidate();
}

TEST(ObservableTest, ToManyChangesReportKindIndexesAndElements) {
    Person person;
    // Added before the observer, so these two insertions are not recorded and the list starts as
    // a, b.
    person.insertItem(0, "a");
    person.insertItem(1, "b");
    auto observer = std::make_shared<RecordingObserver>();
    person.addObserver(observer, "items", pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld);

    // The list goes from a, b to a, x, b, then loses a and becomes x, b. The final replacement at
    // index 1 therefore reports "b" as old and "y" as new.
    person.insertItem(1, "x");
    person.removeItem(0);
    person.replaceItem(1, "y");

    auto changes = observer->changes();
    ASSERT_EQ(changes.size(), 3u);
    const auto indexes = pf::kKeyValueChangeIndexesKey;
    EXPECT_EQ(changes[0].change[kKind].integerValue(), pf::KeyValueChangeInsertion);
    // Indexes and elements come as arrays even for a single item.
    EXPECT_EQ(changes[0].change[indexes], Value(pf::Array{1}));
    EXPECT_EQ(changes[0].change[kNew], Value(pf::Array{"x"}));
    // Both options were asked for, but an insertion has no old elements and a removal has no new
    // ones. Only a replacement carries both.
    EXPECT_FALSE(changes[0].change.contains(kOld));

    EXPECT_EQ(changes[1].change[kKind].integerValue(), pf::KeyValueChangeRemoval);
    EXPECT_EQ(changes[1].change[indexes], Value(pf::Array{0}));
    EXPECT_EQ(changes[1].change[kOld], Value(pf::Array{"a"}));
    EXPECT_FALSE(changes[1].change.contains(kNew));

    EXPECT_EQ(changes[2].change[kKind].integerValue(), pf::KeyValueChangeReplacement);
    EXPECT_EQ(changes[2].change[kOld], Value(pf::Array{"b"}));
    EXPECT_EQ(changes[2].change[kNew], Value(pf::Array{"y"}));
}

// A counter safe to change from several threads.
class Meter : public pf::Observable {
public:
    // The three steps are not one atomic unit, so bumps from two threads may interleave. Each
    // thread's own add still falls between its will and its did, which makes the new value larger
    // than its old one.
    void bump() {
        willChangeValueForKey("level");
        level_.fetch_add(1);
        didChangeValueForKey("level");
    }
    Value valueForKey(const std::string& key) const override {
        // May run on one thread while another is adding, which is why the counter is atomic.
        if (key == "level") return level_.load();
        return {};
    }

private:
    std::atomic<long> level_{0};
};

TEST(ObservableTest, RegistrationIsSafeWhileOtherThreadsChangeTheObject) {
    constexpr int kChanges = 2000;
    Meter meter;
    auto steady = std::make_shared<RecordingObserver>();
    meter.addObserver(steady, "level", pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld);

    std::atomic<bool> done{false};
    std::vector<std::thread> churners;
    for (int i = 0; i < 3; ++i) {
        churners.emplace_back([&] {
            while (!done.load()) {
                auto passing = std::make_shared<RecordingObserver>();
                meter.addObserver(passing, "level", pf::KeyValueObservingOptionNew);
                meter.removeObserver(passing.get(), "level");
                // Destroyed at the end of each round without being removed, so its registration
                // stays until a later change drops it.
                auto forgotten = std::make_shared<RecordingObserver>();
                meter.addObserver(forgotten, "level");
            }
        });
    }
    std::thread writer([&] {
        for (int i = 0; i < kChanges; ++i) meter.bump();
    });
    std::thread otherWriter([&] {
        for (int i = 0; i < kChanges; ++i) meter.bump();
    });
    writer.join();
    otherWriter.join();
    // Set after both writers have finished, so registrations churn during all the changes. The
    // churners loop until they see it, so it has to come before their join.
    done.store(true);
    for (auto& t : churners) t.join();

    // Two writers of 2000 bumps each make 4000 notifications, none lost or doubled.
    ASSERT_EQ(steady->count(), 2u * kChanges);
    for (auto& c : steady->changes()) {
        // Old and new need not differ by exactly one. If the level is 5 at the will and another
        // thread bumps it before this one does, the pair can be 5 and 7.
        EXPECT_LT(c.change[kOld].integerValue(), c.change[kNew].integerValue());
    }
    meter.bump();  // drops the forgotten observers
    // Only the steady observer is left.
    EXPECT_EQ(meter.observationCount(), 1u);
}

// The first registrations of an object, made from several threads at once
// (one key shared, the others each their own) while another thread changes
// it: all of them hold and hear the next change.
TEST(ObservableTest, FirstRegistrationsFromSeveralThreadsAtOnceAllHold) {
    constexpr int kThreads = 4;
    // An object has its first registration once, so each round needs a new meter. Repeating gives
    // the threads more chances to overlap.
    for (int round = 0; round < 40; ++round) {
        Meter meter;
        std::vector<std::shared_ptr<RecordingObserver>> observers;
        for (int i = 0; i < kThreads; ++i) observers.push_back(std::make_shared<RecordingObserver>());
        // Counts the four registering threads and the one that bumps. None goes on until all five
        // have arrived, which makes their first calls coincide as closely as possible.
        std::latch start(kThreads + 1);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            // The index is copied because the loop changes it while the threads are starting.
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                meter.addObserver(observers[static_cast<std::size_t>(i)], "level");
                // The meter knows no such key and gives an empty value for it, yet the
                // registration still counts.
                meter.addObserver(observers[static_cast<std::size_t>(i)], "key" + std::to_string(i));
            });
        }
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int c = 0; c < 20; ++c) meter.bump();
        });
        for (auto& t : threads) t.join();
        // Four threads with two registrations each make 8. Fewer would mean that one was lost in
        // the race to create the first.
        ASSERT_EQ(meter.observationCount(), 2u * kThreads);
        // How many of the 20 bumps an observer heard depends on timing, so the test compares
        // against this count rather than a fixed number.
        const auto before = observers[0]->count();
        meter.bump();
        EXPECT_EQ(observers[0]->count(), before + 1);
        // The last bump came after all registrations, so each observer must have heard at least
        // that one.
        for (const auto& o : observers) EXPECT_GE(o->count(), 1u);
    }
}

}  // namespace
