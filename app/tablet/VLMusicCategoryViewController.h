#pragma once

// The tablet's music, one class for every level of the music tree: songs,
// playlists, artists, albums and genres, and the songs of one of them. The
// detail levels show album headers and song rows in list style; a
// playlist's songs have a song-count header and footer, and an edited
// playlist is saved whole. The playing-song marks follow the player.

#include "app/tablet/VLCategoryViewController.h"

class VLMusicSongCountTableHeader;

class VLMusicCategoryViewController : public VLCategoryViewController {
public:
    static constexpr char kSongRowIdentifier[] = "CategoryMusicDetailedListCell";
    static constexpr double kPlaylistHeaderHeight = 40;

    static std::shared_ptr<VLMusicCategoryViewController> create() {
        return VLCategoryViewController::create<VLMusicCategoryViewController>();
    }
    ~VLMusicCategoryViewController() override;

    /// Lazy, and only while the screen shows a playlist's songs.
    std::shared_ptr<VLMusicSongCountTableHeader> headerView();
    std::shared_ptr<VLMusicSongCountTableHeader> footerView();
    bool shouldDisplayPlaylistHeaderAndFooter() const;
    void populateHeaderAndFooter();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void removeUIElements() override;
    void addInitialObservers() override;
    void removeInitialObservers() override;
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;
    void reloadData() override;
    void prepareScreenForDataChange() override;
    void handleDataEditingWithChanges() override { startSavingEditedList(); }
    std::shared_ptr<VLBaseItem> editedListReference() const override;
    void updateLayoutSpecificLook() override;
    VLContentFetchCompletionBlock completionBlock() override;

    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::shared_ptr<pf::View> viewForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::shared_ptr<pf::View> viewForFooterInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;

    bool handleItemSelection(const std::shared_ptr<VLBaseItem>& item, const std::optional<pf::IndexPath>& path,
                             const std::shared_ptr<pf::View>& view) override;
    bool handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) override;
    bool handlePlaylistOperationCompletion(long type) override;
    bool handlePlaylistOperationFailureForError(const pf::ErrorPtr& error, long type) override;

    VLMusicCategoryViewController() = default;
    void setupAfterCreation() override;

protected:
    void afterMediaListStored() override { populateHeaderAndFooter(); }

private:
    bool isDetailLevel() const;
    void pushMusic(unsigned long contentType, const std::shared_ptr<VLBaseItem>& tapped);

    std::shared_ptr<VLMusicSongCountTableHeader> headerView_;
    std::shared_ptr<VLMusicSongCountTableHeader> footerView_;
    bool mediaItemObserved_ = false;
};
