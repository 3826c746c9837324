#pragma once

// Photos of a selection or a tap: the photo viewer on the phone, or the cast
// receiver.

#include <memory>
#include <vector>

#include "app/foundation/VLServiceProvider.h"
#include "app/playback/VLPlayDisplatcherDelegate.h"
#include "platform/ui/AlertView.h"

namespace pf {
class ViewController;
}

/// The photo viewer of the browse screens, made for the handler.
class VLImageViewerServices {
public:
    virtual ~VLImageViewerServices() = default;
    /// Style 0 slideshow, 1 browse; `firstItem` may be null.
    virtual std::shared_ptr<pf::ViewController> setupImageViewerWithStyle(
        long style, const std::vector<std::shared_ptr<VLBaseItem>>& items, const std::shared_ptr<VLBaseItem>& firstItem,
        bool customSlideshow) = 0;
};
using VLImageViewerServicesProvider = VLServiceProvider<VLImageViewerServices>;

class VLImagePlayHandler : public pf::AlertViewDelegate, public std::enable_shared_from_this<VLImagePlayHandler> {
public:
    using Items = std::vector<std::shared_ptr<VLBaseItem>>;
    static std::shared_ptr<VLImagePlayHandler> create() { return std::make_shared<VLImagePlayHandler>(); }

    std::shared_ptr<VLImagePlayHandlerDelegate> imagePlayHandlerDelegate() const { return delegate_.lock(); }
    void setImagePlayHandlerDelegate(const std::shared_ptr<VLImagePlayHandlerDelegate>& d) { delegate_ = d; }

    /// A slideshow over the selection list, which it flushes.
    bool playPicturesFromLocalPlaylist();
    /// The viewer reports it is done: the next selection may open one again.
    void viewerViewControllerDone() { viewer_.reset(); }
    const std::shared_ptr<pf::ViewController>& viewer() const { return viewer_; }

    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;

private:
    std::weak_ptr<VLImagePlayHandlerDelegate> delegate_;
    std::shared_ptr<pf::ViewController> viewer_;
};
