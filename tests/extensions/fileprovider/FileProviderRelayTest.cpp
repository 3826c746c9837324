// PNXFileProvider through its host reaching the simulated device through the
// relay account: the relay kit's credentials and device servers, the relay
// and a multiplexing device in front of the simulated device.
#include "FileProviderProcessSupport.h"

#include <thread>

#include "tests/extensions/shared/ExtRelayTestSupport.h"
#include "support/SimDevice.h"

using fptest::FileProviderProcess;
using fptest::FpPassThroughService;
using fptest::statOf;

namespace {

// Runs the extension's process against a relay whose account lists one device, with the simulated
// device behind it, and checks when the relay is used and when it is left alone. SetUp starts the
// relay, adds the account and then starts the extension; what the extension knows of the device
// and the account is left to each test, which records and stores it before the first call. The
// evidence comes from three places: the bytes on either side, the frames the credentials server
// received, and the pass-through service's request log.
constexpr char kRelayUser[] = "user@example.test";
constexpr char kRelayPassword[] = "secret pass";

class FileProviderRelayTest : public bridgetest::BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        // A skip or a fatal failure in the base's SetUp returns from that function only, so it is
        // asked for here; otherwise the relay would be started on a half-made fixture.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(device_.running());
        ASSERT_TRUE(service_.running());
        data_ = device_.library()["folder"].stringValue() + "/Data";
        startRelay(device_.port());
        // The account's list, the history record and the storage path have to agree on this id, so
        // it is taken from the same accountDevice(7, "Den") that the account is given below.
        serial_ = extrelaytest::accountDevice(7, "Den").deviceIdAsString;
        addAccount(kRelayUser, kRelayPassword, false, {extrelaytest::accountDevice(7, "Den")});
        fp_ = std::make_unique<FileProviderProcess>(
            std::map<std::string, std::string>{{"SSL_CERT_FILE", service_.certificatePath()}});
        // Started before any test calls it, so the concurrent opens and the change meet a process
        // that already runs.
        ASSERT_TRUE(fp_->host().start());
    }
    // Ends the host and returns this process's keychain to memory while the fixture's device and
    // service still exist. After a SetUp that returned early the pointer is null and nothing
    // happens.
    void TearDown() override { fp_.reset(); }

    std::string put(const std::string& relative, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(data_ + "/" + relative).parent_path());
        pftest::writeFile(data_ + "/" + relative, bytes);
        return FileProviderProcess::item(serial_, "static/Data/" + relative);
    }
    // Without a code each frame counts; with one, only the frames that carry it.
    std::size_t credentialRequests(const std::string& code = {}) {
        std::size_t n = 0;
        for (const auto& frame : credentials_->requests()) n += code.empty() || frame.code == code;
        return n;
    }

    pftest::SimDevice device_;
    FpPassThroughService service_;
    std::string data_;
    std::string serial_;
    std::unique_ptr<FileProviderProcess> fp_;
};

TEST_F(FileProviderRelayTest, TheRelayWayFindsTheDeviceInTheFetchedListAndGoesThroughItsTunnel) {
    // Neither a local nor a pass-through address is recorded, only the remote flag, which leaves
    // the relay as the way to the device.
    FileProviderProcess::recordDevice(serial_, std::nullopt, std::nullopt, std::nullopt, true);
    FileProviderProcess::storeRelayAccount(kRelayUser, kRelayPassword);
    const std::string item = put("Photos/far.jpg", "bytes from far away");
    const auto opened = fp_->open(item);
    ASSERT_FALSE(opened.error) << opened.error->description();
    EXPECT_EQ(pftest::readFile(item), "bytes from far away");
    EXPECT_GE(credentialRequests("GDLQ"), 1u);

    pftest::writeFile(item, "changed far away");
    ASSERT_TRUE(fp_->change(item).result);
    EXPECT_EQ(pftest::readFile(data_ + "/Photos/far.jpg"), "changed far away");
    EXPECT_FALSE(isPendingUploadPath(item));
}

