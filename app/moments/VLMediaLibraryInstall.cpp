/*
 * Connects the photo-library screens to the rest of the application through two registered
 * services: one finds the root screens and their action bars, the other makes a playback object
 * for a screen. The adapters look up the current root screen at each call and keep no pointer to
 * it, so they follow screens that come and go. Playback runs from the screen to its dispatcher's
 * handlers, and the dispatcher's questions come back through a delegate that holds the screen
 * weakly.
 */
#include "app/moments/VLMediaLibraryInstall.h"

#include "app/actionbar/VLActionBarProxy.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/moments/VLMediaLibraryAlbumDetails.h"
#include "app/moments/VLMediaLibraryBase.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/playback/VLPlayDispatcher.h"
#include "app/playback/VLStreamingServices.h"
#include "app/tablet/VLMainViewController.h"
#include "platform/ui/Device.h"

namespace {

/// A root screen's action-bar proxy as the photo-library screens use it.
class MediaLibraryProxyBar final : public VLMediaLibraryActionBar {
public:
    explicit MediaLibraryProxyBar(std::shared_ptr<VLActionBarProxy> proxy) : proxy_(std::move(proxy)) {}
    // The cast gives null when the display handler does not also implement
    // VLActionBarProxyDelegate, and that null is then passed on to the proxy.
    void setProxyDelegate(const std::shared_ptr<VLDataDisplayHandler>& delegate) override {
        // The screens answer the bar's own questions too.
        proxy_->setProxyDelegate(std::dynamic_pointer_cast<VLActionBarProxyDelegate>(delegate));
    }
    void updateActionBarState() override { proxy_->updateActionBarState(); }
    void refreshActionItems() override { proxy_->refreshActionItems(); }
    void layoutForState(long state) override { proxy_->layoutForState(state); }
    long actionBarState() const override { return proxy_->actionBarState(); }
    void setSmallDisplay(bool small) override { proxy_->setSmallDisplay(small); }
    void showSelectedItemsNumberInHintBar(long count, bool animated) override {
        // Without a hint bar writer the count is dropped and not kept for later.
        if (const auto& hint = proxy_->hintBarWriter()) hint->showSelectedItemsNumberInHintBar(count, animated);
    }
    std::shared_ptr<VLActionBarProxyInterface> proxyInterface() const override { return proxy_; }

private:
    std::shared_ptr<VLActionBarProxy> proxy_;
};

/// The tablet's main screen and the phone's browse screen, whichever the application has.
class MediaLibraryRoots final : public VLMediaLibraryRootScreens {
public:
    // Each call makes a new wrapper around the same proxy, so two results differ as pointers even
    // for one bar; compare proxyInterface() instead. The state lives in the proxy, so dropping a
    // wrapper loses nothing. Null means there is no main screen or it has no proxy.
    std::shared_ptr<VLMediaLibraryActionBar> mainScreenActionBar() override {
        auto main = VLMainViewController::current();
        return main && main->actionBarProxy() ? std::make_shared<MediaLibraryProxyBar>(main->actionBarProxy())
                                              : nullptr;
    }
    std::shared_ptr<VLMediaLibraryActionBar> browseScreenActionBar() override {
        auto browse = VLBrowseTableViewControlleriPhone::current();
        return browse && browse->browseActionBarProxy()
                   ? std::make_shared<MediaLibraryProxyBar>(browse->browseActionBarProxy())
                   : nullptr;
    }
    void setBrowseActiveControllerType(long type) override {
        if (auto browse = VLBrowseTableViewControlleriPhone::current()) browse->setActiveControllerType(type);
    }
    // The main screen wins whenever it exists, whatever the device; the browse screen is the
    // fallback and may itself be null.
    std::shared_ptr<VLPresentationProxy> presentationProxy() override {
        if (auto main = VLMainViewController::current()) return main;
        return VLBrowseTableViewControlleriPhone::current();
    }
    // The flag must match the bar the caller borrowed: true looks only at the main screen, false
    // only at the browse screen, and neither falls back to the other.
    std::shared_ptr<pf::View> displayWindow(bool mainScreensBar) override {
        if (mainScreensBar) {
            auto main = VLMainViewController::current();
            return main ? main->view() : nullptr;
        }
        auto browse = VLBrowseTableViewControlleriPhone::current();
        return browse ? browse->view() : nullptr;
    }
    // Chosen by device type, unlike presentationProxy(), which goes by the screen that exists. On
    // a tablet without a main screen this gives null even if a browse screen is there.
    std::shared_ptr<pf::ViewController> defaultPresentationController() override {
        if (pf::Device::currentDevice()->isPad()) return VLMainViewController::current();
        return VLBrowseTableViewControlleriPhone::current();
    }
    // Only the main screen is asked; with just a browse screen the call does nothing.
    void showNowPlaying(const pf::ObjectPtr& sender) override {
        if (auto main = VLMainViewController::current()) main->showNowPlaying(sender);
    }
};

/// The screen's answers to its play dispatcher and the dispatcher's handlers.
class MediaLibraryPlayAnswers final : public VLPlayDisplatcherDelegate {
public:
    explicit MediaLibraryPlayAnswers(std::weak_ptr<VLMediaLibraryBase> screen) : screen_(std::move(screen)) {}
    bool isLocalContent() override { return true; }
    bool searchContent() override { return false; }
    unsigned long contentType() override {
        auto s = screen_.lock();
        // Once the screen is gone, the albums type stands in, so the dispatcher still gets a valid
        // value.
        return s ? s->contentType() : kVLMediaLibraryAlbumsContentType;
    }
    unsigned long filteringContentType() override {
        auto s = screen_.lock();
        return s ? s->filteringContentType() : kVLMediaLibraryAlbumsContentType;
    }
    std::shared_ptr<pf::ViewController> defaultPresentationController() override {
        auto s = screen_.lock();
        // Null in three cases: the screen is gone, it names no controller, or what it names is not
        // a view controller.
        return s ? std::dynamic_pointer_cast<pf::ViewController>(s->defaultPresentationController().value_or(nullptr))
                 : nullptr;
    }
    std::optional<pf::Dictionary> infoForPhotoItem(const std::shared_ptr<VLBaseItem>&, unsigned long) override {
        return std::nullopt;
    }
    // Pictures reach the dispatcher through this method; data() below stays empty for this source.
    std::vector<std::shared_ptr<VLBaseItem>> retrieveDisplayedPictureItems() override {
        auto s = screen_.lock();
        return s ? s->retrieveDisplayedPictureItems() : std::vector<std::shared_ptr<VLBaseItem>>{};
    }
    void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) override {
        if (auto s = screen_.lock()) s->showDocumentViewerWithURL(url);
    }
    // The library is shown whole: there is no next page.
    void refreshDataSourceWithNextPage(bool, std::function<void()>) override {}
    std::vector<std::shared_ptr<VLBaseItem>> data() override { return {}; }
    bool shouldShowNowPlaying() override { return true; }
    // A phone's own video has no download screen and nothing to download.
    void presentTalmetVideoDownloadController(const std::shared_ptr<VLVideoItem>&) override {}
    void downloadVideoItem(const std::shared_ptr<VLVideoItem>&) override {}
    void returnToDefaultDisplay() override {}

private:
    // Weak, so a dispatcher or handler that outlives the screen does not keep it alive; each
    // answer locks it anew and falls back when that fails.
    std::weak_ptr<VLMediaLibraryBase> screen_;
};

