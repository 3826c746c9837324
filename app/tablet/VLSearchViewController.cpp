/*
 * Offers the search field and hands the typed keyword to the tablet's main controller or the
 * phone's browse controller, whichever suits the device. That same controller supplies the search
 * type, which selects the placeholder and decides whether a notice takes the field's place. The
 * notice depends on scanning and on the partition screen, so it is worked out again on each
 * appearance and whenever the scanning state changes. Views are built in viewDidLoad(), and the
 * methods that may run earlier check for them.
 */
#include "app/tablet/VLSearchViewController.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/tablet/VLCategoryViewController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

namespace {

constexpr char kSearchScanningKey[] = "isScanning";
constexpr double kSearchMinimumFontSize = 7;

bool searchOnTablet() {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

}  // namespace

VLSearchViewController::VLSearchViewController() = default;

VLSearchViewController::~VLSearchViewController() {
    // The scanning observer exists only once viewDidLoad() has run; a screen destroyed before that
    // has nothing to take back.
    if (observing_) kvoProxyRemoveObserver(VLPelloranConnectionManager::sharedInstance(), this, kSearchScanningKey);
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

// Returns the English key, not the shown text: updateStrings() passes it through localization.
// Types without a case of their own, including the 0 for a missing controller, fall back to songs.
std::string VLSearchViewController::placeholderForContentType(unsigned long type) {
    switch (type) {
        case 1:
            return "Search videos...";
        case 3:
            return "Search photos...";
        case 4:
            return "Search documents...";
        case 7:
            return "Search remote contents...";
        case 14:
            return "Search music playlists...";
        case 16:
            return "Search artists...";
        case 18:
            return "Search music albums...";
        case 20:
            return "Search genres...";
        case 30:
            return "Search photo slideshows...";
        case 31:
            return "Search photo albums...";
        case 32:
            return "Search day taken...";
        case 33:
            return "Search video genres...";
        case 34:
            return "Search video years...";
        case 35:
            return "Search video albums...";
        case 37:
            return "Search document albums...";
        default:
            return "Search songs...";
    }
}

// Asked afresh on every use and not cached, since the type belongs to the browsing controller and
// can change while this screen exists. With no such controller the answer is 0.
unsigned long VLSearchViewController::searchContentType() const {
    if (searchOnTablet()) {
        if (auto main = VLMainViewController::current()) return main->searchContentType();
        return 0;
    }
    auto browse = VLBrowseTableViewControlleriPhone::current();
    return browse ? browse->searchContentType() : 0;
}

// Tells whether the user still has to pick a partition, judged by the screen on top of the
// browsing stack: a screen with a current folder is already inside one.
bool VLSearchViewController::inPartitionScreen() const {
    // With one partition or none there is nothing to choose, so the stack need not be looked at.
    if (VLDataManager::sharedInstance()->partitions().size() <= 1) return false;
    std::shared_ptr<pf::NavigationController> nav;
    if (searchOnTablet()) {
        if (auto main = VLMainViewController::current()) nav = main->navigationControllerForScreens();
    } else if (auto browse = VLBrowseTableViewControlleriPhone::current()) {
        nav = browse->navigationControllerForScreens();
    }
    auto top = nav ? nav->topViewController() : nullptr;
    std::shared_ptr<VLFileOperationProxy> proxy;
    // Tablet and phone screens share no type used here that offers the proxy, so both kinds are
    // tried. Any other top screen, or no navigation controller at all, leaves the proxy null.
    if (auto category = std::dynamic_pointer_cast<VLCategoryViewController>(top)) {
        proxy = category->fileOperationProxy();
    } else if (auto item = std::dynamic_pointer_cast<VLItemBaseViewControlleriPhone>(top)) {
        proxy = item->fileOperationProxy();
    }
    // A missing proxy counts the same as a missing folder: with several partitions, both mean that
    // none has been entered.
    return !proxy || !proxy->currentFolder();
}

void VLSearchViewController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    auto root = view();
    // The frames below are computed from the size at load time, and the autoresizing masks adapt
    // them later. At a width of 320 the field is 300 wide and the button starts at x = 60.
    const double w = root->frame().size.width;
    const double h = root->frame().size.height;
    root->setBackgroundColor(pf::Color::clearColor());
    setTitle(VLLocalizedString("Search"));

    searchTextField_ = std::make_shared<pf::TextField>(pf::Rect{10, 10, w - 20, 25});
    searchTextField_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    searchTextField_->setDelegate(std::dynamic_pointer_cast<pf::TextFieldDelegate>(shared_from_this()));
    searchTextField_->setReturnKeyType(pf::ReturnKeyType::Search);
    searchTextField_->setBorderStyle(pf::TextBorderStyle::RoundedRect);
    searchTextField_->setClearButtonMode(pf::TextFieldViewMode::WhileEditing);
    searchTextField_->setClearsOnBeginEditing(true);
    searchTextField_->setBackgroundColor(pf::Color::whiteColor());
    searchTextField_->setTextAlignment(pf::TextAlignment::Center);
    searchTextField_->setPlaceholder(VLLocalizedString("Search by Title"));
    root->addSubview(searchTextField_);

    searchButton_ = pf::Button::buttonWithType(pf::ButtonType::System);
    searchButton_->setFrame({(w - 200) / 2, 40, 200, 30});
    searchButton_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    searchButton_->setTitle(VLLocalizedString("Search Library"));
    searchButton_->setTitleColor(UIControlsDefaultTextColor(), pf::kControlStateNormal);
    searchButton_->setTitleColor(UIControlsHighlightTextColor(), pf::kControlStateHighlighted);
    // The screen owns the button and the button owns its action, so a strong pointer in the action
    // would form a cycle and neither would be released.
    std::weak_ptr<VLSearchViewController> weak = std::dynamic_pointer_cast<VLSearchViewController>(shared_from_this());
    searchButton_->addTarget(
        [weak] {
            if (auto screen = weak.lock()) screen->onSearch(nullptr);
        },
        pf::kControlEventTouchUpInside);
    searchButton_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    root->addSubview(searchButton_);

    // The label covers the whole view, so it must not be visible together with the field.
    searchUnavailableLabel_ = pf::Label::create(pf::Rect{0, 0, w, h});
    searchUnavailableLabel_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    searchUnavailableLabel_->setText(VLLocalizedString("Indexing... search is not available"));
    searchUnavailableLabel_->setBackgroundColor(pf::Color::clearColor());
    searchUnavailableLabel_->setTextColor(UIControlsDefaultTextColor());
    searchUnavailableLabel_->setNumberOfLines(0);
    searchUnavailableLabel_->setTextAlignment(pf::TextAlignment::Center);
    searchUnavailableLabel_->setAdjustsFontSizeToFitWidth(true);
    // The label takes a scale and not a size, so the minimum of 7 points is divided by the font's
    // own size: a 14 point font may shrink to 0.5. The check avoids a missing font and a division
    // by zero.
    if (auto font = searchUnavailableLabel_->font(); font && font->pointSize() > 0)
        searchUnavailableLabel_->setMinimumScaleFactor(kSearchMinimumFontSize / font->pointSize());
    searchUnavailableLabel_->setLineBreakMode(pf::LineBreakMode::TruncatingTail);
    // Starts hidden; viewWillAppear() makes the first real decision.
    searchUnavailableLabel_->setHidden(true);
    root->addSubview(searchUnavailableLabel_);

    kvoProxyAddObserver(VLPelloranConnectionManager::sharedInstance(),
                        std::dynamic_pointer_cast<pf::KeyValueObserver>(shared_from_this()), kSearchScanningKey, 0,
                        nullptr);
    // Set only after the observer is registered, as the destructor relies on it to know whether
    // there is one to remove.
    observing_ = true;
    pf::NotificationCenter::defaultCenter()->addObserver(
        std::dynamic_pointer_cast<VLSearchViewController>(shared_from_this()),
        [this](const pf::Notification&) { languageChanged(); }, kVLLanguageChangedNotification);
}

// Only the folder search can be unavailable. For it, either a running scan or an unchosen
// partition is enough; other search types get false without a look at the scan or the stack.
bool VLSearchViewController::labelShown() const {
    return searchContentType() == kFolderSearchType &&
           (VLPelloranConnectionManager::sharedInstance()->isScanning() || inPartitionScreen());
}

void VLSearchViewController::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    const unsigned long type = searchContentType();
    const bool scanning = VLPelloranConnectionManager::sharedInstance()->isScanning();
    // The keyboard comes up for any search except a folder search during a scan, where the notice
    // stands in place of the field.
    if (!(type == kFolderSearchType && scanning)) searchTextField_->becomeFirstResponder();
    updateStrings();
    const bool shown = labelShown();
    // Label and field take opposite values from one result, so exactly one of them is visible.
    searchUnavailableLabel_->setHidden(!shown);
    searchTextField_->setHidden(shown);
    searchButton_->setHidden(true);
}

