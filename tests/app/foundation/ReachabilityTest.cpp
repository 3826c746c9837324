/*
 * Checks how network flags become a connection status and how changes to them are announced. A
 * fake model supplies the flags, so a test changes the network by calling set(), which also tells
 * the platform to look again. The notice is then queued for the run loop that started the
 * notifier, so a test has to run that loop before it looks for the notification. The fixture
 * records log lines and notification senders, and takes its global hooks away again at the end.
 */
#include "app/foundation/Reachability.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/system/NetworkReachability.h"
#include "platform/system/SystemLog.h"

namespace {

// Short names, so that the combinations in the tables below fit on one line.
constexpr std::uint32_t R = pf::kNetworkReachabilityFlagsReachable;
constexpr std::uint32_t T = pf::kNetworkReachabilityFlagsTransientConnection;
constexpr std::uint32_t Req = pf::kNetworkReachabilityFlagsConnectionRequired;
constexpr std::uint32_t OnTraffic = pf::kNetworkReachabilityFlagsConnectionOnTraffic;
constexpr std::uint32_t Intervention = pf::kNetworkReachabilityFlagsInterventionRequired;
constexpr std::uint32_t OnDemand = pf::kNetworkReachabilityFlagsConnectionOnDemand;
constexpr std::uint32_t Local = pf::kNetworkReachabilityFlagsIsLocalAddress;
constexpr std::uint32_t Direct = pf::kNetworkReachabilityFlagsIsDirect;
constexpr std::uint32_t WWAN = pf::kNetworkReachabilityFlagsIsWWAN;

/// Flags a test sets; none means they cannot be read.
class FakeModel : public pf::NetworkReachabilityModel {
public:
    // The target is ignored: internet, host and address targets all see the same flags. The lock
    // is needed because a notifier on another thread may ask while the test sets them.
    std::optional<std::uint32_t> flagsForTarget(const pf::NetworkReachabilityTarget&) override {
        std::lock_guard lock(mutex);
        return flags;
    }
    void set(std::optional<std::uint32_t> f) {
        {
            std::lock_guard lock(mutex);
            flags = f;
        }
        // Called after the lock is released, because looking again leads back to flagsForTarget,
        // which takes the same non-recursive mutex.
        pf::NetworkReachability::flagsMayHaveChanged();
    }
    std::mutex mutex;
    // Zero means the flags can be read and nothing is reachable, which differs from none.
    std::optional<std::uint32_t> flags = 0;
};

class ReachabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::NetworkReachability::setModel(model_);
        // Log lines may come from other threads, hence the lock.
        pf::SystemLog::setSink([this](std::string_view line) {
            std::lock_guard lock(logMutex_);
            log_.emplace_back(line);
        });
        // No sender is given, so notices from every reachability object are recorded.
        token_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLReachabilityChangedNotification, nullptr,
            [this](const pf::Notification& n) { senders_.push_back(n.object().get()); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be gone before the fixture is destroyed.
        pf::SystemLog::setSink(nullptr);
        pf::NetworkReachability::setModel(nullptr);
    }

    std::shared_ptr<FakeModel> model_ = std::make_shared<FakeModel>();
    std::mutex logMutex_;
    std::vector<std::string> log_;
    // Kept for comparing identity and counting; the pointers are never followed, so a sender may
    // be gone by then.
    std::vector<const pf::Object*> senders_;
    std::shared_ptr<pf::NotificationToken> token_;
};

