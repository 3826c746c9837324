#pragma once

// The small diagram of how the phone reaches a storage device: three
// pictures joined by two dotted links, some dimmed, moving dots on a link
// while a connection is being made, and a line of text. It works out its
// own type from the connection state whenever that changes (notices may come
// on any thread; the view changes only on the main thread) and tells its
// delegate about taps. Also the texts and pictures of each type, and the
// setting that lets the Wi-Fi list ask the device for its networks.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace pf {
class Color;
class GestureRecognizer;
class Image;
class Observable;
}  // namespace pf

class VLConnectivityViewDelegate {
public:
    virtual ~VLConnectivityViewDelegate() = default;
    virtual void didPerformConnectivityViewGesture(pf::GestureRecognizer& recognizer) { (void)recognizer; }
};

/// The connection facts the type is worked out from.
struct VLConnectivityInputs {
    long serviceOK = 0;
    bool wifiUP = false;
    bool accessPoint = false;
    /// The internet host is reached over cellular data.
    bool cellular = false;
    bool throughRouter = false;
    /// The drive was asked to join a network.
    bool joining = false;
    bool connectedToNAS = false;
    bool connectedToRouter = false;
    bool hasConnectedNetwork = false;
    /// Discovered devices plus listed hosted agents.
    long found = 0;
};

/// The type the inputs give (1 to 11; never 0 or 6).
long connectivityTypeForInputs(const VLConnectivityInputs& inputs);
/// The inputs as the connection managers hold them now.
VLConnectivityInputs currentConnectivityInputs();

/// The diagram's line of text for the type, with the current names; empty for 4, 6 and unknown types.
std::string messageForConnectivityType(long type);
/// Party 0 to 2 the pictures, 3 and 4 the links, tinted for the style; none
/// for types 0 and 6, unknown types and parties above 4.
std::shared_ptr<pf::Image> imageForConnectivityTypeAndParty(long type, long party, long style);
/// The bundle image name behind `imageForConnectivityTypeAndParty` ("" for none).
std::string imageNameForConnectivityTypeAndParty(long type, long party);
/// The four animation frames tinted with `fillingColor`.
std::vector<std::shared_ptr<pf::Image>> linkTransitionImages(long style);
/// White in the dark style, the brand blue in the light one.
std::shared_ptr<pf::Color> fillingColor(long style);

bool isNetworkListRetrievalEnabled();
void setNetworkListRetrievalEnabled(bool enabled);

class VLConnectivityView : public pf::View, public pf::KeyValueObserver {
public:
    static constexpr char kNibName[] = "VLConnectivityView";
    static constexpr double kRecheckDelay = 5;
    static constexpr double kDotsCycleDuration = 2;
    static constexpr double kDimmedAlpha = 0.5;

    /// `init`/`initWithFrame:`: made, then `setupDefaults`.
    static std::shared_ptr<VLConnectivityView> create(const pf::Rect& frame = {});
    /// The first view of this class the layout resource makes, or none.
    static std::shared_ptr<VLConnectivityView> loadFromNib();
    explicit VLConnectivityView(const pf::Rect& frame = {});
    ~VLConnectivityView() override;

    /// Once per view: style 0, type 0, the tap, the observers, the text.
    void setupDefaults();
    void awakeFromNib() override;
    /// A placeholder without subviews is replaced by the layout's view.
    std::shared_ptr<pf::View> awakeAfterUsingCoder() override;

    long connectivityType() const { return connectivityType_; }
    /// Stores the type without drawing.
    void setConnectivityType(long type) { connectivityType_ = type; }
    void setConnectivityViewType(long type);
    long themeStyle() const { return themeStyle_; }
    void setThemeStyle(long style) { themeStyle_ = style; }
    bool routerToDeviceConnectionInProgress() const { return routerToDeviceConnectionInProgress_; }
    void setRouterToDeviceConnectionInProgress(bool on) { routerToDeviceConnectionInProgress_ = on; }
    std::shared_ptr<VLConnectivityViewDelegate> connectivityViewDelegate() const { return delegate_.lock(); }
    void setConnectivityViewDelegate(const std::shared_ptr<VLConnectivityViewDelegate>& d) { delegate_ = d; }

    /// From any thread: off the main thread it goes there without waiting.
    void updateConnectivityState();
    void applyCurrentThemeStyle();
    void localizeTexts();
    void updateImages();
    /// 1 only the first picture opaque, 2 the last two half transparent, 3 all opaque.
    void applyAlphaForConnectivityViewItemDisplay(long pattern);
    void startAnimatingConnectivityDots(const std::shared_ptr<pf::ImageView>& dots);
    void stopAnimatingConnectivityDots(const std::shared_ptr<pf::ImageView>& dots);
    void didPerformGestureRecognizer(pf::GestureRecognizer& recognizer);

    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;
    void connectedToADifferentPelloran(const pf::Notification& notification);

    // Outlets.
    const std::shared_ptr<pf::ImageView>& firstPartyImageView() const { return firstParty_; }
    const std::shared_ptr<pf::ImageView>& secondPartyImageView() const { return secondParty_; }
    const std::shared_ptr<pf::ImageView>& thirdPartyImageView() const { return thirdParty_; }
    const std::shared_ptr<pf::ImageView>& firstLinkImageView() const { return firstLink_; }
    const std::shared_ptr<pf::ImageView>& secondLinkImageView() const { return secondLink_; }
    std::shared_ptr<pf::ImageView> connectionAnimationDotsLeft() const { return dotsLeft_.lock(); }
    std::shared_ptr<pf::ImageView> connectionAnimationDotsRight() const { return dotsRight_.lock(); }
    const std::shared_ptr<pf::Label>& connectivityViewLabel() const { return label_; }
    const std::shared_ptr<pf::View>& contentView() const { return contentView_; }
    const std::vector<std::shared_ptr<pf::ImageView>>& imageViewsArray() const { return imageViewsArray_; }
    const std::shared_ptr<pf::GestureRecognizer>& tapRecognizer() const { return tap_; }

    /// The layout resource's wiring.
    struct Outlets {
        std::shared_ptr<pf::ImageView> firstParty, secondParty, thirdParty, firstLink, secondLink, dotsLeft, dotsRight;
        std::shared_ptr<pf::Label> label;
        std::shared_ptr<pf::View> contentView;
    };
    void setOutlets(const Outlets& outlets);

private:
    void addInitialObservers();
    void removeInitialObservers();
    void setupGestureRecognizers();
    void scheduleRecheckAndStart(const std::shared_ptr<pf::ImageView>& dots);

    std::shared_ptr<pf::ImageView> firstParty_, secondParty_, thirdParty_, firstLink_, secondLink_;
    std::weak_ptr<pf::ImageView> dotsLeft_, dotsRight_;
    std::shared_ptr<pf::Label> label_;
    std::shared_ptr<pf::View> contentView_;
    std::vector<std::shared_ptr<pf::ImageView>> imageViewsArray_;
    std::shared_ptr<pf::GestureRecognizer> tap_;
    std::weak_ptr<VLConnectivityViewDelegate> delegate_;
    long connectivityType_ = 0;
    long themeStyle_ = 0;
    bool routerToDeviceConnectionInProgress_ = false;
    bool setUp_ = false;
    // What the observers were added to, for their removal.
    std::weak_ptr<pf::Observable> connection_, hosted_, bonjour_;
};
