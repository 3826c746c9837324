#pragma once

// What the play handlers ask of the screen that plays: the three handler
// protocols, and the dispatcher's protocol that joins them. A content screen
// implements VLPlayDisplatcherDelegate; the dispatcher answers its handlers
// by asking the screen.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Value.h"

class VLBaseItem;
class VLVideoItem;
namespace pf {
class ViewController;
class URL;
}  // namespace pf

class VLImagePlayHandlerDelegate {
public:
    virtual ~VLImagePlayHandlerDelegate() = default;
    virtual bool isLocalContent() = 0;
    virtual bool searchContent() = 0;
    virtual unsigned long contentType() = 0;
    virtual unsigned long filteringContentType() = 0;
    virtual std::shared_ptr<pf::ViewController> defaultPresentationController() = 0;
    /// "frameValue", "imageView" and "cellView" of the photo's thumbnail, or none.
    virtual std::optional<pf::Dictionary> infoForPhotoItem(const std::shared_ptr<VLBaseItem>& photo,
                                                           unsigned long index) = 0;
    virtual std::vector<std::shared_ptr<VLBaseItem>> retrieveDisplayedPictureItems() = 0;
    virtual void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) = 0;
    virtual void refreshDataSourceWithNextPage(bool next, std::function<void()> completion) = 0;
};

class VLMusicPlayHandlerDelegate {
public:
    virtual ~VLMusicPlayHandlerDelegate() = default;
    virtual std::vector<std::shared_ptr<VLBaseItem>> data() = 0;
    virtual bool shouldShowNowPlaying() = 0;
    virtual std::shared_ptr<pf::ViewController> defaultPresentationController() = 0;
};

class VLVideoPlayHandlerDelegate {
public:
    virtual ~VLVideoPlayHandlerDelegate() = default;
    virtual bool isLocalContent() = 0;
    /// Not every screen shows the download-first screen.
    virtual bool respondsToPresentTalmetVideoDownloadController() const { return true; }
    virtual void presentTalmetVideoDownloadController(const std::shared_ptr<VLVideoItem>& video) = 0;
    virtual void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) = 0;
    virtual void downloadVideoItem(const std::shared_ptr<VLVideoItem>& video) = 0;
    virtual void returnToDefaultDisplay() = 0;
    virtual std::shared_ptr<pf::ViewController> defaultPresentationController() = 0;
};

/// One operation of the three protocols is asked under one name by all:
/// a screen answers each once.
class VLPlayDisplatcherDelegate : public VLImagePlayHandlerDelegate,
                                  public VLMusicPlayHandlerDelegate,
                                  public VLVideoPlayHandlerDelegate {
public:
    bool isLocalContent() override = 0;
    std::shared_ptr<pf::ViewController> defaultPresentationController() override = 0;
    void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) override = 0;
};