TEST_F(ReachabilityTest, FlagTable) {
    // Without R nothing else counts. With R, the WWAN flag wins even when a connection is
    // required. Otherwise Req makes the target unreachable unless OnDemand or OnTraffic can bring
    // the connection up without Intervention. R | Req | OnDemand is therefore Wi-Fi, and adding
    // Intervention makes it unreachable. Intervention without Req changes nothing.
    const struct {
        std::uint32_t flags;
        long status;
    } cases[] = {
        {0, NotReachable},
        {Req | OnDemand | WWAN, NotReachable},  // not reachable whatever else is set
        {R, ReachableViaWiFi},
        {R | Local | Direct, ReachableViaWiFi},
        {R | WWAN, ReachableViaWWAN},
        {R | WWAN | Req | Intervention | T, ReachableViaWWAN},
        {R | Req, NotReachable},
        {R | Req | OnDemand, ReachableViaWiFi},
        {R | Req | OnTraffic, ReachableViaWiFi},
        {R | Req | OnDemand | Intervention, NotReachable},
        {R | Req | OnTraffic | Intervention, NotReachable},
        {R | Req | Intervention, NotReachable},
        {R | Intervention, ReachableViaWiFi},
    };
    for (const auto& c : cases) EXPECT_EQ(Reachability::networkStatusForFlags(c.flags), c.status) << c.flags;
}

TEST_F(ReachabilityTest, TheFlagsAreLoggedFirst) {
    // Each flag has a fixed place in the logged text, with its letter when set and a dash when
    // clear. All nine flags give "WR tcCiDld", while R and Direct alone give "-R ------d".
    Reachability::networkStatusForFlags(WWAN | R | T | Req | OnTraffic | Intervention | OnDemand | Local | Direct);
    Reachability::networkStatusForFlags(R | Direct);
    EXPECT_EQ(log_, (std::vector<std::string>{"Reachability Flag Status: WR tcCiDld networkStatusForFlags\n",
                                              "Reachability Flag Status: -R ------d networkStatusForFlags\n"}));
}

TEST_F(ReachabilityTest, CurrentStatusAndConnectionRequired) {
    auto internet = Reachability::reachabilityForInternetConnection();
    ASSERT_TRUE(internet);
    // The object was made before this change, so its status must be read from the model on each
    // call and not remembered.
    model_->set(R | WWAN);
    EXPECT_EQ(internet->currentReachabilityStatus(), ReachableViaWWAN);
    EXPECT_FALSE(internet->connectionRequired());
    model_->set(R | Req);
    EXPECT_TRUE(internet->connectionRequired());
    // Flags that cannot be read count as not reachable and as no connection required, and the
    // earlier R | Req must not linger.
    model_->set(std::nullopt);
    EXPECT_EQ(internet->currentReachabilityStatus(), NotReachable);
    EXPECT_FALSE(internet->connectionRequired());
}

TEST_F(ReachabilityTest, TheInternetTargetIsTheAllZeroIPv6Address) {
    auto reachability = pf::NetworkReachability::createWithAddress(pf::SocketAddress::ipv6Any());
    ASSERT_TRUE(reachability->target().address);
    EXPECT_EQ(reachability->target().address->family, pf::AddressFamily::IPv6);
    // The any address is 16 zero bytes, and the target must carry it in full.
    EXPECT_EQ(reachability->target().address->bytes, std::vector<std::uint8_t>(16, 0));
}

TEST_F(ReachabilityTest, RefusedTargets) {
    EXPECT_TRUE(Reachability::reachabilityWithHostName("nas.pelloran.test"));
    EXPECT_TRUE(Reachability::reachabilityWithHostName("192.168.0.1"));
    EXPECT_FALSE(Reachability::reachabilityWithHostName(""));
    EXPECT_FALSE(Reachability::reachabilityWithHostName("two words"));
    // A host name label may have at most 63 characters, so 64 is the shortest one that is too
    // long.
    EXPECT_FALSE(Reachability::reachabilityWithHostName(std::string(64, 'a') + ".test"));
    // An address made by default names no host, and it is refused with a null result like the bad
    // names above.
    EXPECT_FALSE(Reachability::reachabilityWithAddress(pf::SocketAddress{}));
    EXPECT_TRUE(Reachability::reachabilityWithAddress(*pf::SocketAddress::fromText("10.0.1.1", 80)));
}

