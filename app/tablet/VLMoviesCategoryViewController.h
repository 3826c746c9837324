#pragma once

// The tablet's videos: all videos, their genre, year and album lists, one
// genre, year or album, and home videos. It also runs the play-a-video
// lesson after a fetch when the root screen asked for it.

#include "app/tablet/VLCategoryViewController.h"

class VLMoviesCategoryViewController : public VLCategoryViewController {
public:
    static std::shared_ptr<VLMoviesCategoryViewController> create() {
        return VLCategoryViewController::create<VLMoviesCategoryViewController>();
    }
    bool shouldShowPlayAVideoLesson() const { return shouldShowPlayAVideoLesson_; }
    void setShouldShowPlayAVideoLesson(bool value) { shouldShowPlayAVideoLesson_ = value; }

    void viewWillAppear(bool animated) override;
    bool handleItemSelection(const std::shared_ptr<VLBaseItem>& item, const std::optional<pf::IndexPath>& path,
                             const std::shared_ptr<pf::View>& view) override;
    bool handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) override;
    void handleDataAfterSucessfulFetch() override;
    void handleRefreshAtViewAppear() override;
    void prepareScreenForDataChange() override;

    VLMoviesCategoryViewController() = default;
    void setupAfterCreation() override;

private:
    void pushVideos(unsigned long contentType, const std::shared_ptr<VLBaseItem>& tapped);
    void showPlayAVideoLesson();
    bool shouldShowPlayAVideoLesson_ = false;
};