TEST_F(FileProviderRelayTest, ALocalAnswerWinsOverTheRemoteFlagAndTheRelayIsNeverSignedIn) {
    // The remote flag is set and a valid relay account is stored, so the relay could be used; the
    // local address is the one difference from the test before.
    FileProviderProcess::recordDevice(serial_, device_.baseURL(), std::nullopt, std::nullopt, true);
    FileProviderProcess::storeRelayAccount(kRelayUser, kRelayPassword);
    const std::string item = put("Photos/near.jpg", "near");
    ASSERT_FALSE(fp_->open(item).error);
    EXPECT_EQ(pftest::readFile(item), "near");
    EXPECT_EQ(credentialRequests(), 0u);
}

TEST_F(FileProviderRelayTest, AFailedRelaySignInTriesNoPassThroughAndNoStoredAccountSignsNothingIn) {
    // The pass-through way is made complete here, with route, address, user and password, so the
    // empty log at the end means it was not tried, not that it could not have worked.
    service_.forward(serial_, device_.baseURL(), "ann", "pw");
    service_.useAsServiceOfTheExtension();
    FileProviderProcess::recordDevice(serial_, std::nullopt, std::string("ann"), service_.addressFor(serial_), true);
    FileProviderProcess::storeVorrelAccount("ann", std::string("pw"));
    const std::string item = put("Photos/none.jpg", "never");

    // No relay account stored: nobody is signed in.
    auto opened = fp_->open(item);
    ASSERT_TRUE(opened.error);
    EXPECT_EQ(statOf(opened), "Invalid operation info");
    EXPECT_EQ(credentialRequests(), 0u);

    // A password the account does not take: the sign-in fails, and that is the end.
    FileProviderProcess::storeRelayAccount(kRelayUser, "not the password");
    opened = fp_->open(item);
    ASSERT_TRUE(opened.error);
    EXPECT_EQ(statOf(opened), "Invalid operation info");
    // Both halves end in the same stat, so the frames tell them apart: 0 with no account stored,
    // at least 1 once a password was refused.
    EXPECT_GE(credentialRequests(), 1u);
    EXPECT_TRUE(service_.requestPaths().empty());
    EXPECT_FALSE(std::filesystem::exists(item));
}

TEST_F(FileProviderRelayTest, ConcurrentRelayOperationsTakeTurnsAndEachKeepsItsTunnel) {
    FileProviderProcess::recordDevice(serial_, std::nullopt, std::nullopt, std::nullopt, true);
    FileProviderProcess::storeRelayAccount(kRelayUser, kRelayPassword);
    // Each large file is filled with a letter of its own, so bytes that came through the other
    // operation's tunnel would show in the comparison.
    const std::string a = put("Music/a.bin", std::string(400000, 'a'));
    const std::string b = put("Music/b.bin", std::string(400000, 'b'));
    const std::string c = put("Music/c.txt", "third");
    // Each thread writes one reply of its own, and they are read only after the joins, so no lock
    // is needed.
    pf::ExtensionHost::Reply ra, rb, rc;
    std::thread ta([&] { ra = fp_->open(a); });
    std::thread tb([&] { rb = fp_->open(b); });
    std::thread tc([&] {
        pftest::writeFile(FileProviderProcess::item(serial_, "static/Data/Music/c.txt"), "third, changed");
        rc = fp_->change(c);
    });
    ta.join();
    tb.join();
    tc.join();
    // The message is evaluated only when the expectation fails, so an empty error is not
    // dereferenced.
    EXPECT_FALSE(ra.error) << ra.error->description();
    EXPECT_FALSE(rb.error) << rb.error->description();
    ASSERT_TRUE(rc.result);
    // Compared inside EXPECT_TRUE so that a mismatch does not print 400000 characters.
    EXPECT_TRUE(pftest::readFile(a) == std::string(400000, 'a'));
    EXPECT_TRUE(pftest::readFile(b) == std::string(400000, 'b'));
    EXPECT_EQ(pftest::readFile(data_ + "/Music/c.txt"), "third, changed");
    EXPECT_FALSE(isPendingUploadPath(c));
}

}  // namespace
