#pragma once

// The shape the getting-started cards share: a heading, an explanation, the
// artwork and one button. Each card stands for one notification identifier
// type, completes it when shown (on or after appearing) and reports its
// screen view; one appearance handles one tap of its button. Inside the page
// screen the button turns the page, presented alone it dismisses the card.
// Main thread only.

#include <memory>
#include <string>

#include "app/toolkit/VLBackgroundPlaybackViewController.h"

namespace pf {
class Button;
class ImageView;
class Label;
}  // namespace pf
class VLGettingStartedPageDelegate;

class VLGettingStartedCard : public VLBackgroundPlaybackViewController {
public:
    enum class Completion { None, OnAppear, AfterAppear };

    std::shared_ptr<pf::Label> cardTitle() const { return cardTitle_.lock(); }
    std::shared_ptr<pf::Label> bottomText() const { return bottomText_.lock(); }
    std::shared_ptr<pf::Button> nextButton() const { return nextButton_.lock(); }
    std::shared_ptr<pf::ImageView> cardBackground() const { return cardBackground_.lock(); }
    bool isOnScreen() const { return isOnScreen_; }
    std::shared_ptr<VLGettingStartedPageDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLGettingStartedPageDelegate>& delegate) { delegate_ = delegate; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    /// Every text through the in-app language table.
    virtual void localiseStrings();
    /// The button's action.
    void nextButtonTapped(const pf::ObjectPtr& sender);

    /// The identifier type the card stands for.
    virtual long representedIdentifierType() const = 0;
    virtual Completion completion() const { return Completion::OnAppear; }
    /// The getting-started content code of the screen view.
    virtual unsigned long analyticsContentCode() const = 0;

protected:
    virtual bool reportsOnNext() const { return false; }
    virtual std::string buttonTitle() const { return "Next"; }
    virtual bool roundsButtonCorners() const { return false; }
    virtual bool shrinksButtonTitle() const { return false; }
    virtual bool hasArtwork() const { return false; }
    /// Texts already localised.
    virtual std::string titleText() const = 0;
    virtual std::string explanationText() const = 0;
    /// What the guarded button does after the guard.
    virtual void buttonAction();
    /// Extra views of a card (after the common ones are laid out).
    virtual void addOwnViews(pf::View& root) { (void)root; }

    /// The common button: the delegate's page turn, else dismissed without animation.
    void turnPageOrDismiss();
    void reportScreenView();
    void completeRepresentedNotification();
    /// "Next" while the flow runs, else "Close".
    static std::string nextOrClose();

private:
    std::weak_ptr<pf::Label> cardTitle_;
    std::weak_ptr<pf::Label> bottomText_;
    std::weak_ptr<pf::Button> nextButton_;
    std::weak_ptr<pf::ImageView> cardBackground_;
    std::weak_ptr<VLGettingStartedPageDelegate> delegate_;
    bool isOnScreen_ = false;
};

/// Makes the page screen the delegate of one of its pages (a card other than
/// connect-to-drive, or the connect-to-internet lesson).
void setGettingStartedPageDelegate(const std::shared_ptr<pf::ViewController>& page,
                                   const std::shared_ptr<VLGettingStartedPageDelegate>& pages);
