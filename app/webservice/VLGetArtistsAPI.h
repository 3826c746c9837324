/*
 * Declares the artist-list request and the delegate interface for its results. Finished and failed
 * are separate selectors, so a delegate may answer one without the other, and the request checks
 * for each before calling.
 */
#pragma once

// Pages of the device's music artists, with an optional name search and first letter.

#include <memory>
#include <string>

#include "app/webservice/VLMusicListAPIBase.h"

// The base is virtual so that an object listening to several list requests has one shared
// VLWebServiceDelegate part.
class VLGetArtistsAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kFinished[] = "artistListingAPIFinished:allCount:";
    static constexpr char kFailed[] = "artistListingAPIFailed";

    virtual void artistListingAPIFinished(const pf::Array& artists, const pf::Value& count) {
        (void)artists, (void)count;
    }
    virtual void artistListingAPIFailed() {}
};

class VLGetArtistsAPI : public VLMusicListAPIBase {
public:
    static std::shared_ptr<VLGetArtistsAPI> create();

    pf::Range range() const { return range_; }
    // Changes the stored range only; no request starts, and the next fetch replaces it with its
    // own argument.
    void setRange(pf::Range range) { range_ = range; }
    const std::string& searchKey() const { return searchKey_; }
    void setSearchKey(std::string key) { searchKey_ = std::move(key); }
    const std::string& firstLetter() const { return firstLetter_; }
    void setFirstLetter(std::string letter) { firstLetter_ = std::move(letter); }

    void fetchArtistsInRange(pf::Range range, const std::string& searchKey, const std::string& startWithLetter,
                             long long ordered);
    /// No search key, the first letter "#".
    void fetchArtistsInRange(pf::Range range, long long ordered);
    /// The first 60 artists, ascending.
    void fetchArtistListing();

protected:
    // Protected to keep creation in create(), which returns the object already owned by a
    // shared_ptr.
    VLGetArtistsAPI();
    void reportFinished(const pf::Array& items, const pf::Value& count) override;
    bool answersFailed() const override;
    void reportFailed(const pf::ErrorPtr& error) override;
};
