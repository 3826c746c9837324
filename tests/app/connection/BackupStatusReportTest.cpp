// The descriptor's own device probes against the simulated NAS: the
// service-status probe, the external API version and capability checks, and
// the signed backup-status report, whose signature openssl verifies with the
// public half of a key made for the test.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <regex>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/webservice/VLBrisolaIFTTBackupStatus.h"
#include "platform/foundation/Hex.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/Device.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace {

// Runs a command line through the shell and returns what it prints. The redirection puts the error
// text of the last command into the same string, so a failed assertion can show it. The exit
// status is dropped, so callers judge success by a text or a file the command leaves. An empty
// string also comes back when the shell cannot be started.
std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// Holds one simulated NAS, one scratch folder for keys and signatures, and the descriptor under
// test. A test sets up the descriptor, posts an upload notification or calls it directly, then
// reads what the device recorded.
class BackupStatusTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.running());
        item = VLPelloranNetworkItem::create();
        item->serial = "NAS-1";
        item->ipAddress = device.address();
        item->isHardwired = true;
    }
    // Runs even after a failed assertion. The item is checked because SetUp may stop before
    // creating it, and the phone's name and model are reset because one test changes them on the
    // shared device object.
    void TearDown() override {
        if (item) item->stopIFTTSupport();
        pf::Device::resetCurrentDevice();
    }

    /// A fresh 2048-bit key for the test, named by the signing-key setting.
    void makeSigningKey() {
        // The public half is derived only if the private key was made, so the one check on
        // public.pem covers both steps.
        const std::string made =
            commandOutput("openssl genrsa -out " + dir.file("private.key") + " 2048 && openssl rsa -in " +
                          dir.file("private.key") + " -pubout -out " + dir.file("public.pem"));
        ASSERT_TRUE(pftest::readFile(dir.file("public.pem")).find("PUBLIC KEY") != std::string::npos) << made;
        // The setting holds the path of the key file, not the key itself.
        pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(dir.file("private.key")),
                                                            kVLBackupStatusSigningKeyPathKey);
    }

    /// Runs both support checks in order, each waited for.
    void checkSupport() {
        // The wait blocks this thread without running its main loop, so the completion must come
        // from another thread or before the call returns. Without an answer the check fails after
        // 20 seconds instead of hanging.
        std::promise<void> versions;
        item->fetchRemoteDeviceForAPIVersionWithCompletion([&] { versions.set_value(); });
        ASSERT_EQ(versions.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
        // An unsupported version ends the check here, so the capabilities are not requested.
        if (!item->isSupportedAPIVersion) return;
        std::promise<void> capabilities;
        item->fetchRemoteDeviceForCapabilitiesWithCompletion([&] { capabilities.set_value(); });
        ASSERT_EQ(capabilities.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    }

    // Picks out the backup-status posts by their exact path, so support checks and marker requests
    // in the same record do not count.
    std::vector<pftest::SimDeviceRequest> reports() {
        std::vector<pftest::SimDeviceRequest> found;
        for (const auto& r : device.requests())
            if (r.path == "/api/external/8.0/pnx.Pnx.set_backup_status") found.push_back(r);
        return found;
    }

    // Goes through the notification centre rather than calling the item, so it also tests whether
    // the item is listening at that moment.
    void postFinishedUpload(std::int64_t size, std::int64_t count) {
        auto status = VLBrisolaIFTTBackupStatus::initWithStatus(true);
        status->setSize(size);
        status->setItemCount(count);
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLFinishedUploadingNotification, status);
    }

    pftest::SimDevice device;
    pftest::TempDir dir;
    // Declared last and so destroyed first, while the device and the folder still exist.
    std::shared_ptr<VLPelloranNetworkItem> item;
};

