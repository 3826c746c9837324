/*
 * Builds a table-backed screen whose answers are empty defaults for subclasses to override.
 * Loading creates the table, makes the screen its data source and delegate and installs it as the
 * view; the destructor undoes that wiring. The back button takes its title from the navigation
 * stack at the moment it is first asked for and is then kept, so ask for it once the screen below
 * is known.
 */
#include "app/settings/VLSettingsTableBase.h"

#include <algorithm>

#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/UIImage_Halvorn.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr char kSettingsBaseBackTitle[] = "Back";
constexpr char kSettingsBaseCellIdentifier[] = "Cell";
constexpr pf::Rect kSettingsBaseBackButtonFrame{0, 0, 110, 30};

}  // namespace

VLSettingsTableBase::~VLSettingsTableBase() {
    // Reads the field rather than calling `tableView()`, which would load the view in the middle
    // of destruction. A screen whose view was not loaded has no table to detach.
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

std::shared_ptr<pf::TableView> VLSettingsTableBase::tableView() {
    // Runs `loadView` when it has not run yet, so a caller gets a table even before the screen has
    // been shown.
    loadViewIfNeeded();
    return tableView_;
}

void VLSettingsTableBase::loadView() {
    tableView_ = pf::TableView::create(pf::Rect(0, 0, 320, 480), style_);
    // `shared_from_this` needs a screen already owned by a shared pointer, as `initWithStyle`
    // makes it, so the view must not be loaded from a constructor.
    auto me = std::dynamic_pointer_cast<VLSettingsTableBase>(shared_from_this());
    tableView_->setDataSource(me);
    tableView_->setDelegate(me);
    setView(tableView_);
}

void VLSettingsTableBase::viewDidLoad() {
    pf::ViewController::viewDidLoad();
    if (auto navigation = navigationController())
        if (auto bar = navigation->navigationBar()) bar->setTintColor(halvornGrayColor());
    tableView_->setBackgroundColor(tableScreenBackgroundColor());
    tableView_->setSeparatorStyle(pf::TableViewCellSeparatorStyle::SingleLine);
    tableView_->setSeparatorColor(cellSeparatorColor());
}

long VLSettingsTableBase::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return 0;
}

long VLSettingsTableBase::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return 0;
}

std::shared_ptr<pf::TableViewCell> VLSettingsTableBase::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath&) {
    if (auto cell = tableView->dequeueReusableCellWithIdentifier(kSettingsBaseCellIdentifier)) return cell;
    return pf::TableViewCell::create(pf::TableViewCellStyle::Default, kSettingsBaseCellIdentifier);
}

std::shared_ptr<pf::View> VLSettingsTableBase::viewForHeaderInSection(const std::shared_ptr<pf::TableView>&, long) {
    return dequeueOrCreateSectionView();
}

std::shared_ptr<VLGenericHeader> VLSettingsTableBase::dequeueOrCreateSectionView() {
    // Headers are cells, which the table's header pool does not keep: a new one each time.
    auto header = VLGenericHeader::initWithStyle(pf::TableViewCellStyle::Subtitle, kVLGenericHeaderIdentifier);
    header->setupStyle();
    header->textLabel()->setText("");
    if (header->detailTextLabel()) header->detailTextLabel()->setText("");
    return header;
}

std::string VLSettingsTableBase::backButtonTitle() const {
    auto navigation = navigationController();
    if (!navigation) return VLLocalizedString(kSettingsBaseBackTitle);
    const auto& stack = navigation->viewControllers();
    auto here = std::find_if(stack.begin(), stack.end(), [this](const auto& vc) { return vc.get() == this; });
    if (stack.empty() || here == stack.begin()) return VLLocalizedString(kSettingsBaseBackTitle);
    // In a stack of [menu, settings], settings is titled after the menu. A screen that is not in
    // the stack yet takes the top one, which it is about to cover. The root has nothing below it
    // and has already returned "Back".
    const std::shared_ptr<pf::ViewController> previous = here == stack.end() ? stack.back() : *(here - 1);
    std::string below = previous->navigationItem()->title();
    if (below.empty()) below = previous->title();
    // The last source is the settings screens' own `title()`, asked when neither the navigation
    // item nor the controller carries a text.
    if (auto table = std::dynamic_pointer_cast<VLSettingsTableBase>(previous); table && below.empty())
        below = table->title();
    return below.empty() ? VLLocalizedString(kSettingsBaseBackTitle) : below;
}

void VLSettingsTableBase::backButtonClicked(const pf::ObjectPtr&) {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

std::shared_ptr<pf::Button> VLSettingsTableBase::backButton() {
    if (backButton_) return backButton_;
    auto button = pf::Button::buttonWithType(pf::ButtonType::Custom);
    const std::string text = backButtonTitle();
    button->setTitle(text, pf::kControlStateNormal);
    button->setTitle(text, pf::kControlStateHighlighted);
    button->setBackgroundImage(navigationBarBackButtonImageiPhone(), pf::kControlStateNormal);
    button->setTitleColor(UIControlsDefaultTextColor(), pf::kControlStateNormal);
    button->setTitleColor(UIControlsHighlightTextColor(), pf::kControlStateHighlighted);
    button->titleLabel()->setFont(defaultButtonTextFont());
    button->titleLabel()->setLineBreakMode(pf::LineBreakMode::TruncatingMiddle);
    // The screen owns the button and the button owns its action, so capturing either one strongly
    // would close a cycle and keep both alive.
    std::weak_ptr<VLSettingsTableBase> weakSelf = std::dynamic_pointer_cast<VLSettingsTableBase>(shared_from_this());
    std::weak_ptr<pf::Button> weakButton = button;
    button->addTarget(
        [weakSelf, weakButton] {
            if (auto self = weakSelf.lock()) self->backButtonClicked(weakButton.lock());
        },
        pf::kControlEventTouchUpInside);
    button->setFrame(kSettingsBaseBackButtonFrame);
    backButton_ = button;
    return backButton_;
}

std::shared_ptr<pf::BarButtonItem> VLSettingsTableBase::backButtonItem() {
    // Wraps the same cached button, so the item and `backButton()` share one title and one action.
    if (!backButtonItem_) backButtonItem_ = std::make_shared<pf::BarButtonItem>(backButton());
    return backButtonItem_;
}
