// The backup report's two forms.

#include <gtest/gtest.h>

#include "app/webservice/VLBrisolaIFTTBackupStatus.h"
#include "platform/foundation/JSON.h"

namespace {

// The flat form and the JSON form hold the same keys in a different order, and the flat one has a
// space before item_count, so both are compared as exact text. The second case puts quotes and a
// backslash in the name, and both forms have to escape them or the text would not parse back.
TEST(BackupStatus, BothFormsCarryTheReport) {
    const struct {
        bool status;
        const char* name;
        const char* flat;
        const char* json;
    } cases[] = {
        {true, "Anna's phone",
         R"({"status":true,"device_model":"Phone","device_name":"Anna's phone","size":1048576, "item_count":3})",
         R"({"status":true,"device_name":"Anna's phone","device_model":"Phone","size":1048576,"item_count":3})"},
        {false, R"(The "best" \ phone)",
         R"({"status":false,"device_model":"Phone","device_name":"The \"best\" \\ phone","size":1048576, "item_count":3})",
         R"({"status":false,"device_name":"The \"best\" \\ phone","device_model":"Phone","size":1048576,"item_count":3})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto report = VLBrisolaIFTTBackupStatus::initWithStatus(c.status);
        report->setSize(1048576);
        report->setItemCount(3);
        report->setDeviceModel("Phone");
        report->setDeviceName(c.name);
        EXPECT_EQ(report->flatRepresentation(), c.flat);
        EXPECT_EQ(pf::JSON::stringWithJSONObject(pf::Value(report->dictionaryObject())), c.json);
        // The flat form parses back to the same report.
        EXPECT_EQ(pf::JSON::JSONObjectWithString(report->flatRepresentation()), pf::Value(report->dictionaryObject()));
    }
}

TEST(BackupStatus, ANewReportHasNoNamesAndZeroCounts) {
    auto report = VLBrisolaIFTTBackupStatus::initWithStatus(true);
    EXPECT_EQ(report->size(), 0);
    EXPECT_EQ(report->itemCount(), 0);
    // device_name and device_model keep their keys while unset, so with status, size and
    // item_count the dictionary still has five entries.
    EXPECT_EQ(report->dictionaryObject().size(), 5u);
}

}  // namespace
