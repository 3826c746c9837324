// PNXFileProvider through its host reaching the simulated device through
// the pass-through service (the hosted service's fake forwarding to it),
// with the account stored by another process.
#include "FileProviderProcessSupport.h"

#include "support/SimDevice.h"

using fptest::FileProviderProcess;
using fptest::FpPassThroughService;
using fptest::statOf;

namespace {

// Drives the extension's process against two servers: a simulated device that holds the files and
// a TLS service that passes requests on once they carry the account's credentials. SetUp writes
// the service's route and a history record whose local address does not answer, so bytes that
// reach the device have come through the service. Each test stores the account, puts a file on the
// device and opens it by its storage path. The service's request log then shows what was asked of
// it.
constexpr char kPassSerial[] = "SERIAL-PASS-1";
constexpr char kPassUser[] = "ann@example.test";
constexpr char kPassPassword[] = "pass word";

class FileProviderPassThroughTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.running());
        ASSERT_TRUE(service_.running());
        data_ = device_.library()["folder"].stringValue() + "/Data";
        service_.forward(kPassSerial, device_.baseURL(), kPassUser, kPassPassword);
        service_.useAsServiceOfTheExtension();
        // Last seen through the service; the local address no longer answers.
        FileProviderProcess::recordDevice(kPassSerial, std::string("http://127.0.0.1:1"), std::string("recorded-user"),
                                          service_.addressFor(kPassSerial), false);
    }
    // Writes on the device's side only; nothing is at the returned path until the extension opens
    // it. "Documents/plan.txt" comes back as DEVICES/SERIAL-PASS-1/static/Data/Documents/plan.txt
    // under the storage.
    std::string put(const std::string& relative, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(data_ + "/" + relative).parent_path());
        pftest::writeFile(data_ + "/" + relative, bytes);
        return FileProviderProcess::item(kPassSerial, "static/Data/" + relative);
    }

    pftest::SimDevice device_;
    FpPassThroughService service_;
    std::string data_;
    // Has to stay below service_: members are initialised in declaration order, and this one takes
    // the certificate's path from it.
    FileProviderProcess fp_{{{"SSL_CERT_FILE", service_.certificatePath()}}};
};

TEST_F(FileProviderPassThroughTest, AFileIsOpenedAndItsChangeSentThroughTheServiceWithTheStoredAccount) {
    FileProviderProcess::storeVorrelAccount(kPassUser, std::string(kPassPassword));
    const std::string item = put("Documents/plan.txt", "through the service");
    const auto opened = fp_.open(item);
    ASSERT_FALSE(opened.error) << opened.error->description();
    EXPECT_EQ(pftest::readFile(item), "through the service");

    pftest::writeFile(item, "changed, sent back through the service");
    ASSERT_TRUE(fp_.change(item).result);
    EXPECT_EQ(pftest::readFile(data_ + "/Documents/plan.txt"), "changed, sent back through the service");
    EXPECT_TRUE(pendingUploadPaths().empty());

    const std::string base = std::string("/vorrel/passthrough/") + kPassSerial;
    const std::vector<std::string> paths = service_.requestPaths();
    auto count = [&](const std::string& path) { return std::count(paths.begin(), paths.end(), path); };
    // One status request for each of the two operations, the open and the change.
    EXPECT_EQ(count(base + "/serviceStatus.psp"), 2);
    EXPECT_EQ(count(base + "/download.psp"), 1);
    EXPECT_EQ(count(base + "/upload.psp"), 1);
}

TEST_F(FileProviderPassThroughTest, WithoutAStoredPasswordTheDeviceIsNotReached) {
    FileProviderProcess::storeVorrelAccount(kPassUser, std::nullopt);
    const std::string item = put("Documents/plan.txt", "never sent");
    const auto opened = fp_.open(item);
    ASSERT_TRUE(opened.error);
    EXPECT_EQ(statOf(opened), "Invalid operation info");
    EXPECT_FALSE(std::filesystem::exists(item));
    // The record still holds a user and the service's address, so the missing password alone keeps
    // even a status request from being sent.
    EXPECT_TRUE(service_.requestPaths().empty());
}

}  // namespace