// Both lists must match whole entries wherever they stand: "v8.0.1" contains "v8.0" and "pnx.Pnxx"
// contains "pnx.Pnx", yet neither counts as support.
TEST_F(BackupStatusTest, VersionsAndCapabilitiesDecideWhetherReportsAreSent) {
    const struct {
        const char* name;
        pf::Value versions;
        pf::Value capabilities;
        bool version, reports;
    } cases[] = {
        {"v8.0 among others, capability later in the list", "v7.0;v8.0;v9.1", "\"pnx.Media\", \"pnx.Pnx\"", true, true},
        {"capability as the first entry", "v8.0", "\"pnx.Pnx\", \"pnx.Media\"", true, true},
        {"capability missing", "v8.0", "\"pnx.Media\", \"pnx.Pnxx\"", true, false},
        {"v8.0 with more characters", "v8.0.1;v7.0", "\"pnx.Pnx\"", false, false},
        {"no versions page", pf::Value::null(), "\"pnx.Pnx\"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Dictionary settings;
        settings.set("reset", true);
        settings.set("versions", c.versions);
        settings.set("capabilities", c.capabilities);
        device.familyControl("external", settings);
        // Each row starts with an empty request record and a new item, so neither flags nor
        // requests of the row before can satisfy its expectations.
        device.clearRequests();
        item = VLPelloranNetworkItem::create();
        item->ipAddress = device.address();
        checkSupport();
        EXPECT_EQ(static_cast<bool>(item->isSupportedAPIVersion), c.version);
        EXPECT_EQ(static_cast<bool>(item->isPingAutoUploadFinishedSupported), c.reports);
        // The capabilities are asked for only after a supported version.
        bool askedCapabilities = false;
        for (const auto& r : device.requests()) askedCapabilities |= r.path == "/api/external/capabilities/8.0";
        EXPECT_EQ(askedCapabilities, c.version);
    }
}

TEST_F(BackupStatusTest, AFinishedUploadSendsOneSignedReportThatVerifies) {
    makeSigningKey();
    // A phone name beyond ASCII: the signature covers its UTF-8 bytes.
    pf::Device::currentDevice()->setName("Jürgen’s Telefon ✓");
    pf::Device::currentDevice()->setModel("Phone");
    item->configureIFTTSupport();
    // An upload that finishes before support is known is ignored, so the test runs the loop until
    // the capability answer has set the flag.
    ASSERT_TRUE(pf::test::runUntil([&] { return static_cast<bool>(item->isPingAutoUploadFinishedSupported); }, 20));
    // Checked again and again (new relay addresses): still one report per upload.
    item->configureIFTTSupport();
    item->configureIFTTSupport();
    // The relay address now names another port, yet the report must still arrive at the simulated
    // device, which ipAddress names.
    item->setDeviceAddress(std::string("127.0.0.1:1"));
    // Drops the support-check requests, so the wait below counts from the report on.
    device.clearRequests();

    // Capturing starts before the upload, so the log lines of signing and sending are both
    // included.
    wstest::LogCapture log;
    postFinishedUpload(734003200, 42);
    device.waitForRequests(1);
    // A second report would have left with the first: a later exchange finds it recorded.
    device.get("/__marker");
    const std::vector<pftest::SimDeviceRequest> sent = reports();
    ASSERT_EQ(sent.size(), 1u);
    const pftest::SimDeviceRequest& report = sent.front();
    EXPECT_EQ(report.method, "POST");

    const pf::Value body = pf::JSON::JSONObjectWithString(report.body);
    EXPECT_TRUE(body["status"].isBool() && body["status"].boolValue());
    EXPECT_EQ(body["size"].integerValue(), 734003200);
    EXPECT_EQ(body["item_count"].integerValue(), 42);
    EXPECT_EQ(body["device_name"].stringValue(), "Jürgen’s Telefon ✓");
    EXPECT_EQ(body["device_model"].stringValue(), "Phone");
    // The signature covers the body byte for byte, so its spacing matters; a space after a key's
    // colon would show here.
    EXPECT_EQ(report.body.find("\": "), std::string::npos) << "compact JSON";

    // The date is half of the signed text, so the header must carry the very string that was
    // signed.
    const std::optional<std::string> date = report.header("Date-Auth");
    ASSERT_TRUE(date);
    EXPECT_TRUE(std::regex_match(
        *date,
        std::regex(
            R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d\d:\d\d:\d\d GMT)")))
        << *date;
    const std::optional<std::string> authentication = report.header("Authentication");
    ASSERT_TRUE(authentication);
    const std::string prefix = "TRUSTED_AUTH pnx:";
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // check.
    ASSERT_EQ(authentication->rfind(prefix, 0), 0u) << *authentication;
    const std::string hex = authentication->substr(prefix.size());
    // A 2048-bit RSA key gives a 256-byte signature, which is 512 hex digits, here in upper case.
    EXPECT_TRUE(std::regex_match(hex, std::regex("[0-9A-F]{512}"))) << hex;

    // openssl checks the signature over body + " " + date, as the NAS does.
    // Neither the key nor the signature reaches the log.
    const std::string pem = pftest::readFile(dir.file("private.key"));
    // Skips the PEM header line and takes 40 characters of the first key line, enough to recognise
    // the key in a log line.
    const std::string keyLine = pem.substr(pem.find('\n') + 1, 40);
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(keyLine), std::string::npos) << line;
        EXPECT_EQ(line.find(hex.substr(0, 32)), std::string::npos) << line;
    }
    // openssl reads the signature as raw bytes, so the hex text is decoded before it is written to
    // a file.
    const std::optional<pf::Data> signature = pf::Hex::decode(hex);
    ASSERT_TRUE(signature);
    pftest::writeFile(dir.file("signature.bin"), std::string(signature->begin(), signature->end()));
    // Built from the body and date the device received, not from the values the test set, so a
    // change between signing and sending fails the check.
    pftest::writeFile(dir.file("signed.txt"), report.body + " " + *date);
    EXPECT_NE(commandOutput("openssl dgst -md5 -verify " + dir.file("public.pem") + " -signature " +
                            dir.file("signature.bin") + " " + dir.file("signed.txt"))
                  .find("Verified OK"),
              std::string::npos);
    // A name signed as anything but its UTF-8 bytes fails.
    pftest::writeFile(dir.file("latin.txt"),
                      std::string(report.body).replace(report.body.find("ü"), 2, "\xfc") + " " + *date);
    // The letter ü is the two bytes C3 BC in UTF-8 and the single byte FC in Latin-1. Swapping
    // them must break the signature, which also proves that the check above can fail. The body
    // must hold the letter unescaped, or the search finds nothing and the replacement throws.
    EXPECT_EQ(commandOutput("openssl dgst -md5 -verify " + dir.file("public.pem") + " -signature " +
                            dir.file("signature.bin") + " " + dir.file("latin.txt"))
                  .find("Verified OK"),
              std::string::npos);
}

TEST_F(BackupStatusTest, NoReportWithoutSupportOrWithoutAKey) {
    item->configureIFTTSupport();
    // Support still unknown: the upload is heard and ignored.
    postFinishedUpload(10, 1);

    ASSERT_TRUE(pf::test::runUntil([&] { return static_cast<bool>(item->isPingAutoUploadFinishedSupported); }, 20));
    // A key file that is missing, or holds no RSA private key: nothing is sent, and the call says so.
    makeSigningKey();
    // One path names no file; the other names a valid PEM file that holds only the public half.
    for (const std::string& key : {dir.file("missing.key"), dir.file("public.pem")}) {
        pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(key), kVLBackupStatusSigningKeyPathKey);
        EXPECT_FALSE(VLPelloranNetworkItem::MD5StringAndSign("text", key));
        EXPECT_FALSE(item->reportFinishedUploadForIFTTWithStatus(VLBrisolaIFTTBackupStatus::initWithStatus(true)));
    }
    EXPECT_FALSE(item->reportFinishedUploadForIFTTWithStatus(nullptr));
    // Once stopped, a finished upload sends nothing either.
    makeSigningKey();
    item->stopIFTTSupport();
    // The setting names a usable key again and support is known, so only the stop can hold this
    // report back.
    postFinishedUpload(10, 1);
    device.get("/__marker");
    // The requests were not cleared during this test, so this covers every upload and direct call
    // above, not just the last.
    EXPECT_TRUE(reports().empty());
}

