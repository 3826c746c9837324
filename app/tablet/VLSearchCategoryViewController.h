#pragma once

// The simple search's results on a tablet: the category screen over the
// search content handler, without an index strip, whose group results
// (playlists, albums, artists, genres, photo and video groups, document
// albums) open their own screens. Main thread.

#include <memory>
#include <optional>

#include "app/tablet/VLCategoryViewController.h"

class VLSearchCategoryViewController : public VLCategoryViewController {
public:
    bool isTableIndexEnabledTakingPageSizeIntoAccount(bool takePageSizeIntoAccount) override;
    bool searchContent() override { return true; }
    void viewWillAppear(bool animated) override;
    bool handleItemSelection(const std::shared_ptr<VLBaseItem>& item, const std::optional<pf::IndexPath>& path,
                             const std::shared_ptr<pf::View>& view) override;
};
