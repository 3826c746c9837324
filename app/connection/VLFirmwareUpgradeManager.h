#pragma once

// The firmware update assistant: it keeps the newest firmware known for each
// kind of wireless drive (from the maker's feeds, or built in for the two
// oldest kinds), tells whether the connected drive needs an update, fetches
// the firmware file with a size and digest check, and puts it on the drive,
// where a restart installs it. One refresh of the feeds runs at a time.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/connection/VLFirmwareItem.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/XMLParser.h"

namespace pf {
class DispatchQueue;
class KeyValueObservation;
}  // namespace pf

inline constexpr char kVLIsFWBinaryUploadedKey[] = "com.halvorn.pelloran.isFWBinaryUploaded";
/// The maker's support site the feeds and the built-in files come from ("https://host").
inline constexpr char kVLFirmwareSupportSiteURLKey[] = "com.halvorn.pelloran.kUserDefaultsFirmwareSupportSiteURLKey";
inline constexpr char kVLDefaultFirmwareSupportSiteURL[] = "https://www.halvorn.com";

class VLFirmwareUpgradeManager : public pf::XMLParserDelegate,
                                 public std::enable_shared_from_this<VLFirmwareUpgradeManager> {
public:
    /// Background-fetch results.
    enum FetchResult : long { NewData = 0, NoData = 1, Failed = 2 };
    /// A firmware file is strictly longer than this (a shorter body is an error page).
    static constexpr std::size_t kMinimumFirmwareBytes = 10485760;
    static constexpr double kPromptInterval = 86400;
    static constexpr long kFirmwareUpgradeNotificationType = 26;
    static constexpr long kRebootNotificationType = 27;
    static constexpr long kDataPlanAlertTag = 1026;
    static constexpr double kRequestTimeOut = 60;

    static std::shared_ptr<VLFirmwareUpgradeManager> sharedInstance();
    /// Tests: forget the instance.
    static void resetSharedInstance();

    /// Background fetch: refresh, then download what is due; the completion is called exactly once.
    void fetchFirmwareUpgradeXMLAndBinariesWithCompletionHandler(std::function<void(long)> completion);
    /// Refreshes every record on a global queue; the completion runs there.
    void fetchFirmwareUpgradeXMLWithCompletion(std::function<void()> completion);
    /// Downloads the due files of kinds 1 to 6; true when one was started. The
    /// completion hears once: 0 when a download succeeded, 2 when all failed, 1 when none started.
    bool handleFirmwareUpdateFetchWithCompletionHandler(std::function<void(long)> completion);
    /// Reads one kind's feed (synchronously) into its stored record.
    void parseXMLURL(const pf::URLPtr& url, long deviceType);
    void createHardcodedFirmwareItemsForPelloran();
    void createHardcodedFirmwareItemsForQuillon();

    bool mightUpdateBeAvailable();
    void addUpdateFirmwareNotificationIfNeeded();
    void showPleaseConnectToInternetForFWUpgradeAlertIfNeeded();
    /// The data manager's partition list changed from `oldCount` to `newCount` entries.
    void partitionsChanged(long oldCount, long newCount);
    /// Downloads and checks the record's file; with a completion it is only
    /// kept on the phone, without one it is uploaded to the device afterwards.
    void attemptToDownloadFirmwareBinaryForItem(const std::shared_ptr<VLFirmwareItem>& item,
                                                std::function<void(long)> completion);
    void alertViewClickedButtonAtIndex(long tag, long buttonIndex);
    void setUserDefaultsUpdateDate();
    void deleteAllFirmwareItemsFromLocalContent();

    /// The site the feeds and built-in files come from.
    static std::string supportSiteURL();
    /// Whether the body is a firmware file of the record: long enough and of its digest.
    static bool isAcceptableFirmwareBody(const pf::Data& body, const std::optional<std::string>& md5String);

    // Feed parsing.
    void didStartElement(pf::XMLParser& parser, const std::string& elementName,
                         const std::map<std::string, std::string>& attributes) override;
    void foundCharacters(pf::XMLParser& parser, std::string_view characters) override;
    void didEndElement(pf::XMLParser& parser, const std::string& elementName) override;

private:
    VLFirmwareUpgradeManager();
    /// Writes the checked body, then keeps it or uploads it.
    void keepFirmwareBody(const std::shared_ptr<VLFirmwareItem>& item, pf::Data body,
                          std::function<void(long)> completion);
    void uploadFirmwareFile(const std::shared_ptr<VLFirmwareItem>& item, const std::string& path);
    void markUploaded();

    /// One refresh at a time: the parsing state below is shared.
    std::mutex refreshMutex_;
    std::string foundkey_;
    std::string currentElement_;
    std::string characters_;
    std::shared_ptr<VLFirmwareItem> currentItem_;
    std::shared_ptr<pf::DispatchQueue> fileQueue_;
    /// The data manager's partition list, observed for the manager's lifetime.
    std::shared_ptr<pf::KeyValueObservation> partitionsObservation_;
};
