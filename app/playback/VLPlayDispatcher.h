#pragma once

// The one entry through which a content screen plays what the user chose.
// It reads the data manager's selection list and hands it to the video,
// music or photo handler by content type, filtering type, folder and
// whether the screen shows the phone's own content. Each handler asks the
// dispatcher, which asks the screen.

#include <memory>

#include "app/playback/VLImagePlayHandler.h"
#include "app/playback/VLMusicPlayHandler.h"
#include "app/playback/VLPlayDisplatcherDelegate.h"
#include "app/playback/VLVideoPlayHandler.h"

class VLFolderItem;

class VLPlayDispatcher : public VLPlayDisplatcherDelegate, public std::enable_shared_from_this<VLPlayDispatcher> {
public:
    /// Made with its three handlers.
    static std::shared_ptr<VLPlayDispatcher> create();
    ~VLPlayDispatcher() override;

    void setupHandlers();
    bool playSelectedItemsForContentType(unsigned long contentType, unsigned long filterContentType,
                                         const std::shared_ptr<VLFolderItem>& folder, bool localData);

    const std::shared_ptr<VLImagePlayHandler>& imagePlayHandler() const { return image_; }
    void setImagePlayHandler(std::shared_ptr<VLImagePlayHandler> h) { image_ = std::move(h); }
    const std::shared_ptr<VLMusicPlayHandler>& musicPlayHandler() const { return music_; }
    void setMusicPlayHandler(std::shared_ptr<VLMusicPlayHandler> h) { music_ = std::move(h); }
    const std::shared_ptr<VLVideoPlayHandler>& videoPlayHandler() const { return video_; }
    void setVideoPlayHandler(std::shared_ptr<VLVideoPlayHandler> h) { video_ = std::move(h); }
    std::shared_ptr<VLPlayDisplatcherDelegate> playDispatcherDelegate() const { return delegate_.lock(); }
    void setPlayDispatcherDelegate(const std::shared_ptr<VLPlayDisplatcherDelegate>& d) { delegate_ = d; }

    // Each answer is the screen's.
    bool isLocalContent() override;
    bool searchContent() override;
    unsigned long contentType() override;
    unsigned long filteringContentType() override;
    std::shared_ptr<pf::ViewController> defaultPresentationController() override;
    std::optional<pf::Dictionary> infoForPhotoItem(const std::shared_ptr<VLBaseItem>& photo,
                                                   unsigned long index) override;
    std::vector<std::shared_ptr<VLBaseItem>> retrieveDisplayedPictureItems() override;
    void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) override;
    void refreshDataSourceWithNextPage(bool next, std::function<void()> completion) override;
    std::vector<std::shared_ptr<VLBaseItem>> data() override;
    bool shouldShowNowPlaying() override;
    bool respondsToPresentTalmetVideoDownloadController() const override;
    void presentTalmetVideoDownloadController(const std::shared_ptr<VLVideoItem>& video) override;
    void downloadVideoItem(const std::shared_ptr<VLVideoItem>& video) override;
    void returnToDefaultDisplay() override;

private:
    VLPlayDispatcher() = default;
    bool playDeviceSongs(const std::vector<std::shared_ptr<VLBaseItem>>& copy);

    std::shared_ptr<VLImagePlayHandler> image_;
    std::shared_ptr<VLMusicPlayHandler> music_;
    std::shared_ptr<VLVideoPlayHandler> video_;
    std::weak_ptr<VLPlayDisplatcherDelegate> delegate_;
};
