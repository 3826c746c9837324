/*
 * Declares the album-list request and the delegate interface that receives its results. The
 * request looks up a selector string before it calls the method of the same meaning, so each
 * string must stay paired with its method.
 */
#pragma once

// Pages of the device's music albums, with an optional first letter and name search.

#include <memory>
#include <string>

#include "app/webservice/VLMusicListAPIBase.h"

// Virtual inheritance lets one object implement several of these delegate interfaces while holding
// a single VLWebServiceDelegate. The empty bodies let it override only the results it wants.
class VLGetAlbumsAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kFinished[] = "albumListingAPIFinished:allAlbumCount:";
    static constexpr char kFailed[] = "albumListingAPIFailed";

    virtual void albumListingAPIFinished(const pf::Array& albums, const pf::Value& count) { (void)albums, (void)count; }
    virtual void albumListingAPIFailed() {}
};

class VLGetAlbumsAPI : public VLMusicListAPIBase {
public:
    static std::shared_ptr<VLGetAlbumsAPI> create();

    pf::Range range() const { return range_; }
    void setRange(pf::Range range) { range_ = range; }
    const std::string& searchKey() const { return searchKey_; }
    void setSearchKey(std::string key) { searchKey_ = std::move(key); }
    const std::string& firstLetter() const { return firstLetter_; }
    void setFirstLetter(std::string letter) { firstLetter_ = std::move(letter); }

    void fetchAlbumsInRange(pf::Range range, const std::string& startWithLetter, const std::string& searchkey,
                            long long ordered);
    /// No first letter and no search key.
    void fetchAlbumsInRange(pf::Range range, long long ordered);
    /// The first 60 albums, ascending.
    void fetchAlbumListing();

protected:
    // Protected, so that outside code goes through create() and the object is held by a shared_ptr
    // from the start.
    VLGetAlbumsAPI();
    void reportFinished(const pf::Array& items, const pf::Value& count) override;
    bool answersFailed() const override;
    void reportFailed(const pf::ErrorPtr& error) override;
};
