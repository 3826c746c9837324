#pragma once

// The songs of one music playlist, a page at a time.

#include <memory>

#include "app/webservice/VLMusicListAPIBase.h"
#include "app/webservice/VLWebServiceItems.h"

class VLGetDetailedPlaylistAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kFinished[] = "detailedPlaylistListingAPIFinished:allCount:";
    static constexpr char kFailed[] = "detailedPlaylistListingAPIFailed";

    virtual void detailedPlaylistListingAPIFinished(const pf::Array& songs, const pf::Value& count) {
        (void)songs, (void)count;
    }
    virtual void detailedPlaylistListingAPIFailed() {}
};

class VLGetDetailedPlaylistAPI : public VLMusicListAPIBase {
public:
    static constexpr double kTimeOutSeconds = 30;

    static std::shared_ptr<VLGetDetailedPlaylistAPI> create();

    /// A page of the playlist's songs, without order parameters.
    void fetchPlaylistsDetailsOfItem(const std::shared_ptr<VLWebServiceLocatedItem>& playlist, pf::Range range);
    void fetchPlaylistsDetailsOfItem(const std::shared_ptr<VLWebServiceLocatedItem>& playlist, pf::Range range,
                                     long long ordered, long long orderCriteria);

protected:
    VLGetDetailedPlaylistAPI();
    void reportFinished(const pf::Array& items, const pf::Value& count) override;
    bool answersFailed() const override;
    void reportFailed(const pf::ErrorPtr& error) override;
    /// A refusal is logged with the reply's "name".
    pf::Value refusalLogValue(const VLDeviceReply& reply) const override;

private:
    void start(const std::shared_ptr<VLWebServiceLocatedItem>& playlist, pf::Range range, bool withOrder);
};
