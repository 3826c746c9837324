// The headless browse screen over the paging engine with a device that
// answers every listing at once: a fling through a long listing asks for
// each next page once, scrolling up from an index letter prefetches within
// the budget, and the status text follows the rows on screen.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/content/BrowseScreen.h"
#include "app/content/ContentHandlerTestSupport.h"
#include "app/content/VLVideoContentHandler.h"

namespace {

using namespace contenttest;

/// A device of `count` videos in title order that answers each listing on
/// the main queue, reading the start letter as a place in the listing.
class AnsweringNetwork : public RecordingNetwork {
public:
    explicit AnsweringNetwork(long count) {
        static const char* words[] = {"Amber",  "Birch",  "Cedar",   "Dune",    "Ember",  "Fjord",  "Grove",
                                      "Harbor", "Iris",   "Juniper", "Kestrel", "Lagoon", "Meadow", "Nimbus",
                                      "Orchid", "Pebble", "Quartz",  "River",   "Summit", "Tundra", "Umber",
                                      "Valley", "Willow", "Xenon",   "Yarrow",  "Zephyr"};
        for (long i = 0; i < count; ++i) {
            char t[64];
            std::snprintf(t, sizeof t, "%s %06ld", words[i * 26 / count], i);
            titles.push_back(t);
        }
    }
    std::vector<std::string> titles;

    void fetchVideosInRange(pf::Range r, const std::string& l, long m, long c, const UserInfo& u) override {
        RecordingNetwork::fetchVideosInRange(r, l, m, c, u);
        // The listing from the letter's place: ascending from it, descending before it.
        std::vector<std::string> listing;
        for (const auto& t : titles) {
            bool from = l.empty() || l == "#" || t.substr(0, 1) >= l;
            if (m == 2 ? (!l.empty() && !from) || l.empty() : from) listing.push_back(t);
        }
        if (m == 2) std::reverse(listing.begin(), listing.end());
        pf::Array page;
        for (std::size_t i = r.location; i < std::min(listing.size(), r.location + r.length); ++i)
            page.emplace_back(pf::Dictionary{{"title", listing[i]}, {"url", "/v/" + listing[i] + ".mp4"}});
        long total = static_cast<long>(titles.size());
        pf::DispatchQueue::main().async(
            [page, total, u] { post(kVLFetchPagesCompleteNotification, 1, true, pf::Value(page), total, u); });
    }
    /// Each range asked, by direction: how many times.
    std::map<std::pair<long, std::size_t>, int> asked() const {
        std::map<std::pair<long, std::size_t>, int> out;
        for (const auto& c : calls) ++out[{c.userInfo[kVLFetchUserInfoDirectionKey].integerValue(), c.range.location}];
        return out;
    }
};

class BrowseScreenTest : public ContentHandlerTest {
protected:
    std::shared_ptr<BrowseScreen> screen(long count, const std::optional<std::string>& letter = std::nullopt) {
        device = std::make_shared<AnsweringNetwork>(count);
        VLContentRequestsProvider::setCurrent(device);
        auto h = VLVideoContentHandler::create();
        h->setContentType(1);
        h->setFileringContentType(1);
        h->setFetchLetter(letter);
        return BrowseScreen::create(h);
    }
    std::shared_ptr<AnsweringNetwork> device;
};

TEST_F(BrowseScreenTest, AFlingThroughTenThousandRowsAsksForEachNextPageOnce) {
    auto s = screen(10000);
    s->open();
    settle(threaded());
    ASSERT_EQ(s->rows(), 210);
    EXPECT_EQ(s->status, "1 - 12 of 10000");
    // 60 frames a second, 40 rows a frame, answers arriving between frames.
    long row = 0;
    for (int frame = 0; frame < 60 * 30 && row < 10000 - s->visibleRows; ++frame) {
        row += 40;
        s->scrollTo(row);
        settle(threaded());
    }
    EXPECT_EQ(s->rows(), 10000);
    EXPECT_FALSE(s->handler->isNextPageAvailable());
    auto asked = device->asked();
    EXPECT_EQ(asked.size(), 48u);  // ceil(10000 / 210)
    for (const auto& [key, times] : asked) EXPECT_EQ(times, 1) << "range at " << key.second << " asked " << times;
    EXPECT_EQ(s->status, "9989 - 10000 of 10000");
    EXPECT_EQ(s->visibleTitles().back(), device->titles.back());
}

TEST_F(BrowseScreenTest, ScrollingUpFromALetterPrefetchesAtMostTenPages) {
    auto s = screen(10000, std::string("M"));
    s->open();
    settle(threaded());
    // At the top of the first page the page before M is fetched at once and lands above the rows on screen.
    ASSERT_EQ(s->rows(), 420);
    EXPECT_EQ(s->pagesAbove, 1);
    EXPECT_EQ(s->visibleTitles().front().substr(0, 1), "M");
    // The user scrolls up, two rows a frame, for ten seconds.
    for (int frame = 0; frame < 600 && s->firstVisibleRow > 0; ++frame) {
        s->scrollTo(s->firstVisibleRow - 2);
        settle(threaded());
    }
    // Each page shown resets the budget; between two the screen prefetches at most 10.
    EXPECT_GE(s->prefetched, 10);
    EXPECT_LE(s->mostPrefetchedBetweenReloads, 10);
    for (const auto& [key, times] : device->asked())
        EXPECT_EQ(times, 1) << "direction " << key.first << " at " << key.second;
    // The joined rows are in title order across the letter, with nothing missing between.
    const pf::Array* list = s->data.dataSource().array();
    ASSERT_TRUE(list);
    auto first = std::find(device->titles.begin(), device->titles.end(),
                           list->front().objectAs<VLBaseItem>()->title().value_or(""));
    ASSERT_NE(first, device->titles.end());
    for (std::size_t i = 0; i < list->size(); ++i, ++first) {
        ASSERT_NE(first, device->titles.end());
        EXPECT_EQ((*list)[i].objectAs<VLBaseItem>()->title().value_or(""), *first) << "row " << i;
    }
}

TEST_F(BrowseScreenTest, PrintsPagesAndSections) {
    auto s = screen(30);
    s->handler->setPageSize(18);
    s->open();
    settle(threaded());
    s->scrollTo(10);  // all 18 rows: the bottom of what is loaded
    settle(threaded());
    s->scrollTo(10);
    EXPECT_EQ(s->print(),
              // Below the index threshold of 60 items: one section, no letters.
              "page 18: Amber 000000 .. Orchid 000017 | all 18 | total 30 | sections  :18\n"
              "page 12: Pebble 000018 .. Zephyr 000029 | all 30 | total 30 | sections  :30\n");
    EXPECT_EQ(s->status, "11 - 22 of 30");
}

}  // namespace
