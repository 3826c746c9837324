#pragma once

// The automatic upload lives above the network manager: the manager's
// delegate calls (the background session's events, the photo library's
// changes, the cancel the connection asks for) go to it through here.
// Until it installs itself they do nothing.

#include <cstdint>
#include <functional>

#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Value.h"

namespace pf {
class PhotoLibraryChange;
class URLSession;
class URLSessionTask;
}  // namespace pf
class VLNetManager;

class VLAutoUploadEvents {
public:
    virtual ~VLAutoUploadEvents() = default;
    virtual void taskSentBodyData(VLNetManager& net, pf::URLSessionTask& task, std::int64_t sent) = 0;
    virtual void taskReceivedData(VLNetManager& net, pf::URLSessionTask& task, const pf::Data& data) = 0;
    virtual void taskCompleted(VLNetManager& net, pf::URLSessionTask& task, const pf::ErrorPtr& error) = 0;
    virtual void sessionFinishedEvents(VLNetManager& net, pf::URLSession& session) = 0;
    virtual void photoLibraryDidChange(VLNetManager& net, const pf::PhotoLibraryChange& change) = 0;
    virtual void cancelAllAutoUploads(VLNetManager& net) = 0;
    /// The application delegate's triggers: a location update in the background (`endTask` ends
    /// its background task when nothing is to upload), a partition list fetched.
    virtual void startUploadsFromBackground(std::function<void()> endTask) = 0;
    virtual void autoUploadAllAssetsAfterLastUploadedTimestamp() = 0;
    /// The automatic upload is on, the photo library may be read and no hosted agent is in use.
    virtual bool isAutoUploadSupported() = 0;
};

using VLAutoUploadEventsProvider = VLServiceProvider<VLAutoUploadEvents>;
