#pragma once

// Pages of the device's music genres, with an optional name search.

#include <memory>
#include <string>

#include "app/webservice/VLMusicListAPIBase.h"

class VLGetGenresAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kFinished[] = "genreListingAPIFinished:allGenreCount:";
    static constexpr char kFailed[] = "genreListingAPIFailed";

    virtual void genreListingAPIFinished(const pf::Array& genres, const pf::Value& count) { (void)genres, (void)count; }
    virtual void genreListingAPIFailed() {}
};

class VLGetGenresAPI : public VLMusicListAPIBase {
public:
    static std::shared_ptr<VLGetGenresAPI> create();

    pf::Range range() const { return range_; }
    void setRange(pf::Range range) { range_ = range; }
    const std::string& searchKey() const { return searchKey_; }
    void setSearchKey(std::string key) { searchKey_ = std::move(key); }

    void fetchGenreInRange(pf::Range range, const std::string& searchKey, long long ordered);
    /// No search key.
    void fetchGenreInRange(pf::Range range, long long ordered);
    /// The first 60 genres, ascending.
    void fetchGenreListing();

protected:
    VLGetGenresAPI();
    void reportFinished(const pf::Array& items, const pf::Value& count) override;
    bool answersFailed() const override;
    void reportFailed(const pf::ErrorPtr& error) override;
};