/// One screen's play dispatcher, its handlers, and casting's state.
class MediaLibraryDispatcherPlayback final : public VLMediaLibraryPlayback {
public:
    explicit MediaLibraryDispatcherPlayback(const std::shared_ptr<VLMediaLibraryBase>& screen)
        : answers_(std::make_shared<MediaLibraryPlayAnswers>(screen)), dispatcher_(VLPlayDispatcher::create()) {
        dispatcher_->setPlayDispatcherDelegate(answers_);
    }
    bool isConnected() const override {
        // Asked afresh at each call, so a connection made after the screen opened counts. No
        // casting provider reads as not connected.
        auto cast = VLStreamingServicesProvider::required();
        return cast && cast->isConnected();
    }
    void presentPictureItem(const std::shared_ptr<VLPhotoItem>& item, bool autoplay) override {
        if (const auto& handler = dispatcher_->imagePlayHandler()) handler->presentPictureItem(item, autoplay);
    }
    void presentVideoItem(const std::shared_ptr<VLVideoItem>& item, bool playLocally) override {
        if (const auto& handler = dispatcher_->videoPlayHandler()) handler->presentVideoItem(item, playLocally);
    }
    // Chosen by the item's runtime class, not by a type field. A null item or one of another class
    // gets null, so callers must check the result.
    std::shared_ptr<pf::AlertViewDelegate> playHandlerForItem(const std::shared_ptr<VLBaseItem>& item) override {
        if (std::dynamic_pointer_cast<VLPhotoItem>(item)) return dispatcher_->imagePlayHandler();
        if (std::dynamic_pointer_cast<VLVideoItem>(item)) return dispatcher_->videoPlayHandler();
        return nullptr;
    }
    const std::shared_ptr<VLPlayDispatcher>& dispatcher() const { return dispatcher_; }

private:
    // Owned here so that the delegate lives as long as this object, however the dispatcher refers
    // to it. Being declared first, it is built before the dispatcher and destroyed after it.
    std::shared_ptr<MediaLibraryPlayAnswers> answers_;
    std::shared_ptr<VLPlayDispatcher> dispatcher_;
};

class MediaLibraryDispatchers final : public VLMediaLibraryPlaybackMaker {
public:
    // A new dispatcher for each call, so two screens never share a delegate.
    std::shared_ptr<VLMediaLibraryPlayback> makePlayback(const std::shared_ptr<VLMediaLibraryBase>& screen) override {
        return std::make_shared<MediaLibraryDispatcherPlayback>(screen);
    }
};

}  // namespace

// Calling this again replaces both services with new objects; playback objects already handed out
// keep working, since they do not refer to their maker.
void VLInstallMediaLibraryServices() {
    VLMediaLibrarySetRootScreens(std::make_shared<MediaLibraryRoots>());
    VLMediaLibrarySetPlaybackMaker(std::make_shared<MediaLibraryDispatchers>());
}

// Each service is removed only if it is still the kind installed above, so a replacement set by a
// test stays. A second call finds null, the casts fail and nothing happens.
void VLUninstallMediaLibraryServices() {
    if (std::dynamic_pointer_cast<MediaLibraryRoots>(VLMediaLibraryRootScreensNow()))
        VLMediaLibrarySetRootScreens(nullptr);
    if (std::dynamic_pointer_cast<MediaLibraryDispatchers>(VLMediaLibraryPlaybackMakerNow()))
        VLMediaLibrarySetPlaybackMaker(nullptr);
}
