#pragma once

// Pages of one device folder, files and sub-folders apart, with an optional
// name search, type filter, sort order and folders-only mode; and a folder's
// directory list, which stands in for the listing while the device scans.

#include <memory>
#include <optional>
#include <string>

#include "app/webservice/VLBaseWebServiceAPI.h"
#include "app/webservice/VLWebServiceItems.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Range.h"
#include "platform/foundation/Value.h"

class VLGetFolderContentsAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kFinished[] = "getFolderContentsAPIFinished:allItemCount:";
    static constexpr char kFailed[] = "getFolderContentsAPIFailed:";

    /// {kVLFetchContentFileItemsKey: files, kVLFetchContenFolderItemsKey: folders} and the total.
    virtual void getFolderContentsAPIFinished(const pf::Dictionary& result, const pf::Value& count) {
        (void)result, (void)count;
    }
    virtual void getFolderContentsAPIFailed(const pf::ErrorPtr& error) { (void)error; }
};

class VLGetFolderContentsAPI : public VLBaseWebServiceAPI {
public:
    /// Type filter codes of the folder listing.
    enum FileType : long { FileTypeVideo = 1, FileTypePhoto = 2, FileTypeMusic = 3, FileTypeDocument = 4 };

    static std::shared_ptr<VLGetFolderContentsAPI> create();

    /// The device path of the folder last asked for; none for the root of a directory list.
    const std::optional<std::string>& currentFolder() const { return currentFolder_; }
    void setCurrentFolder(std::optional<std::string> folder) { currentFolder_ = std::move(folder); }

    /// A page of a folder (none: the data root). While the device scans, the
    /// network manager takes the call over with a directory list.
    void fetchContentsOfFolderItem(const std::shared_ptr<VLWebServiceFolderItem>& folder,
                                   const std::optional<std::string>& searchKeyword, pf::Range range, long long ordered,
                                   long long byCriteria, long type, bool withFolderOnly);
    void fetchDirectoryList(const std::shared_ptr<VLWebServiceFolderItem>& folder) {
        fetchDirectoryList(folder, false);
    }
    void fetchDirectoryList(const std::shared_ptr<VLWebServiceFolderItem>& folder, bool withFolderOnly);

    /// "VIDEO", "PHOTO", "MUSIC", "DOC" for codes 1-4; none otherwise.
    static std::optional<std::string> fileTypeToString(long type);

    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;

protected:
    VLGetFolderContentsAPI() : currentFolder_(std::string()) {}

private:
    std::optional<std::string> currentFolder_;
};
