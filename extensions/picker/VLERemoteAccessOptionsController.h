#pragma once

// The extensions' remote-access options: what remote access is, and the two
// kinds to sign in to (1 the relay account, 2 the pass-through service).
// Choosing a kind that is signed in asks whether to sign out.

#include <memory>
#include <string>

#include "extensions/picker/VLEBaseViewController.h"

class VLEDeviceManager;
namespace pf {
class Label;
class LayoutConstraint;
class TextView;
class View;
}  // namespace pf

inline constexpr char kVLERemoteAccessInfoFirstParagraph[] =
    "If you own a Halvorn Ostrel or Halvorn Fenwold device, you can access it remotely by entering your email "
    "address and password here.";
inline constexpr char kVLERemoteAccessInfoSecondParagraph[] =
    "To use the remote access feature, each user on Halvorn Ostrel or Halvorn Fenwold must set up with an email "
    "address and password.";
inline constexpr char kVLERemoteAccessInfoThirdParagraph[] =
    "If you did not include an email address and password when you set up your user name, update your user "
    "information.";
inline constexpr char kVLERemoteAccessSignInTitle[] = "Sign in";
inline constexpr char kVLERemoteAccessSignOutFormat[] = "Sign out of %@ Account %@?";
inline constexpr char kVLERemoteAccessFenwoldName[] = "Halvorn Fenwold";
inline constexpr char kVLERemoteAccessOstrelName[] = "Halvorn Ostrel";

/// The kinds of remote access.
enum VLERemoteAccessKind : unsigned long { kVLERemoteAccessRelay = 1, kVLERemoteAccessPassThrough = 2 };

class VLERemoteAccessOptionsController : public VLEBaseViewController {
public:
    VLERemoteAccessOptionsController();

    std::shared_ptr<VLEDeviceManager> deviceManager;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldPerformSegueWithIdentifier(const std::string& identifier, const pf::ObjectPtr& sender) override;
    void prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue, const pf::ObjectPtr& sender) override;

    void presentSignOutAlertForType(unsigned long kind);
    void logOutForDeviceType(unsigned long kind);
    void cancelButtonAction();

    // Outlets.
    std::shared_ptr<pf::TextView> infoTextView;
    std::shared_ptr<pf::Label> talmetSignInLabel;
    std::shared_ptr<pf::Label> brisolaSignInLabel;
    std::shared_ptr<pf::Label> talmetDisplayTitleLabel;
    std::shared_ptr<pf::Label> brisolaDisplayTitleLabel;
    std::shared_ptr<pf::View> backBarView;
    std::shared_ptr<pf::LayoutConstraint> spaceToTopConstraint;

    std::string className() const override { return "VLERemoteAccessOptionsController"; }
};
