#pragma once

// A folder on the device (or a partition, or a folder of local content on
// the phone). Its item URL is the folder's absolute path, which the device
// API takes as the folder argument. A folder is never downloaded and has no
// progress; a cloud root (the device's Dropbox or Google Drive folder) never
// keeps a thumbnail.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/VLBaseItem.h"

class VLFolderItem : public VLBaseItem {
public:
    static std::shared_ptr<VLFolderItem> folderItem(const Context& context);
    static std::shared_ptr<VLFolderItem> folderItem();
    static std::shared_ptr<VLFolderItem> itemWithDictionary(const pf::Dictionary& dictionary, const Context& context);
    static std::shared_ptr<VLFolderItem> itemWithDictionary(const pf::Dictionary& dictionary);
    /// Only the name and the absolute URL set.
    static std::shared_ptr<VLFolderItem> folderWithName(const std::optional<std::string>& name,
                                                        const std::optional<std::string>& absoluteUrl,
                                                        const Context& context);
    static std::shared_ptr<VLFolderItem> folderWithName(const std::optional<std::string>& name,
                                                        const std::optional<std::string>& absoluteUrl);
    /// Set up from a device path (see `setupWithPath`).
    static std::shared_ptr<VLFolderItem> folderWithPath(const pf::Value& path, const Context& context);
    static std::shared_ptr<VLFolderItem> folderWithPath(const pf::Value& path);
    /// The "..." entry shown first while a move or copy destination is chosen (index -1).
    static std::shared_ptr<VLFolderItem> parentNavigationFolderItem(const Context& context);
    static std::shared_ptr<VLFolderItem> parentNavigationFolderItem();

    void defaultSetup() override;
    void setupWithDictionary(const pf::Dictionary& dictionary) override;
    /// Name from the decoded path's last component, relative URL the decoded
    /// path encoded as a URL parameter, absolute URL the path unchanged; the
    /// null object counts as no path.
    void setupWithPath(const pf::Value& path);
    pf::Dictionary convertToDictionary() override;

    unsigned long contentType() const override;
    std::optional<std::string> itemUrl() const override;
    std::optional<std::string> itemId() const override;
    double progress() const override { return 0; }
    void setProgress(double) override {}
    bool downloading() const override { return false; }
    void setDownloading(bool) override {}

    /// The absolute URL is the device's Dropbox or Google Drive folder.
    bool isCloudRootFolder() const override;
    /// The folder lies in a device cloud folder.
    bool isCloudFileOrFolderItem() const override;
    /// 0 (Dropbox) and/or 1 (Google Drive): the clouds whose folder this is or lies in.
    std::vector<long> cloudStoragesItemIsTargettedForSync() const override;
    /// One of those clouds reports sync activity.
    bool isCloudFileOrFolderItemCurrentlyUndeSync() const override;
    /// The targeted clouds while one of them syncs; none otherwise.
    std::optional<std::vector<long>> cloudStoragesItemIsUnderSync() const override;
    /// A folder has no local copy, and counts as downloaded.
    std::optional<std::string> pathToDownloadedItem() const override { return std::nullopt; }
    bool isCompletelyDownloaded() const override { return true; }

    std::optional<std::string> dirId() const;
    void setDirId(std::optional<std::string> value);
    std::optional<std::string> folderName() const;
    void setFolderName(std::optional<std::string> value);
    std::optional<std::string> folderAbsUrl() const;
    void setFolderAbsUrl(std::optional<std::string> value);
    std::optional<std::string> folderRelUrl() const;
    void setFolderRelUrl(std::optional<std::string> value);
    std::optional<pf::Date> folderDate() const;
    void setFolderDate(std::optional<pf::Date> value);
    double freeSpace() const;
    void setFreeSpace(double value);
    double percentUsed() const;
    void setPercentUsed(double value);
    double totalSpace() const;
    void setTotalSpace(double value);
    double usedSpace() const;
    void setUsedSpace(double value);
    bool moveCopyOperationNavigationFolder() const;
    void setMoveCopyOperationNavigationFolder(bool value);

    std::string className() const override { return "VLFolderItem"; }
};

using VLFolderItemPtr = std::shared_ptr<VLFolderItem>;
