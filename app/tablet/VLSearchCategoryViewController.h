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
    /// The spinner's caption while a page of results is asked for.
    static constexpr char kSearchingTitle[] = "Searching...";
    static constexpr long kSearchingOverlayStyle = 4;

    /// Called by the loader before the push: the results' kind is the root's search type.
    void performSearchScreenSetup();
    void setAppropriateTitle();

    bool isTableIndexEnabledTakingPageSizeIntoAccount(bool takePageSizeIntoAccount) override;
    bool searchContent() override { return true; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void handleRefreshAtViewAppear() override;
    void showSpinner() override;
    bool handleItemSelection(const std::shared_ptr<VLBaseItem>& item, const std::optional<pf::IndexPath>& path,
                             const std::shared_ptr<pf::View>& view) override;
    bool handlePlaylistOperationCompletion(long type) override;
};
