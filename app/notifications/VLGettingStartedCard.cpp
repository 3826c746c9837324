/*
 * Builds the layout shared by the getting-started cards and runs their common life cycle, while
 * subclasses supply texts, options and extra views. Appearing styles the button, fills in the
 * texts and arms the button; a tap disarms it and runs the card's action, which by default turns
 * the page or dismisses the card. Depending on the subclass, the represented notification is
 * completed before or after appearing, and the screen view is reported on appearing or on the tap.
 */
#include "app/notifications/VLGettingStartedCard.h"

#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLConnectToInternetLessonsViewController.h"
#include "app/notifications/VLGettingStartedNeighbours.h"
#include "app/notifications/VLGettingStartedPageDelegate.h"
#include "app/notifications/VLGSConnectDeviceToDriveViewController.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"

namespace {

// Getting-started screens report under their own controller type.
constexpr long kGettingStartedControllerType = 11;
constexpr double kCardButtonCornerRadius = 2;

}  // namespace

void VLGettingStartedCard::loadView() {
    auto root = std::make_shared<pf::View>(pf::Rect{0, 0, 320, 480});
    std::shared_ptr<pf::ImageView> background;
    // Without artwork the background stays null, and the texts keep their positions below the
    // empty area.
    if (hasArtwork()) {
        background = pf::ImageView::create();
        background->setFrame(pf::Rect{0, 0, 320, 300});
        root->addSubview(background);
    }
    // The cards stand on the dark backdrop the light status bar is for: their texts are light.
    auto title = pf::Label::create(pf::Rect{20, 310, 280, 30});
    title->setNumberOfLines(0);
    title->setTextColor(pf::Color::whiteColor());
    auto text = pf::Label::create(pf::Rect{20, 345, 280, 70});
    text->setNumberOfLines(0);
    text->setTextColor(pf::Color::whiteColor());
    auto button = pf::Button::buttonWithType(pf::ButtonType::Custom);
    button->setFrame(pf::Rect{20, 425, 280, 40});
    root->addSubview(title);
    root->addSubview(text);
    root->addSubview(button);
    // The button belongs to the card's own view, so a strong capture would form a cycle and keep
    // the card alive. A tap after the card has gone does nothing.
    std::weak_ptr<VLGettingStartedCard> weak = self<VLGettingStartedCard>();
    button->addTarget(
        [weak] {
            if (auto me = weak.lock()) me->nextButtonTapped(pf::ObjectPtr());
        },
        pf::kControlEventTouchUpInside);
    cardTitle_ = title;
    bottomText_ = text;
    nextButton_ = button;
    cardBackground_ = background;
    // Called once the shared views are in the root and their fields are set, so an override can
    // rely on both.
    addOwnViews(*root);
    setView(root);
}

void VLGettingStartedCard::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    if (auto button = nextButton()) {
        button->setBackgroundColor(halvornBlueColor());
        if (roundsButtonCorners()) button->layer()->setCornerRadius(kCardButtonCornerRadius);
        if (shrinksButtonTitle() && button->titleLabel()) button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        button->setTitle(buttonTitle(), pf::kControlStateNormal);
    }
    // Replaces the button title set above, which is still the untranslated key, with its
    // translation.
    localiseStrings();
    // A card asks for completion at one moment at most: here, after appearing, or not at all in
    // these two methods.
    if (completion() == Completion::OnAppear) completeRepresentedNotification();
    if (!reportsOnNext()) reportScreenView();
    // Arms the button for one tap; each new appearance arms it again.
    isOnScreen_ = true;
}

void VLGettingStartedCard::viewDidAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewDidAppear(animated);
    if (completion() == Completion::AfterAppear) completeRepresentedNotification();
}

void VLGettingStartedCard::localiseStrings() {
    if (auto title = cardTitle()) title->setText(titleText());
    if (auto text = bottomText()) text->setText(explanationText());
    if (auto button = nextButton()) button->setTitle(VLLocalizedString(buttonTitle()), pf::kControlStateNormal);
}

void VLGettingStartedCard::nextButtonTapped(const pf::ObjectPtr&) {
    // Clearing the flag before acting makes a quick second tap return here, so the page can't turn
    // twice and the screen isn't reported twice.
    if (!isOnScreen_) return;
    isOnScreen_ = false;
    if (reportsOnNext()) reportScreenView();
    buttonAction();
}

void VLGettingStartedCard::buttonAction() {
    turnPageOrDismiss();
}

// With a page delegate the card stays presented and the delegate moves on; without one the card
// stands alone and closes itself, unanimated.
void VLGettingStartedCard::turnPageOrDismiss() {
    if (auto pages = delegate()) {
        pages->jumpToNextLessonInPageViewController();
        return;
    }
    dismissViewControllerAnimated(false);
}

void VLGettingStartedCard::reportScreenView() {
    sendGoogleAnalitycsInfoForContentTypeAndActiveControllerType(self<pf::ViewController>(), analyticsContentCode(),
                                                                 kGettingStartedControllerType);
}

void VLGettingStartedCard::completeRepresentedNotification() {
    auto manager = VLNotificationsManager::sharedInstance();
    // Marking comes before the save so that the save covers the change.
    manager->markNotificationAsCompleteForIdentifier(representedIdentifierType());
    manager->saveAndUpdate();
}

// Returns a localisation key, not display text; localiseStrings translates a card's button title.
std::string VLGettingStartedCard::nextOrClose() {
    return gettingStartedNeighbours()->isDuringGettingStartedFlow() ? "Next" : "Close";
}

void setGettingStartedPageDelegate(const std::shared_ptr<pf::ViewController>& page,
                                   const std::shared_ptr<VLGettingStartedPageDelegate>& pages) {
    // This card is also a VLGettingStartedCard, so without the early return the next cast would
    // match and give it a delegate.
    if (std::dynamic_pointer_cast<VLGSConnectDeviceToDriveViewController>(page)) return;
    if (auto card = std::dynamic_pointer_cast<VLGettingStartedCard>(page)) {
        card->setDelegate(pages);
    } else if (auto lesson = std::dynamic_pointer_cast<VLConnectToInternetLessonsViewController>(page)) {
        lesson->setDelegate(pages);
    }
}
