#pragma once

// The slim bar above a filtered list: "Filters", the first selected value
// and how many more, a close button that clears the filters and a tap area
// that opens them again. It reads its type's stored selection itself and
// leaves both actions to its holder.

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace pf {
class Button;
class Label;
class LayoutConstraint;
class NotificationToken;
}  // namespace pf

class VLFiltersHintBarDelegate {
public:
    virtual ~VLFiltersHintBarDelegate() = default;
    virtual void didPressClearFilters() = 0;
    virtual void didPressOpenFilters() = 0;
};

class VLFiltersHintBarViewController : public pf::ViewController {
public:
    long currentFilterType = 0;
    std::weak_ptr<VLFiltersHintBarDelegate> delegate;
    /// Selected values beyond the one shown.
    long noOfFilters = 0;
    /// "%lu more" for `noOfFilters`, in the in-app language.
    std::string labelText;

    std::shared_ptr<pf::Label> filtersHeadingLabel;
    std::shared_ptr<pf::Label> filterContentLabel;
    std::shared_ptr<pf::Button> closeButton;
    std::shared_ptr<pf::Button> openButton;
    /// The close button's distance from the bar's trailing edge.
    std::shared_ptr<pf::LayoutConstraint> closeButtonTrailingConstraint;

    void updateFilterTitle();
    std::string selectedFiltersForHintbarOfType(long filterType);
    /// The close button's trailing distance, the layout animated over 1 s.
    void moveCloseButtonToOffset(double offset);
    void closeAction();
    void openAction();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void languageChanged();
    /// The language observation, for as long as the bar lives.
    std::shared_ptr<pf::NotificationToken> languageObserver_;
};
