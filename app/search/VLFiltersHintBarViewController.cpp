/*
 * Shows a one-line summary of the stored selection and passes taps on to the delegate. loadView
 * builds the controls and the trailing constraint, which the layout and the close button's move
 * both depend on. Each appearance reads the selection again through a new proxy, and that reading
 * also refreshes the count and its text. The bar changes no filters itself: its two actions send
 * an analytics event and then call the delegate.
 */
#include "app/search/VLFiltersHintBarViewController.h"

#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/search/VLFiltersAnalytics.h"
#include "app/search/VLFiltersProxy.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

namespace {

constexpr double kHintBarCloseSize = 40;
constexpr double kHintBarHeadingWidth = 70;
/// How long the close button takes to its new place.
constexpr double kHintBarCloseMoveDuration = 1;
/// Where the close button sits until a holder moves it.
constexpr double kHintBarCloseInitialTrailing = 0;

}  // namespace

void VLFiltersHintBarViewController::loadView() {
    auto root = pf::View::create(pf::Rect(0, 0, 320, kHintBarCloseSize));
    setView(root);
    filtersHeadingLabel = pf::Label::create();
    filterContentLabel = pf::Label::create();
    openButton = pf::Button::buttonWithType(pf::ButtonType::Custom);
    closeButton = pf::Button::buttonWithType(pf::ButtonType::Custom);
    closeButton->setTitle("x");
    closeButtonTrailingConstraint = pf::LayoutConstraint::create(kHintBarCloseInitialTrailing, root);
    // The controller owns the buttons, so their actions hold it weakly; a strong capture would
    // make a cycle that keeps the bar alive.
    std::weak_ptr<VLFiltersHintBarViewController> weak = self<VLFiltersHintBarViewController>();
    openButton->addTarget(
        [weak] {
            if (auto s = weak.lock()) s->openAction();
        },
        pf::kControlEventTouchUpInside);
    closeButton->addTarget(
        [weak] {
            if (auto s = weak.lock()) s->closeAction();
        },
        pf::kControlEventTouchUpInside);
    // The tap area under the texts; the close button above it.
    root->addSubview(openButton);
    root->addSubview(filtersHeadingLabel);
    root->addSubview(filterContentLabel);
    root->addSubview(closeButton);
    // The labels lie over the open button, so they must let touches through; otherwise a tap on
    // the text would not open the filters.
    filtersHeadingLabel->setUserInteractionEnabled(false);
    filterContentLabel->setUserInteractionEnabled(false);
}

void VLFiltersHintBarViewController::viewDidLoad() {
    pf::ViewController::viewDidLoad();
    filtersHeadingLabel->setText(VLLocalizedString("Filters"));
    std::weak_ptr<VLFiltersHintBarViewController> weak = self<VLFiltersHintBarViewController>();
    languageObserver_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLLanguageChangedNotification, nullptr, [weak](const pf::Notification&) {
            if (auto s = weak.lock()) s->languageChanged();
        });
}

void VLFiltersHintBarViewController::viewWillAppear(bool animated) {
    pf::ViewController::viewWillAppear(animated);
    // The selection may have been changed and stored while the bar was off screen, so it is read
    // again before each appearance.
    updateFilterTitle();
}

void VLFiltersHintBarViewController::viewDidLayoutSubviews() {
    const pf::Rect bounds = view()->bounds();
    const double width = bounds.size.width, height = bounds.size.height;
    // The frames are worked out by hand, with the constraint serving only as the store of the
    // trailing distance. At width 320 and distance 0 the close button starts at 280 and the
    // content label gets 210; at distance 30 these become 250 and 180. Below 110 points left of
    // the trailing distance, the label's width is held at 0 instead of turning negative.
    const double closeX = width - closeButtonTrailingConstraint->constant() - kHintBarCloseSize;
    openButton->setFrame(bounds);
    filtersHeadingLabel->setFrame(pf::Rect(0, 0, kHintBarHeadingWidth, height));
    filterContentLabel->setFrame(
        pf::Rect(kHintBarHeadingWidth, 0, std::max(0.0, closeX - kHintBarHeadingWidth), height));
    closeButton->setFrame(pf::Rect(closeX, 0, kHintBarCloseSize, height));
}

void VLFiltersHintBarViewController::languageChanged() {
    filtersHeadingLabel->setText(VLLocalizedString("Filters"));
    labelText = pf::format(VLLocalizedString("%lu more"), static_cast<unsigned long>(noOfFilters));
}

void VLFiltersHintBarViewController::updateFilterTitle() {
    const std::string text = selectedFiltersForHintbarOfType(currentFilterType);
    // The label exists only once the view is loaded; the count and its text are updated even
    // without it.
    if (filterContentLabel) filterContentLabel->setText(text);
}

// Besides returning the text, this overwrites labelText and noOfFilters. Only the first selected
// value in category order is named and the others are counted: with two values selected in one
// category and three in a later one, the text is the first name followed by ", 4 more", from 1 +
// 3.
std::string VLFiltersHintBarViewController::selectedFiltersForHintbarOfType(long filterType) {
    auto proxy = VLFiltersProxy::create(filterType);
    std::string text;
    bool taken = false;
    unsigned long remaining = 0;
    if (proxy->allFilters) {
        for (const auto& category : *proxy->allFilters) {
            if (!category) continue;
            const std::vector<VLFilterCategoryItemPtr> selected = category->selectedFilers();
            if (selected.empty()) continue;
            if (taken) {
                remaining += selected.size();
                continue;
            }
            const std::string& name = selected.front()->itemName;
            // Interval values are stored as "yyyy-MM" months, so they are turned into a readable
            // date before they are shown.
            text += category->isIntervalPicker ? friendlyDateFormat(name) : name;
            remaining += selected.size() - 1;
            taken = true;
        }
    }
    const std::string more = pf::format(VLLocalizedString("%lu more"), remaining);
    // A single selected value stands alone in the returned text, while labelText is still set,
    // with a count of 0.
    if (remaining >= 1) text += pf::format(", %@", more);
    labelText = more;
    noOfFilters = static_cast<long>(remaining);
    return text;
}

void VLFiltersHintBarViewController::moveCloseButtonToOffset(double offset) {
    // The constraint is created in loadView, so the view has to be loaded before the constraint is
    // used.
    loadViewIfNeeded();
    closeButtonTrailingConstraint->setConstant(offset);
    std::weak_ptr<pf::View> root = view();
    // The new distance takes effect when the layout pass computes the frames, so that pass runs
    // inside the animation block. The view is held weakly, and the block does nothing once it is
    // gone.
    pf::View::animateWithDuration(kHintBarCloseMoveDuration, [root] {
        if (auto v = root.lock()) v->layoutIfNeeded();
    });
}

void VLFiltersHintBarViewController::closeAction() {
    // The event goes out first, so the tap is counted even when no delegate is left to act on it.
    VLFiltersSendAnalyticsEvent("Operation Type: Clear filters from hint bar");
    if (auto d = delegate.lock()) d->didPressClearFilters();
}

void VLFiltersHintBarViewController::openAction() {
    VLFiltersSendAnalyticsEvent("Operation Type: Open filters by tapping the hint bar");
    if (auto d = delegate.lock()) d->didPressOpenFilters();
}
