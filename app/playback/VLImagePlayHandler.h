#pragma once

// Photos of a selection or a tap: the paging photo viewer on the phone, the
// cast receiver, or the document viewer for a downloaded file that is no photo.

#include <memory>
#include <optional>
#include <vector>

#include "app/foundation/VLServiceProvider.h"
#include "app/playback/VLPlayDisplatcherDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/ui/AlertView.h"

class VLPhotoItem;
class VLImageViewerScreen;
namespace pf {
class ViewController;
}

/// What the photo viewer tells the one that opened it.
class VLImageViewerViewControllerDelegate {
public:
    virtual ~VLImageViewerViewControllerDelegate() = default;
    virtual void viewerViewControllerDone(VLImageViewerScreen& viewer, bool animated) = 0;
    /// The thumbnail facts of the photo now shown, or none.
    virtual std::optional<pf::Dictionary> infoDidChangeInViewController(VLImageViewerScreen& viewer,
                                                                        const std::shared_ptr<VLPhotoItem>& photo) = 0;
    /// The viewer paged past its photos: the next batch, or the previous one.
    virtual void refreshDataSourceWithNextBatch(bool next) = 0;
};

/// The paging photo viewer, as the handler drives it.
class VLImageViewerScreen {
public:
    using Items = std::vector<std::shared_ptr<VLBaseItem>>;
    virtual ~VLImageViewerScreen() = default;
    /// The viewer's own controller, presented and dismissed.
    virtual std::shared_ptr<pf::ViewController> viewController() = 0;
    /// Held weakly.
    virtual void setImageViewerDelegate(const std::shared_ptr<VLImageViewerViewControllerDelegate>& delegate) = 0;
    virtual Items dataSource() const = 0;
    virtual void setDataSource(const Items& items) = 0;
    virtual void setCurrentItem(const std::shared_ptr<VLBaseItem>& item) = 0;
    virtual void setStartSlideshowForPlayButton(bool start) = 0;
    virtual void setIsCustomSlideshow(bool custom) = 0;
    /// 0 slideshow, 1 browsing from a given photo.
    virtual void setStyle(long style) = 0;
};

/// Makes the photo viewer (the browse screens' own).
class VLImageViewerServices {
public:
    virtual ~VLImageViewerServices() = default;
    virtual std::shared_ptr<VLImageViewerScreen> imageViewerWithStyle(long style,
                                                                      const std::shared_ptr<VLBaseItem>& firstItem,
                                                                      const VLImageViewerScreen::Items& dataSource) = 0;
};
using VLImageViewerServicesProvider = VLServiceProvider<VLImageViewerServices>;

class VLImagePlayHandler : public pf::AlertViewDelegate,
                           public VLImageViewerViewControllerDelegate,
                           public std::enable_shared_from_this<VLImagePlayHandler> {
public:
    using Items = VLImageViewerScreen::Items;
    static constexpr long kVLImageViewerStyleSlideshow = 0;
    static constexpr long kVLImageViewerStyleBrowse = 1;

    static std::shared_ptr<VLImagePlayHandler> create() { return std::make_shared<VLImagePlayHandler>(); }

    std::shared_ptr<VLImagePlayHandlerDelegate> imagePlayHandlerDelegate() const { return delegate_.lock(); }
    void setImagePlayHandlerDelegate(const std::shared_ptr<VLImagePlayHandlerDelegate>& d) { delegate_ = d; }

    /// A slideshow over the selection list, which it flushes.
    bool playPicturesFromLocalPlaylist();
    /// A tapped photo: YES when the viewer was presented.
    bool presentPictureItem(const std::shared_ptr<VLBaseItem>& item, bool autoplay);
    /// Creates the viewer once, then gives it the list, the first photo and the style.
    void setupImageViewerWithStyle(long style, const Items& items, const std::shared_ptr<VLBaseItem>& firstItem,
                                   bool customSlideshow);
    static bool isPhotoCompatibleWithCast(const std::shared_ptr<VLBaseItem>& item);
    void displayPhotoNotSupportedToastNotification();
    std::optional<pf::Dictionary> infoForPhotoItem(const std::shared_ptr<VLBaseItem>& photo, unsigned long index);

    // The viewer's delegate.
    void viewerViewControllerDone(VLImageViewerScreen& viewer, bool animated) override;
    std::optional<pf::Dictionary> infoDidChangeInViewController(VLImageViewerScreen& viewer,
                                                                const std::shared_ptr<VLPhotoItem>& photo) override;
    void refreshDataSourceWithNextBatch(bool next) override;

    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;

    std::shared_ptr<VLImageViewerScreen> imageViewerVC;

private:
    bool viewerIsPresented() const;
    std::weak_ptr<VLImagePlayHandlerDelegate> delegate_;
};
