#pragma once

// A headless browse screen: it owns a content handler, a prefetch handler
// and a data helper as a list screen does, shows a window of table rows with
// the status text "x - y of N", asks for pages when its prefetch handler
// says so, and prints what it got (pages and sections) for the tests.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/content/VLContentHandler.h"
#include "app/content/VLDataHelper.h"
#include "app/content/VLPrefetchHandler.h"
#include "app/core/VLBaseItem.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/Format.h"

namespace contenttest {

class BrowseScreen : public VLPrefetchHandlerDelegate, public std::enable_shared_from_this<BrowseScreen> {
public:
    static std::shared_ptr<BrowseScreen> create(std::shared_ptr<VLContentHandler> handler, long visibleRows = 12) {
        auto screen = std::make_shared<BrowseScreen>();
        screen->handler = std::move(handler);
        screen->visibleRows = visibleRows;
        screen->prefetch.setPrefetchHandlerDelegate(screen);
        screen->prefetch.setIsPrefetchEnabled(true);
        return screen;
    }

    std::shared_ptr<VLContentHandler> handler;
    VLPrefetchHandler prefetch;
    VLDataHelper data;
    long visibleRows = 12;
    long firstVisibleRow = 0;
    long direction = 0;
    std::string status = "0 - 0 of 0";
    /// One line per completion: "page <n items>: <first> .. <last> | all <n> | total <N> | sections A:3 B:5".
    std::vector<std::string> printed;
    pf::ErrorPtr lastError;
    int completions = 0;
    /// The titles of every page handed out, in the order they came.
    std::vector<std::string> pagedTitles;
    /// Pages that arrived above the rows on screen, and previous pages prefetched.
    int pagesAbove = 0;
    int prefetched = 0;
    int prefetchedSinceReload = 0;
    int mostPrefetchedBetweenReloads = 0;

    bool open() {
        data.returnToDefaults();
        prefetch.resetStatePrefetchFlags();
        firstVisibleRow = 0;
        return handler->fetchFirstPageWithCompletionBlock(block());
    }
    /// Scrolls so that `row` is the first visible one, as one frame: the scroll check, then the status text.
    void scrollTo(long row) {
        long count = rows();
        row = std::max(0L, std::min(row, std::max(0L, count - visibleRows)));
        direction = row > firstVisibleRow   ? VLPrefetchHandler::kScrollDown
                    : row < firstVisibleRow ? VLPrefetchHandler::kScrollUp
                                            : 0;
        firstVisibleRow = row;
        prefetch.determinePrefetchRequirementForScrollState();
        updateStatus();
    }
    long rows() const { return static_cast<long>(data.dataSource().count()); }
    std::vector<std::string> visibleTitles() const {
        std::vector<std::string> out;
        const pf::Array* list = data.dataSource().array();
        for (long r = firstVisibleRow; list && r < std::min(rows(), firstVisibleRow + visibleRows); ++r)
            out.push_back(titleOf((*list)[static_cast<std::size_t>(r)]));
        return out;
    }
    std::string print() const {
        std::string out;
        for (const auto& line : printed) out += line + "\n";
        return out;
    }

    // ---- VLPrefetchHandlerDelegate
    bool getNextPage() override { return handler->getNextPageWithCompletionBlock(block()); }
    bool getPreviousPage() override { return handler->getPreviousPageWithCompletionBlock(block()); }
    bool prefetchPreviousPage() override {
        bool started = handler->prefetchPreviousPage();
        prefetched += started;
        prefetchedSinceReload += started;
        mostPrefetchedBetweenReloads = std::max(mostPrefetchedBetweenReloads, prefetchedSinceReload);
        return started;
    }
    bool nextPageAvailable() override { return handler->isNextPageAvailable(); }
    bool previousPageAvailable() override { return handler->isPreviousPageAvailable(); }
    bool allItemsFetched() override { return !handler->isNextPageAvailable() && !handler->isPreviousPageAvailable(); }
    bool reachedTopOfView() override { return firstVisibleRow == 0; }
    bool reachedBottomOfView() override { return rows() > 0 && firstVisibleRow + visibleRows >= rows(); }
    long pageSize() override { return static_cast<long>(handler->pageSize()); }
    long numberOfFetchedItems() override { return rows(); }
    long scrollDirection() override { return direction; }
    bool isTableIndexEnabledTakingPageSizeIntoAccount(bool) override { return !isNilOrEmpty(handler->fetchLetter()); }
    double positionInPage() override {
        // The top of the rows on screen, as a fraction of the loaded rows.
        long count = rows();
        return count == 0 ? 0 : static_cast<double>(firstVisibleRow) / static_cast<double>(count);
    }

private:
    static std::string titleOf(const pf::Value& v) {
        auto item = v.objectAs<VLBaseItem>();
        return item ? item->title().value_or("") : "?";
    }
    VLContentFetchCompletionBlock block() {
        std::weak_ptr<BrowseScreen> weak = weak_from_this();
        return [weak](const pf::Value& page, const pf::Value& all, const pf::Value& sections, unsigned long total,
                      const pf::ErrorPtr& error) {
            if (auto self = weak.lock()) self->reload(page, all, sections, total, error);
        };
    }
    void reload(const pf::Value& page, const pf::Value& all, const pf::Value& sections, unsigned long total,
                const pf::ErrorPtr& error) {
        ++completions;
        prefetchedSinceReload = 0;
        lastError = error;
        if (error) {
            printed.push_back("error " + std::to_string(error->code()));
            prefetch.resetStatePrefetchFlags();
            return;
        }
        // A previous page lands above the rows on screen: keep showing the same rows.
        long before = rows();
        pf::Value firstBefore = data.firstItemFromCurrentSource();
        data.setDataSource(all);
        data.setSections(sections);
        data.setAllCount(static_cast<long>(total));
        data.setNrOfItemsPerGroupUsedInIndexCache(1);
        data.recalculateIndexes();
        if (before > 0 && rows() > before && !(data.firstItemFromCurrentSource() == firstBefore)) {
            firstVisibleRow += rows() - before;
            ++pagesAbove;
        }
        std::ostringstream line;
        const pf::Array* p = page.array();
        for (std::size_t i = 0; p && i < p->size(); ++i) pagedTitles.push_back(titleOf((*p)[i]));
        line << "page " << (p ? p->size() : 0);
        if (p && !p->empty()) line << ": " << titleOf(p->front()) << " .. " << titleOf(p->back());
        line << " | all " << rows() << " | total " << total << " | sections";
        if (const pf::Array* titles = sections[VLAlphaSortSectionsKey].array()) {
            for (std::size_t i = 0; i < titles->size(); ++i)
                line << " " << (*titles)[i].stringValue() << ":" << sections[VLSectionKey(i)].count();
        }
        printed.push_back(line.str());
        updateStatus();
        prefetch.determinePrefetchStateAfterPageObtained();
    }
    void updateStatus() {
        long last = std::min(rows(), firstVisibleRow + visibleRows) - 1;
        VLDataHelper::ItemNumbers n = data.cachedIndexRangeFromSection(0, firstVisibleRow, 0, std::max(0L, last));
        status =
            n.last <= 0 ? std::string("0 - 0 of 0") : pf::format("%ld - %ld of %ld", n.first, n.last, data.allCount());
    }
};

}  // namespace contenttest
