/*
 * Publishes the song's info from a background task, which first asks for the artwork address and,
 * if there is one, loads the picture. Whichever way that goes, the path ends in one
 * setNowPlayingInfo call.
 */
#include "app/playback/VLNowPlayingInfo.h"

#include "app/http/UIImage+GIF.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/net/URLSession.h"

void VLPublishNowPlayingInfo(pf::Dictionary info, std::function<pf::URLPtr()> artworkURL) {
    if (!pf::NowPlayingInfoCenter::classExists()) return;
    // The info is captured by copy and the closure is mutable, so the artwork can be added without
    // touching the caller's dictionary.
    pf::DispatchQueue::global().async([info, artworkURL]() mutable {
        const pf::URLPtr url = artworkURL ? artworkURL() : nullptr;
        if (!url) return pf::NowPlayingInfoCenter::defaultCenter()->setNowPlayingInfo(info);
        auto session =
            pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
        session
            ->dataTaskWithRequest(
                pf::URLRequest::requestWithURL(url),
                [info](const pf::Data& data, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& error) mutable {
                    // An error, an empty answer or undecodable data skips the artwork, and the
                    // info is still published.
                    if (!error && !data.empty())
                        if (auto image = imx_imageWithData(data))
                            info.set(pf::kMediaItemPropertyArtwork,
                                     pf::Value(std::static_pointer_cast<pf::Object>(
                                         std::make_shared<pf::MediaItemArtwork>(image))));
                    pf::NowPlayingInfoCenter::defaultCenter()->setNowPlayingInfo(info);
                })
            ->resume();
    });
}