TEST_F(BackupStatusTest, ARelayOnlyDescriptorAsksTheRelayAddress) {
    item->ipAddress.reset();
    // Setting the relay address starts the checks by itself; the test makes no other call that
    // would.
    item->setDeviceAddress(device.address());
    const auto seen = device.waitForRequests(2);
    std::vector<std::string> paths;
    for (const auto& r : seen) paths.push_back(r.path);
    // The order matters, since the capabilities are asked for only once the version is known. The
    // extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(paths, (std::vector<std::string>{"/api/external/supported_versions", "/api/external/capabilities/8.0"}));
    EXPECT_TRUE(pf::test::runUntil([&] { return static_cast<bool>(item->isPingAutoUploadFinishedSupported); }, 20));
}

TEST_F(BackupStatusTest, TheServiceProbeNeedsOKInAnyCaseAndAUID) {
    VLPelloranNetworkItem::setReachabilityProbe(nullptr);
    const struct {
        const char* name;
        std::function<void()> script;
        long expected;
    } cases[] = {
        {"lower-case ok with a UID", [&] { device.replyWithStat("serviceStatus.psp", std::string("ok")); }, 1},
        {"OK without data.info.UID",
         [&] { device.replaceData("serviceStatus.psp", pf::JSON::JSONObjectWithString(R"({"info": {"name": "x"}})")); },
         0},
        {"FAIL", [&] { device.refuse("serviceStatus.psp"); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.reset();
        // The script runs after the reset, which would otherwise come between the scripted reply
        // and the probe.
        c.script();
        std::promise<long> answer;
        item->checkIfConnectionIsAvailablewithCompletion([&](long status) { answer.set_value(status); });
        auto future = answer.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(future.get(), c.expected);
    }
}

}  // namespace
