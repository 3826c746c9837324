#pragma once

// The simple search entry, for devices whose API has no advanced search: a
// field, a "Search Library" button and, for a folder search while the device
// indexes its media or no partition is chosen, a label in their place. The
// keyword goes to the root screen as typed (not trimmed, any length); a blank
// one gets an alert. Main thread.

#include <memory>
#include <string>

#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/foundation/KeyValueObserver.h"

namespace pf {
class Button;
class Label;
class TextField;
}  // namespace pf

class VLSearchViewController : public VLBackgroundPlaybackViewController, public pf::KeyValueObserver {
public:
    static constexpr unsigned long kFolderSearchType = 7;

    VLSearchViewController();
    ~VLSearchViewController() override;
    /// `initWithNibName:bundle:` nil, nil.
    static std::shared_ptr<VLSearchViewController> create() { return std::make_shared<VLSearchViewController>(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void onSearch(const pf::ObjectPtr& sender);
    bool textFieldShouldReturn(const std::shared_ptr<pf::TextField>& textField) override;
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;
    void languageChanged();
    void updateStrings();

    /// The content type a search from the current screen searches (7: device folders).
    unsigned long searchContentType() const;
    /// More than one partition and no folder chosen on the root's top screen.
    bool inPartitionScreen() const;
    /// The field's placeholder for a content type.
    static std::string placeholderForContentType(unsigned long type);

    const std::shared_ptr<pf::TextField>& searchTextField() const { return searchTextField_; }
    const std::shared_ptr<pf::Button>& searchButton() const { return searchButton_; }
    const std::shared_ptr<pf::Label>& searchUnavailableLabel() const { return searchUnavailableLabel_; }

private:
    bool labelShown() const;

    std::shared_ptr<pf::TextField> searchTextField_;
    std::shared_ptr<pf::Button> searchButton_;
    std::shared_ptr<pf::Label> searchUnavailableLabel_;
    bool observing_ = false;
};
