#pragma once

// Pages of the device's songs in any order, with an optional name search, a
// first-letter jump and the user's metadata filters.

#include <memory>
#include <string>

#include "app/webservice/VLMusicListAPIBase.h"

class VLGetSongsAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kFinished[] = "musicListingWithSortAPIFinished:allMusicCount:";
    static constexpr char kFailed[] = "musicListingWithSortAPIFailedWithError:";

    virtual void musicListingWithSortAPIFinished(const pf::Array& songs, const pf::Value& count) = 0;
    virtual void musicListingWithSortAPIFailedWithError(const pf::ErrorPtr& error) = 0;
};

class VLGetSongsAPI : public VLMusicListAPIBase {
public:
    /// Songs answer within this time even where the builder's default is longer (a NAS).
    static constexpr double kTimeOutSeconds = 20;

    static std::shared_ptr<VLGetSongsAPI> create();

    pf::Range range() const { return range_; }
    void setRange(pf::Range range) { range_ = range; }
    const std::string& searchKey() const { return searchKey_; }
    void setSearchKey(std::string key) { searchKey_ = std::move(key); }
    const std::string& firstLetter() const { return firstLetter_; }
    void setFirstLetter(std::string letter) { firstLetter_ = std::move(letter); }

    void fetchMusicInRange(pf::Range range, const std::string& searchKey, const std::string& startWithLetter,
                           long long ordered, long long orderCriteria);
    /// No search key, the first letter "#", ascending by name.
    void fetchMusicInRange(pf::Range range);
    /// The first 60 songs.
    void fecthMusicListing();

protected:
    VLGetSongsAPI();
    void reportFinished(const pf::Array& items, const pf::Value& count) override;
    bool answersFailed() const override;
    void reportFailed(const pf::ErrorPtr& error) override;
    void willReportRefusal() override;
};
