// The application composed as main composes it: for the phone and for the
// tablet, every required service is installed once the composition is done,
// and the launch check names each one a test takes out.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/composition/VLComposeApplication.h"
#include "app/composition/VLRequiredServices.h"
#include "app/connection/VLRemoteAccessServices.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLServiceProvider.h"
#include "support/TestSupport.h"

namespace {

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

void expectComposedWhole(VLApplicationIdiom idiom) {
    auto delegate = VLComposeApplication(idiom);
    ASSERT_TRUE(delegate);
    std::vector<std::string> installed, empty;
    VLForEachRequiredService(
        [&](const std::string& name, bool present) { (present ? installed : empty).push_back(name); });
    EXPECT_TRUE(empty.empty()) << "required services left empty:" << composedNames(empty);
    EXPECT_FALSE(installed.empty());
    std::vector<std::string> reported;
    EXPECT_TRUE(checkHearingReports(reported).empty());
    EXPECT_TRUE(reported.empty()) << composedNames(reported);
    // The relay devices' status is the relay manager's, not a fallback of the device's own.
    EXPECT_TRUE(std::dynamic_pointer_cast<VLRemoteAccessRelayStatusSource>(
        VLServiceProvider<VLRemoteAccessDeviceStatusSource>::current()));
}

class ComposePhoneTest : public pftest::HomeTest {};
class ComposeTabletTest : public pftest::HomeTest {};

TEST_F(ComposePhoneTest, EveryRequiredServiceIsInstalled) {
    expectComposedWhole(VLApplicationIdiom::phone);
}

TEST_F(ComposeTabletTest, EveryRequiredServiceIsInstalled) {
    expectComposedWhole(VLApplicationIdiom::tablet);
}

}  // namespace
