#pragma once

// The base of every extension screen: the extensions' navigation bar look,
// back buttons without a title, and the end of an extension's request.

#include <memory>
#include <vector>

#include "platform/foundation/Observable.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

/// The host's request an extension serves: what it was given, and how it ends.
class VLEExtensionContext {
public:
    virtual ~VLEExtensionContext() = default;
    virtual std::vector<pf::ObjectPtr> inputItems() const = 0;
    virtual void completeRequestReturningItems(const std::vector<pf::ObjectPtr>& items) = 0;
};

inline constexpr char kVLEBaseViewControllerIsContentLoadedKey[] = "isContentLoaded";

class VLEBaseViewController : public pf::ViewController {
public:
    using pf::ViewController::ViewController;

    void viewDidLoad() override;
    void prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue, const pf::ObjectPtr& sender) override;

    /// A 1 × 1 point image of the colour, resizable with zero cap insets.
    static std::shared_ptr<pf::Image> navigationBarBackgroundImageFromColor(const pf::ColorPtr& color);
    /// Whether the navigation bar shows a back button for this screen (also
    /// while it is being pushed, before the bar has its item).
    bool showsNavigationBackItem() const;
    /// Empties the thumbnail caches, then completes the request with its own input items.
    virtual void dismissExtensionModal();

    /// The request this screen's extension serves; none outside an extension's host.
    std::shared_ptr<VLEExtensionContext> extensionContext() const;
    void setExtensionContext(std::shared_ptr<VLEExtensionContext> context) { extensionContext_ = std::move(context); }

    /// Observable under "isContentLoaded".
    bool isContentLoaded() const { return isContentLoaded_; }
    void setIsContentLoaded(bool loaded) {
        setValue(kVLEBaseViewControllerIsContentLoadedKey, isContentLoaded_, loaded);
    }
    pf::Value valueForKey(const std::string& key) const override;

    std::string className() const override { return "VLEBaseViewController"; }

private:
    std::shared_ptr<VLEExtensionContext> extensionContext_;
    bool isContentLoaded_ = false;
};
