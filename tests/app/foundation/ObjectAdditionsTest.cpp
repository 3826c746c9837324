/*
 * Checks three small sets of object helpers: replacing null markers, turning values into something
 * a property list can hold, and reaching the application delegate and its background queue. The
 * value tests are plain calls that compare results. The delegate tests install a fake delegate
 * first, then hand work to its queue and wait for the queue to drain before they look at what the
 * worker recorded.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "FakeAppDelegate.h"
#include "app/foundation/NSObject+PlistAdditions.h"
#include "app/foundation/NSObject_Additions.h"
#include "app/foundation/NSObject_NullCheking.h"
#include "platform/ui/Application.h"

namespace {

using pf::Array;
using pf::Dictionary;
using pf::Value;

TEST(NullProofObject, ReplacesTheNullMarker) {
    EXPECT_TRUE(nullProofObject(Value::null(), Value()).isNone());
    EXPECT_EQ(nullProofObject(Value::null(), 0), Value(0));
    EXPECT_EQ(nullProofObject("text", "default"), Value("text"));
    // None and the null marker are different things: just the marker is replaced, while none
    // passes through even when a default is given.
    EXPECT_TRUE(nullProofObject(Value(), "default").isNone());
    EXPECT_EQ(nullProofObject(42, "default"), Value(42));
}

TEST(NullProofObject, ReplacesNullMembersInOrder) {
    EXPECT_EQ(nullProofObject(Array{"a", Value::null(), 3}, "default"), Value(Array{"a", "default", 3}));
    Value dictionary = nullProofObject(Dictionary{{"title", "x"}, {"size", Value::null()}, {"count", 2}}, 0);
    EXPECT_EQ(dictionary, Value(Dictionary{{"title", "x"}, {"size", 0}, {"count", 2}}));
    // The key order is checked by itself, to show that replacing a member leaves it in its place
    // instead of moving it to the end.
    EXPECT_EQ(dictionary.dictionary()->keys(), (std::vector<std::string>{"title", "size", "count"}));
    // A collection cannot hold none: with a none default, null stays null.
    EXPECT_EQ(nullProofObject(Array{Value::null()}, Value()), Value(Array{Value::null()}));
    EXPECT_EQ(nullProofObject(Dictionary{{"k", Value::null()}}, Value()), Value(Dictionary{{"k", Value::null()}}));
}

// An object that is no property list type itself. It offers either a dictionary or none, and the
// description is what remains to store when there is none.
class Record : public pf::Object, public VLDictionaryRepresentable {
public:
    explicit Record(std::optional<Dictionary> d) : d_(std::move(d)) {}
    std::optional<Dictionary> toDictionary() const override { return d_; }
    std::string description() const override { return "<Record>"; }

private:
    std::optional<Dictionary> d_;
};

TEST(PlistAdditions, WhatIsStorable) {
    // Text does not count as storable here, alone or nested: {1, {2.0}} passes while {1, "text"}
    // fails because of one member. Empty collections pass, and null, none and custom objects do
    // not.
    const struct {
        Value value;
        bool storable;
    } cases[] = {
        {Value(1), true},
        {Value(true), true},
        {Value(2.5), true},
        {Value(pf::Data{1, 2}), true},
        {Value(pf::Date(10)), true},
        {Value(Array{}), true},
        {Value(Dictionary{}), true},
        {Value(Array{1, Array{2.0}}), true},
        {Value(Dictionary{{"a", Dictionary{{"b", 1}}}}), true},
        {Value("text"), false},
        {Value(Array{1, "text"}), false},
        {Value::null(), false},
        {Value(), false},
        {Value(std::make_shared<Record>(std::nullopt)), false},
    };
    for (const auto& c : cases) EXPECT_EQ(isPlistStorable(c.value), c.storable) << c.value.description();
}

TEST(PlistAdditions, StorableVersions) {
    // Text comes through unchanged, although the check above answers false for it.
    EXPECT_EQ(plistStorableVersion(Array{1, "text"}), Value(Array{1, "text"}));
    // The null marker is stored as its description, so the key is kept.
    EXPECT_EQ(plistStorableVersion(Dictionary{{"gone", Value::null()}}), Value(Dictionary{{"gone", "<null>"}}));
    // A record is replaced by the dictionary it offers, and by its description when it offers
    // none.
    EXPECT_EQ(plistStorableVersion(Value(std::make_shared<Record>(Dictionary{{"title", "x"}, {"n", 1}}))),
              Value(Dictionary{{"title", "x"}, {"n", 1}}));
    EXPECT_EQ(plistStorableVersion(Value(std::make_shared<Record>(std::nullopt))), Value("<Record>"));
    // The result can be shorter than the input: {none, 1} becomes {1}, so positions do not carry
    // over.
    EXPECT_EQ(plistStorableVersion(Array{Value(), 1}), Value(Array{1})) << "members that give none are left out";
    EXPECT_TRUE(plistStorableVersion(Value()).isNone());
    Value storable = Array{1, pf::Date(3)};
    EXPECT_EQ(plistStorableVersion(storable), storable);
}

class Worker : public pf::Object {
public:
    void withArgument(const Value& v) {
        got = v;
        thread = std::this_thread::get_id();
        // The flag is set last, so whoever sees it true also sees the argument and the thread
        // stored before it.
        ran = true;
    }
    void withoutArgument() {
        thread = std::this_thread::get_id();
        ran = true;
    }
    Value got;
    std::thread::id thread;
    std::atomic<bool> ran{false};
};

class ObjectAdditionsTest : public ::testing::Test {
protected:
    // The delegate is global and one of the tests replaces it, so each test installs its own
    // before it starts.
    void SetUp() override { apptest::installAppDelegate(delegate_); }
    std::shared_ptr<apptest::FakeAppDelegate> delegate_ = std::make_shared<apptest::FakeAppDelegate>();
};

TEST_F(ObjectAdditionsTest, TheDelegateIsAskedAnewOnEveryCall) {
    EXPECT_EQ(appDelegate(), delegate_);
    auto other = std::make_shared<apptest::FakeAppDelegate>();
    apptest::installAppDelegate(other);
    EXPECT_EQ(appDelegate(), other);
    apptest::installAppDelegate(nullptr);
    EXPECT_EQ(appDelegate(), nullptr);
    // The handler is reached through the delegate, so without a delegate there is none, and asking
    // for it must not fail.
    EXPECT_EQ(redirectionHandler(), nullptr);
    // A delegate that is not the application's own gives none.
    pf::Application::sharedApplication()->setDelegate(std::make_shared<pf::ApplicationDelegate>());
    EXPECT_EQ(appDelegate(), nullptr);
}

TEST_F(ObjectAdditionsTest, ASecondaryThreadRunsTheMethodWithItsArgument) {
    // The queue is held back so the call is still pending when the caller lets go.
    delegate_->queue->setSuspended(true);
    auto worker = std::make_shared<Worker>();
    std::weak_ptr<Worker> watch = worker;
    performSelectorOnSecondaryThread(worker, &Worker::withArgument, Value("payload"));
    // This drops the test's only strong reference, so the lock below can succeed just because the
    // queued call keeps the worker alive.
    worker.reset();
    auto pending = watch.lock();
    ASSERT_TRUE(pending) << "the queued call holds the receiver";
    EXPECT_FALSE(pending->ran);
    delegate_->queue->setSuspended(false);
    // The results are read after the queue has drained; before that the call may not have started.
    delegate_->queue->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(pending->ran);
    EXPECT_EQ(pending->got, Value("payload"));
    EXPECT_NE(pending->thread, std::this_thread::get_id());
}

TEST_F(ObjectAdditionsTest, AMethodWithoutParameterRunsWithoutTheArgument) {
    auto worker = std::make_shared<Worker>();
    // The same entry point accepts a method without a parameter. The argument is then dropped, so
    // the worker's value stays none.
    performSelectorOnSecondaryThread(worker, &Worker::withoutArgument, Value("ignored"));
    delegate_->queue->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(worker->ran);
    EXPECT_TRUE(worker->got.isNone());
    EXPECT_NE(worker->thread, std::this_thread::get_id());
}

}  // namespace
