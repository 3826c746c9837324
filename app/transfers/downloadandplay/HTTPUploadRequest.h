#pragma once

// One player request to the download-and-play server, attached to its
// server request as the body writer: it reads the player's Range, waits
// until its file has the first byte, then writes the answer header through
// the manager's one shared send buffer and the body from the local file
// straight to the player's socket (through that buffer where the kernel
// cannot send from the file, or the manager says so). On the proxy's worker
// thread.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/transfers/downloadandplay/HTTPServer.h"
#include "platform/foundation/Object.h"

class DownloadAndPlayFile;
class ProxyManagerImpl;

inline constexpr int kUploadRequestCreated = 0;
inline constexpr int kUploadRequestWaiting = 1;
inline constexpr int kUploadRequestSendingHeader = 2;
inline constexpr int kUploadRequestSendingBody = 3;
inline constexpr int kUploadRequestFinished = 4;

/// What a send from the file answers when the kernel cannot send from it.
inline constexpr long kUploadCannotSendFromFile = -2;

/// Asks for 206 with a Range field, else 200.
inline constexpr std::int64_t kUploadRespondPartialOrWhole = -200;

struct ReadContext {
    std::int64_t offset = 0;
    std::int64_t offsetEnd = 0;
    std::int64_t bytesAvailable = 0;

    /// How much of what has arrived and is still owed the next piece of at
    /// most `max` bytes may take.
    std::int64_t nextPiece(std::int64_t max) const { return std::min({bytesAvailable, max, offsetEnd - offset}); }
    void taken(long n) {
        bytesAvailable -= n;
        offset += n;
    }
};

class HTTPUploadRequest : public pf::Object,
                          public HTTPUploadRequestCallback,
                          public std::enable_shared_from_this<HTTPUploadRequest> {
public:
    /// Joins the file's uploadRequests.
    static std::shared_ptr<HTTPUploadRequest> create(const std::shared_ptr<ProxyManagerImpl>& manager,
                                                     const std::shared_ptr<DownloadAndPlayFile>& file, bool internal);
    ~HTTPUploadRequest() override;

    bool didReceiveGetRequest(HTTPConnection& connection, const HTTPServerRequestPtr& request,
                              const pf::HTTPMessagePtr& message);
    void respondToPendingRequestWithHTTPCode(std::int64_t code);
    /// Answers 416 once the document's length shows the range cannot be served.
    void respondRangeNotSatisfiable();
    bool processOutgoingBytesWithStream(pf::SocketOutputStream& stream) override;
    bool didSendResponse(HTTPConnection& connection, HTTPServerRequest& request) override;
    void finishedRequest(HTTPConnection& connection, HTTPServerRequest& request) override;
    void removeThisRequest();
    void removeThisRequestAsync();
    void finalize();
    void setUploadRequestStatus(int status) {
        if (status != uploadRequestStatus) uploadRequestStatus = status;
    }

    /// The player's connection, while its request is pending.
    HTTPConnection* pendingConnection() const;
    bool hasPendingRequest() const { return !pendingRequest_.expired(); }
    /// Asks the player's connection to write.
    void askConnectionToWrite();
    /// The byte the player still needs next.
    std::int64_t nextNeededByte() const { return pendingRequestRangeStart + bytesSent; }
    /// Called by the shared buffer when another request took it: resend those bytes later.
    void stepBack(std::int64_t droppedBytes);

    int uploadRequestStatus = kUploadRequestCreated;
    ReadContext readContext;
    bool pendingRequestHasRange = false;
    bool pendingRequestIsHead = false;
    std::int64_t pendingRequestRangeStart = 0;
    std::int64_t pendingRequestRangeEnd = 0;
    std::int64_t pendingRequestResponseHTTPCode = 0;
    std::int64_t pendingRequestResponseHeaderBytes = 0;
    std::int64_t pendingRequestResponseHeaderBytesSent = 0;
    int internalUploadRequest = 0;
    std::int64_t bytesSent = 0;
    double lastUploadActivityTime = 0;
    double incomingRequestTime = 0;
    double timeOfLastSend = 0;
    bool ostreamWriteError = false;

private:
    HTTPUploadRequest() = default;
    std::int64_t formatResponseHeader();
    bool sendBytesFromBufferToStream(pf::SocketOutputStream& stream);
    void prepareToSendBody();
    bool sendDataBody(pf::SocketOutputStream& stream);
    long read(std::uint8_t* buffer, std::int64_t maxLength);
    /// Sends what may be sent now straight from the local file: the count, 0
    /// when nothing may be or the socket took nothing, -1 after a failed
    /// write, kUploadCannotSendFromFile when the file cannot be sent so.
    long sendFromFile(pf::SocketOutputStream& stream);
    void deleteRequestOnThread();
    void deleteRequestOnThreadAsync();
    bool finishIfComplete();
    void releaseSendBufferIfOwned();
    void noteSent(long written);

    std::int64_t ordinal_ = 0;
    std::weak_ptr<ProxyManagerImpl> proxyManager_;
    std::weak_ptr<DownloadAndPlayFile> downloadFile_;
    std::weak_ptr<HTTPServerRequest> pendingRequest_;
    bool sendsFromFile_ = false;  // the body goes from the file to the socket without the send buffer
    bool continuationQueued_ = false;
    bool deleteQueued_ = false;
};

using HTTPUploadRequestPtr = std::shared_ptr<HTTPUploadRequest>;
