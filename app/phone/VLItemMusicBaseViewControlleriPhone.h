#pragma once

// The phone's one screen class for the device's music: songs, artists,
// albums, genres and playlists and the songs of each; the playlist header
// and footer, adding songs to a playlist, saving an edited playlist, and the
// picker of a slideshow's music.

#include <vector>

#include "app/phone/VLItemBaseViewControlleriPhone.h"

class VLMusicSongCountTableHeader;

class VLItemMusicBaseViewControlleriPhone : public VLItemBaseViewControlleriPhone {
public:
    ~VLItemMusicBaseViewControlleriPhone() override;
    void initWithNibName() override;
    /// The base's, and the player's song ("mediaItem").
    void addInitialObservers() override;
    void removeInitialObservers() override;
    void removeUIElements() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void reloadData() override;
    void prepareScreenForDataChange() override;
    void updateLayoutSpecificLook() override;
    void handleDataEditingWithChanges() override;
    void handleDataAfterSucessfulFetch() override;
    void onPlay(const pf::ObjectPtr& sender) override;
    VLContentFetchCompletionBlock completionBlock() override;
    bool handleItemSelection(const std::shared_ptr<VLBaseItem>& item, const std::optional<pf::IndexPath>& path,
                             const std::shared_ptr<pf::View>& view) override;
    bool handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) override;
    bool handlePlaylistOperationCompletion(long type) override;
    bool handlePlaylistOperationFailureForError(const pf::ErrorPtr& error, long type) override;
    std::shared_ptr<pf::View> viewForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    std::shared_ptr<pf::View> viewForFooterInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::optional<double> heightForFooterInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;

    bool shouldDisplayPlaylistHeaderAndFooter() const;
    void populateHeaderAndFooter();
    void handleDataFetchForEditingPlaylistWithLastFetchedItems(const pf::Value& items) override;
    void onCancel(const pf::ObjectPtr& sender);
    /// Made on first read, only on a playlist's songs (type 15).
    std::shared_ptr<VLMusicSongCountTableHeader> headerView();
    std::shared_ptr<VLMusicSongCountTableHeader> footerView();

    /// The songs to add to the playlist picked here.
    std::vector<std::shared_ptr<VLBaseItem>> musicItemsToAdd;
    long long styleToRestore = 0;

private:
    void musicPageArrived(const pf::Value& pageItems, const pf::Value& allItems, const pf::Value& sections,
                          unsigned long total, const pf::ErrorPtr& error);
    void pushMusicScreen(unsigned long type, const std::shared_ptr<VLBaseItem>& reference,
                         const std::shared_ptr<VLBaseItem>& tapped, bool fromAggregate);

    std::shared_ptr<VLMusicSongCountTableHeader> headerView_;
    std::shared_ptr<VLMusicSongCountTableHeader> footerView_;
    /// The application delegate whose song is observed (removal needs the one observed).
    std::shared_ptr<pf::Observable> observedPlayer_;
};
