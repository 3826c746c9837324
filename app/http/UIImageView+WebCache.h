#pragma once

// Image views and buttons that show the image of a URL: one current load per
// view (a new call cancels the previous one, and answers of an older call are
// dropped), thumbnails of local photo files cached under their path, and the
// hosted service's "Authorization" added per request, only to https requests
// for the selected agent's origin.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/http/IMXWebImageManager.h"
#include "platform/foundation/URL.h"
#include "platform/media/URLAsset.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

using IMXWebImageCompletedBlock =
    std::function<void(const pf::ImagePtr& image, const pf::ErrorPtr& error, IMXCacheSource cacheType)>;

/// Content types of the file-path form.
inline constexpr long kIMXLocalContentVideo = 1;
inline constexpr long kIMXLocalContentPhoto = 3;

void setImageWithURL(const std::shared_ptr<pf::ImageView>& view, const pf::URLPtr& url,
                     const pf::ImagePtr& placeholder = nullptr, IMXManagerOptions options = 0,
                     IMXWebImageDownloaderProgressBlock progress = nullptr,
                     IMXWebImageCompletedBlock completed = nullptr);
void setImageWithItemAtFilePath(const std::shared_ptr<pf::ImageView>& view, const std::string& path,
                                const pf::ImagePtr& placeholder, long contentType);
void setAnimationImagesWithURLs(const std::shared_ptr<pf::ImageView>& view, const std::vector<pf::URLPtr>& urls);
void cancelCurrentImageLoad(const pf::View& view);
void cancelCurrentArrayLoad(const pf::View& view);

void setImageWithURL(const std::shared_ptr<pf::Button>& button, const pf::URLPtr& url, unsigned long state,
                     const pf::ImagePtr& placeholder = nullptr, IMXManagerOptions options = 0,
                     IMXWebImageCompletedBlock completed = nullptr);
void setBackgroundImageWithURL(const std::shared_ptr<pf::Button>& button, const pf::URLPtr& url, unsigned long state,
                               const pf::ImagePtr& placeholder = nullptr, IMXManagerOptions options = 0,
                               IMXWebImageCompletedBlock completed = nullptr);

/// The times a local video's thumbnail frames are taken at: 35, 55, 65, 50
/// and 40 % of its duration, on its timescale.
std::vector<pf::MediaTime> IMXVideoThumbnailTimes(const pf::MediaTime& duration);

/// "Basic " and the Base64 of "user:password" of the hosted service while an
/// agent is selected; none otherwise.
std::optional<std::string> authorizationHeader();
/// Where the hosted service's user name and password come from (the
/// connection subsystem installs it).
void setHostedServiceCredentialsProvider(std::function<std::optional<std::pair<std::string, std::string>>()> provider);
/// The headers filter the shared manager's downloader uses: it adds
/// `authorizationHeader` only to https requests whose origin is the selected
/// agent's, and removes a caller-set "Authorization" from every other one.
IMXWebImageDownloader::Headers hostedAuthorizationHeadersFilter(const pf::URLPtr& url,
                                                                const IMXWebImageDownloader::Headers& headers);
