// The application composed as main composes it: for the phone and for the
// tablet, every required service is installed once the composition is done,
// none answers with its seam's placeholder, and the launch check names each
// one a test takes out or replaces with a stand-in.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/composition/VLComposeApplication.h"
#include "app/composition/VLRequiredServices.h"
#include "app/connection/VLRemoteAccessServices.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLServiceProvider.h"
#include "app/webservice/VLDeviceStatusServices.h"
#include "app/webservice/VLFileOperationServices.h"
#include "support/TestSupport.h"

namespace {

// Puts each name on an indented line of its own for a failure message; an empty list gives empty
// text.
std::string composedNames(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += "\n  " + name;
    return text;
}

/// The check's answer, with the reports it made heard here instead of failing the test.
std::vector<std::string> checkHearingReports(std::vector<std::string>& reported) {
    auto previous = VLSetMissingServiceHandler([&reported](const std::string& name) { reported.push_back(name); });
    std::vector<std::string> missing = VLCheckComposition();
    VLSetMissingServiceHandler(previous);
    return missing;
}

// Returns nothing because ASSERT needs a void function; a failed one leaves only this helper.
void expectComposedWhole(VLApplicationIdiom idiom) {
    auto delegate = VLComposeApplication(idiom);
    ASSERT_TRUE(delegate);
    std::vector<std::string> installed, empty, placeholders;
    VLForEachRequiredService([&](const VLRequiredService& service) {
        if (service.implementation.empty()) {
            empty.push_back(service.name);
            return;
        }
        installed.push_back(service.name);
        if (service.standIn) placeholders.push_back(service.name + ": " + service.implementation);
    });
    EXPECT_TRUE(empty.empty()) << "required services left empty:" << composedNames(empty);
    EXPECT_TRUE(placeholders.empty()) << "required services answering with a placeholder:"
                                      << composedNames(placeholders);
    // Without this, a walk that visited no service would pass, as both lists above would be empty
    // too.
    EXPECT_FALSE(installed.empty());
    // The delegate's own neighbours are the landed services, not a stand-in.
    ASSERT_TRUE(delegate->neighbours());
    // Applying typeid to the dereferenced pointer gives the class of the actual object and not of
    // the interface; the assertion above keeps a null from getting here.
    const std::string neighbours = VLServiceName(typeid(*delegate->neighbours()));
    EXPECT_NE(neighbours.find("LandedNeighbours"), std::string::npos) << neighbours;
    std::vector<std::string> reported;
    EXPECT_TRUE(checkHearingReports(reported).empty());
    EXPECT_TRUE(reported.empty()) << composedNames(reported);
    // The relay devices' status is the relay manager's, not a fallback of the device's own.
    EXPECT_TRUE(std::dynamic_pointer_cast<VLRemoteAccessRelayStatusSource>(
        VLServiceProvider<VLRemoteAccessDeviceStatusSource>::current()));
}

// Two fixtures that add nothing but their names, so the phone and the tablet composition run and
// report as separate suites.
class ComposePhoneTest : public pftest::HomeTest {};
class ComposeTabletTest : public pftest::HomeTest {};

TEST_F(ComposePhoneTest, EveryRequiredServiceIsInstalled) {
    expectComposedWhole(VLApplicationIdiom::phone);
}

TEST_F(ComposeTabletTest, EveryRequiredServiceIsInstalled) {
    expectComposedWhole(VLApplicationIdiom::tablet);
}

/// A relay that knows nothing, as a placeholder would answer.
class NullRelayStandIn final : public VLWebServiceRelay {
public:
    // Denies having a device and reports each reconnect as failed, so a waiting caller still gets
    // its answer. An empty completion is skipped, because calling one would throw.
    bool hasSelectedDevice() const override { return false; }
    void reconnectWithCompletionHandler(std::function<void(bool)> completion) override {
        if (completion) completion(false);
    }
};

// Takes one service out and replaces another, to show that the check treats the two cases
// differently. The real services are put back before anything is compared, as the providers are
// shared by the whole process.
TEST_F(ComposePhoneTest, TheLaunchCheckNamesAServiceTakenOutAndOneAnsweringWithAStandIn) {
    ASSERT_TRUE(VLComposeApplication(VLApplicationIdiom::phone));
    const auto renames = VLRenameServicesProvider::current();
    const auto relay = VLWebServiceRelayProvider::current();
    VLRenameServicesProvider::setCurrent(nullptr);
    VLWebServiceRelayProvider::setCurrent(std::make_shared<NullRelayStandIn>());

    std::vector<std::string> reported;
    const std::vector<std::string> named = checkHearingReports(reported);
    VLRenameServicesProvider::setCurrent(renames);
    VLWebServiceRelayProvider::setCurrent(relay);

    // The order counts in this comparison: the check has to name the rename services before the
    // relay.
    EXPECT_EQ(named, (std::vector<std::string>{VLRenameServicesProvider::name(), VLWebServiceRelayProvider::name()}))
        << composedNames(named);
    EXPECT_EQ(reported, std::vector<std::string>{VLRenameServicesProvider::name()}) << "only the empty one is missing";
}

// Pairs names that look alike but are judged differently. The same name on both sides is a
// placeholder unless ownClass says that the class is its own implementation, as with the app
// delegate. An anonymous namespace decides nothing by itself: UnavailableContentServices counts as
// a placeholder there, TransfersDataManagerServices does not.
TEST(RequiredServicePlaceholderTest, TheInterfaceItselfAndTheStandInsAreTold) {
    struct Case {
        const char* interfaceName;
        const char* implementation;
        bool ownClass;
        bool placeholder;
    };
    const Case cases[] = {
        {"VLWebServiceDiscovery", "VLWebServiceDiscovery", false, true},
        {"VLPelloranAppDelegate", "VLPelloranAppDelegate", true, false},
        {"VLContentServices", "(anonymous namespace)::UnavailableContentServices", false, true},
        {"VLRenameServices", "NullRenameServices", false, true},
        {"VLAppDelegateNeighbours", "delegatetest::RecordingAppDelegateNeighbours", false, true},
        {"VLWebServiceRelay", "VLLandedWebServiceRelay", false, false},
        {"VLDataManagerServices", "(anonymous namespace)::TransfersDataManagerServices", false, false},
        {"VLCellEnvironment", "VLCellAppEnvironment", false, false},
    };
    // Goes through all cases even after a failure and prints the implementation's name, so the
    // failing row can be found.
    for (const Case& c : cases)
        EXPECT_EQ(VLIsStandInImplementation(c.interfaceName, c.implementation, c.ownClass), c.placeholder)
            << c.implementation;
}

}  // namespace
