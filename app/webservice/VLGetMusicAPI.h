#pragma once

// The plain list of music files that firmware below 2.0 offers in place of the songs list.

#include <memory>

#include "app/webservice/VLMusicListAPIBase.h"

class VLGetMusicAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kFinished[] = "getMusicAPIFinished:allMusicCount:";
    static constexpr char kFailed[] = "getMusicAPIFailed";

    virtual void getMusicAPIFinished(const pf::Array& files, const pf::Value& count) = 0;
    virtual void getMusicAPIFailed() = 0;
};

class VLGetMusicAPI : public VLMusicListAPIBase {
public:
    static std::shared_ptr<VLGetMusicAPI> create();

    void fetchMusicInRange(pf::Range range, long long ordered, long long byCriteria);
    /// The first 60 files, ascending by name.
    void fecthMusicListing();

protected:
    VLGetMusicAPI();
    void reportFinished(const pf::Array& items, const pf::Value& count) override;
    bool answersFailed() const override;
    void reportFailed(const pf::ErrorPtr& error) override;
};