TEST_F(ReachabilityTest, ChangesArePostedOnTheRunLoopThatStartedTheNotifier) {
    auto internet = Reachability::reachabilityForInternetConnection();
    ASSERT_TRUE(internet->startNotifier());
    // A second start is refused rather than scheduled twice, so a change is still posted once.
    EXPECT_FALSE(internet->startNotifier()) << "already scheduled";

    model_->set(R);
    // At this point the change is queued but the run loop has not run yet.
    EXPECT_TRUE(senders_.empty()) << "delivered by the run loop, not by the change";
    pf::test::runUntilIdle();
    EXPECT_EQ(senders_, std::vector<const pf::Object*>{internet.get()});

    model_->set(R);  // unchanged flags post nothing
    pf::test::runUntilIdle();
    EXPECT_EQ(senders_.size(), 1u);

    model_->set(R | WWAN);
    pf::test::runUntilIdle();
    EXPECT_EQ(senders_.size(), 2u);

    internet->stopNotifier();
    // The flags do change here, so the count staying at 2 is due to the stop.
    model_->set(0);
    pf::test::runUntilIdle();
    EXPECT_EQ(senders_.size(), 2u);
}

TEST_F(ReachabilityTest, AChangeQueuedBeforeStopOrDestructionIsNotPosted) {
    auto internet = Reachability::reachabilityForInternetConnection();
    ASSERT_TRUE(internet->startNotifier());
    model_->set(R);
    // The change is already waiting in the run loop, so stopping has to cancel it as well as
    // prevent new ones.
    internet->stopNotifier();
    pf::test::runUntilIdle();
    EXPECT_TRUE(senders_.empty());

    // A stopped notifier can be started again on the same object.
    ASSERT_TRUE(internet->startNotifier());
    // The flags must differ from the R set before, or nothing would be queued and the test would
    // prove nothing.
    model_->set(R | WWAN);
    // Drops the last reference while a change is pending, so the queued work must not reach the
    // destroyed object.
    internet.reset();
    pf::test::runUntilIdle();
    EXPECT_TRUE(senders_.empty());
}

TEST_F(ReachabilityTest, AnotherThreadsNotifierPostsOnThatThread) {
    // These are written on one thread and read on another, so they are atomic.
    std::atomic<bool> started{false};
    std::atomic<bool> posted{false};
    std::atomic<bool> onThatThread{false};
    std::shared_ptr<Reachability> host;
    std::shared_ptr<pf::Thread> thread;
    auto observer = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLReachabilityChangedNotification, nullptr, [&](const pf::Notification&) {
            onThatThread = pf::Thread::current() == thread;
            posted = true;
            // Ends the current run, so the loop in the thread gets to test `posted` again; its
            // date limit would never end it.
            pf::RunLoop::current().stop();
        });
    std::promise<void> ready, finished;
    thread = pf::Thread::create([&] {
        host = Reachability::reachabilityWithHostName("nas.pelloran.test");
        started = host->startNotifier();
        // Signalled after the notifier has started, so the test cannot change the flags before
        // anyone is listening.
        ready.set_value();
        if (started) {
            while (!posted) pf::RunLoop::current().runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
            // The notifier is stopped on the thread whose run loop it was scheduled on.
            host->stopNotifier();
        }
        finished.set_value();
    });
    thread->start();
    constexpr auto kHangBound = std::chrono::seconds(30);
    // The bound turns a lost notice into a failed test instead of an endless wait.
    ASSERT_EQ(ready.get_future().wait_for(kHangBound), std::future_status::ready);
    ASSERT_TRUE(started);
    model_->set(R | Local);
    ASSERT_EQ(finished.get_future().wait_for(kHangBound), std::future_status::ready);
    EXPECT_TRUE(posted);
    EXPECT_TRUE(onThatThread);
    // The main loop gets its chance as well; the count of one shows that the notice was not posted
    // there a second time.
    pf::test::runUntilIdle();
    EXPECT_EQ(senders_.size(), 1u);
}

}  // namespace
