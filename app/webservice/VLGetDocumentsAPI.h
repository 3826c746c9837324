#pragma once

// Pages of the device's documents: the whole list (filtered when the user
// chose metadata filters), the document albums and the documents of one album.

#include <memory>
#include <string>

#include "app/webservice/VLBaseWebServiceAPI.h"
#include "app/webservice/VLWebServiceItems.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Range.h"

class VLGetDocumentsAPIDelegate : public virtual VLMediaCategoryItemsDelegate {
public:
    static constexpr char kFinished[] = "getDocumentsAPIFinished:allDocumentCount:";
    static constexpr char kFailed[] = "getDocumentsAPIFailedWithError:";
    static constexpr char kCategoryFinished[] = "getMediaCategoryItemsAPIFinished:";

    /// A page of documents (codes 1037, 1039) and the total (a number, 0 when the device sent none).
    virtual void getDocumentsAPIFinished(const pf::Array& entries, const pf::Value& count) {
        (void)entries, (void)count;
    }
    virtual void getDocumentsAPIFailedWithError(const pf::ErrorPtr& error) { (void)error; }
};

class VLGetDocumentsAPI : public VLBaseWebServiceAPI {
public:
    static constexpr long kDocumentListTag = 1037;
    static constexpr long kAlbumListTag = 1038;
    static constexpr long kAlbumDetailsTag = 1039;

    static std::shared_ptr<VLGetDocumentsAPI> create();

    pf::Range range() const { return range_; }
    void setRange(pf::Range range) { range_ = range; }
    const std::string& searchKey() const { return searchKey_; }
    void setSearchKey(std::string key) { searchKey_ = std::move(key); }
    const std::string& firstLetter() const { return firstLetter_; }
    void setFirstLetter(std::string letter) { firstLetter_ = std::move(letter); }
    std::shared_ptr<VLWebServiceTitledItem> detailedItem() const { return detailedItem_; }
    void setDetailedItem(std::shared_ptr<VLWebServiceTitledItem> item) { detailedItem_ = std::move(item); }

    void fetchDocumentsInRange(pf::Range range, const std::string& startWithLetter, long long ordered,
                               long long byCriteria);
    /// The first 60 documents, ascending by name.
    void fecthDocumentsListing();
    void getDocumentAlbumsInRange(pf::Range range, const std::string& startWith, const std::string& searchKey,
                                  long long ordered);
    void getDetailsForDocumentAlbum(const std::shared_ptr<VLWebServiceTitledItem>& album, pf::Range range,
                                    long long ordered, long long byCriteria);

    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;

protected:
    VLGetDocumentsAPI() = default;

private:
    /// "ordered" on a NAS other than the second kind and on older devices, "order" otherwise.
    static const char* listOrderKey();

    pf::Range range_{0, 0};
    std::string searchKey_;
    std::string firstLetter_;
    std::shared_ptr<VLWebServiceTitledItem> detailedItem_;
};