void VLSearchViewController::observeValueForKeyPath(const std::string& keyPath, pf::Observable*, const pf::Dictionary&,
                                                    void*) {
    // Other key paths are ignored, and so is a change that arrives before the label exists.
    if (keyPath != kSearchScanningKey || !searchUnavailableLabel_) return;
    const bool shown = labelShown();
    searchUnavailableLabel_->setHidden(!shown);
    searchTextField_->setHidden(shown);
    searchButton_->setHidden(shown);
}

void VLSearchViewController::languageChanged() {
    updateStrings();
}

void VLSearchViewController::updateStrings() {
    // The field is the first view built in viewDidLoad(); without it there are no strings to set
    // yet.
    if (!searchTextField_) return;
    setTitle(VLLocalizedString("Search"));
    searchButton_->setTitle(VLLocalizedString("Search Library"));
    searchUnavailableLabel_->setText(VLLocalizedString("Indexing... search is not available"));
    const unsigned long type = searchContentType();
    // The placeholder follows the current search type, which is why the strings are renewed on
    // each appearance and not just on a language change.
    searchTextField_->setPlaceholder(VLLocalizedString(placeholderForContentType(type)));
    // Comes after the indexing text and replaces it, so on the partition screen the request to
    // choose one wins even while a scan is running.
    if (type == kFolderSearchType && inPartitionScreen())
        searchUnavailableLabel_->setText(
            VLLocalizedString("Please choose a partition in order to search remote content"));
}

// The keyboard's Search key takes the same path as the button, including the check for an empty
// keyword.
bool VLSearchViewController::textFieldShouldReturn(const std::shared_ptr<pf::TextField>&) {
    onSearch(nullptr);
    return true;
}

void VLSearchViewController::onSearch(const pf::ObjectPtr&) {
    // The keyboard is dismissed before the text is checked, so it is gone when the alert or the
    // results come up.
    searchTextField_->resignFirstResponder();
    const std::string text = searchTextField_->text();
    // An empty keyword ends here with an alert, so the controllers are not asked to search for
    // nothing.
    if (isNilOrEmpty(text)) {
        showAlertWithTitle(VLLocalizedString("Empty Search Keyword"),
                           VLLocalizedString("In order to perform a search please enter a search keyword."));
        return;
    }
    // The keyword goes as typed: not trimmed, no length limit.
    if (searchOnTablet()) {
        // Without a current controller the keyword is dropped silently; the same holds for the
        // phone below.
        if (auto main = VLMainViewController::current()) main->performSearchForKey(text);
        return;
    }
    if (auto browse = VLBrowseTableViewControlleriPhone::current()) browse->performSearchForKey(text);
}
