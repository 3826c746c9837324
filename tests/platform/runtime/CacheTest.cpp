/*
 * Checks the cache's eviction rules for cost and count, its removals, and its use from several
 * threads at once. Most tests store images with chosen costs and then look at which keys are left
 * or what the eviction handler was told. Lookups refresh an entry's age, so a check made through
 * present() also affects which entry is evicted later.
 */
#include "platform/foundation/Cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The id tells instances apart, so a test can see which object a key holds.
struct Image : pf::Object {
    explicit Image(int id = 0) : id(id) {}
    int id;
};

std::shared_ptr<Image> image(int id) {
    return std::make_shared<Image>(id);
}

// Returns those of the keys that are cached, in the order given. Each hit counts as a use, so the
// last key found ends up the most recently used.
std::vector<std::string> present(pf::Cache& cache, const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    for (auto& k : keys) {
        if (cache.objectForKey(k)) out.push_back(k);
    }
    return out;
}

TEST(CacheTest, CostLimitEvictsTheLeastRecentlyUsedFirst) {
    pf::Cache cache;
    cache.setTotalCostLimit(10);
    std::vector<std::pair<std::string, int>> evicted;
    cache.setEvictionHandler([&](const std::string& key, const pf::ObjectPtr& object) {
        evicted.emplace_back(key, std::static_pointer_cast<Image>(object)->id);
    });
    cache.setObject("a", image(1), 4);
    cache.setObject("b", image(2), 4);
    EXPECT_TRUE(cache.objectForKey("a"));  // "b" is now the least recently used
    // The total would be 4 + 4 + 4 = 12, over the limit of 10. Evicting "b" brings it to 8.
    cache.setObject("c", image(3), 4);

    EXPECT_EQ(evicted, (std::vector<std::pair<std::string, int>>{{"b", 2}}));
    EXPECT_EQ(present(cache, {"a", "b", "c"}), (std::vector<std::string>{"a", "c"}));

    // Replacing an entry counts its new cost only.
    cache.setObject("a", image(4), 6);
    // 6 for the new "a" and 4 for "c" make exactly 10, which fits. Counting the old cost of "a" as
    // well would give 14 and evict something.
    EXPECT_EQ(evicted.size(), 1u);
    // Takes the total to 11. "a" was stored again after the last use of "c", so "c" is the oldest
    // and goes.
    cache.setObject("d", image(5), 1);
    EXPECT_EQ(evicted.back().first, "c");
    EXPECT_EQ(std::static_pointer_cast<Image>(cache.objectForKey("a"))->id, 4);
}

TEST(CacheTest, ObjectCostingMoreThanTheLimitIsNotKept) {
    pf::Cache cache;
    cache.setTotalCostLimit(5);
    cache.setObject("small", image(1), 2);
    // 2 + 9 = 11 is over 5. Dropping "small" leaves 9, still too much, so "huge" goes as well.
    cache.setObject("huge", image(2), 9);
    EXPECT_FALSE(cache.objectForKey("huge"));
    EXPECT_FALSE(cache.objectForKey("small"));  // evicted first, as the older entry
}

TEST(CacheTest, CountLimitAndLoweredLimitsEvict) {
    pf::Cache cache;
    cache.setCountLimit(2);
    cache.setObject("a", image(1));
    cache.setObject("b", image(2));
    cache.setObject("c", image(3));
    EXPECT_EQ(present(cache, {"a", "b", "c"}), (std::vector<std::string>{"b", "c"}));

    cache.setCountLimit(0);  // no limit
    cache.setObject("d", image(4), 5);
    cache.setObject("e", image(5), 5);
    // Lowering the limit evicts at once: "d" and "e" cost 10 together, and "e" alone fits in 6.
    // The older "b" and "c" were stored without a cost and stay.
    cache.setTotalCostLimit(6);
    EXPECT_EQ(present(cache, {"b", "c", "d", "e"}), (std::vector<std::string>{"b", "c", "e"}));
}

TEST(CacheTest, RemovalEmptiesWithoutEvictionReports) {
    pf::Cache cache;
    cache.setName("com.example.images");
    EXPECT_EQ(cache.name(), "com.example.images");
    int reports = 0;
    cache.setEvictionHandler([&](const std::string&, const pf::ObjectPtr&) { ++reports; });
    cache.setObject("a", image(1), 1);
    cache.setObject("b", image(2), 1);
    cache.setObject("c", image(3), 1);
    cache.removeObjectForKey("a");
    cache.removeObjectForKey("missing");
    // Storing null under a key removes its entry, and this is not reported as an eviction either.
    cache.setObject("b", nullptr);
    EXPECT_EQ(present(cache, {"a", "b", "c"}), (std::vector<std::string>{"c"}));
    cache.removeAllObjects();
    EXPECT_FALSE(cache.objectForKey("c"));
    EXPECT_EQ(reports, 0);

    // The freed cost is available again.
    cache.setTotalCostLimit(2);
    // The cost equals the limit, so any cost still counted for a removed entry would push "x" out.
    cache.setObject("x", image(4), 2);
    EXPECT_TRUE(cache.objectForKey("x"));
}

TEST(CacheTest, UsableFromManyThreads) {
    pf::Cache cache;
    cache.setTotalCostLimit(50);
    std::atomic<int> evictions{0};
    cache.setEvictionHandler([&](const std::string& key, const pf::ObjectPtr&) {
        ++evictions;
        (void)cache.objectForKey(key);  // the handler may use the cache
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // 7 and 40 share no factor, so each thread walks through all 40 keys. For i = 6
                // and t = 1 the key is 43 % 40 = 3.
                std::string key = std::to_string((i * 7 + t) % 40);
                if (i % 3 == 0) {
                    // Costs run from 1 to 5. One thread's stores over the 40 keys would add up to
                    // 120, well over the limit of 50, so evictions are bound to happen.
                    cache.setObject(key, image(i), 1 + i % 5);
                } else if (i % 11 == 0) {
                    cache.removeObjectForKey(key);
                } else if (auto found = cache.objectForKey(key)) {
                    // The shared pointer keeps the image alive here even if another thread evicts
                    // it meanwhile.
                    EXPECT_GE(std::static_pointer_cast<Image>(found)->id, 0);
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_GT(evictions.load(), 0);
}

}  // namespace
