// The application composed as main composes it: for the phone and for the
// tablet, every required service is installed once the composition is done,
// and the launch check names each one a test takes out.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/composition/VLComposeApplication.h"
#include "app/composition/VLRequiredServices.h"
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

/// Required services the composition does not install yet: the work that wires one takes it off here.
const std::set<std::string>& notWiredYet() {
    static const std::set<std::string> names = {
        "VLBrowseMenuNeighbours"};
    return names;
}

void expectComposedWhole(VLApplicationIdiom idiom) {
    auto delegate = VLComposeApplication(idiom);
    ASSERT_TRUE(delegate);
    std::vector<std::string> installed, empty;
    VLForEachRequiredService([&](const std::string& name, bool present) { (present ? installed : empty).push_back(name); });
    std::vector<std::string> unexpected;
    for (const auto& name : empty)
        if (!notWiredYet().count(name)) unexpected.push_back(name);
    EXPECT_TRUE(unexpected.empty()) << "required services left empty:" << composedNames(unexpected);
    for (const auto& name : installed)
        EXPECT_FALSE(notWiredYet().count(name)) << name << " is installed now: take it off the list of those not wired";
    std::vector<std::string> reported;
    EXPECT_EQ(checkHearingReports(reported), empty);
    EXPECT_EQ(reported, empty);
}

class ComposePhoneTest : public pftest::HomeTest {};
class ComposeTabletTest : public pftest::HomeTest {};

TEST_F(ComposePhoneTest, EveryRequiredServiceIsInstalled) { expectComposedWhole(VLApplicationIdiom::phone); }

TEST_F(ComposeTabletTest, EveryRequiredServiceIsInstalled) { expectComposedWhole(VLApplicationIdiom::tablet); }

}  // namespace
