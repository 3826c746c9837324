#pragma once

// The screen shown in a browser: a page on the loopback address that shows
// the renderer's frames and sends back the pointer, wheel and keys.

#include <cstddef>
#include <memory>
#include <string>

namespace pf {

class ScreenInput;
class ScreenRenderer;

/// Serves, on 127.0.0.1 only, on a thread of its own:
///   GET /             the page (platform/ui/screen), which loads nothing from elsewhere;
///   GET /frame.png    the current frame;
///   GET /views.json   the views on screen with their screen text and frames, in points;
///   GET /media.js, /sound-worklet.js  the page's sound and its controls;
///   GET /input.js     the page's keyboard: typed, pasted and composed text, and keys;
///   WebSocket /events each new frame as one binary PNG message (JPEG while a
///                     movie plays), newest only (a slow reader skips frames,
///                     never queues them), and the page's pointer, wheel and
///                     key events as small JSON messages. On /events?taken
///                     the page says {"type":"taken"} once it drew a frame,
///                     and gets the next only then; when only a movie's
///                     picture changed since the frame it drew, the next is
///                     that part alone ("RGN1", its left and top in pixels,
///                     then JPEG), drawn over the last. A page that says
///                     {"type":"sound","on":true} also gets what the players
///                     play (binary "PCM1" messages, and "flush" and "end" of
///                     each stream as text) while it plays it.
/// Everything it does to the kit goes to the main run loop. Only the page
/// itself may drive the application: a request whose Host is not
/// 127.0.0.1:PORT or localhost:PORT, or a WebSocket upgrade whose Origin is
/// not that same origin, is refused with 403. A malformed or unknown message
/// is dropped and logged.
class ScreenServer {
public:
    /// The one address the server takes.
    static constexpr const char* kAddress = "127.0.0.1";
    /// The page's messages are a few dozen bytes; longer ones are dropped.
    static constexpr std::size_t kMaxMessageBytes = 1024;
    /// Past this a WebSocket message is not even read: the connection is closed.
    static constexpr std::size_t kMaxReadBytes = 64 * 1024;
    /// The kernel's queue towards one page stays short, so that frames wait
    /// here, where a newer one replaces them.
    static constexpr int kSendBufferBytes = 256 * 1024;

    /// Listens on `address`:`port` (port 0: a free one) for the renderer and
    /// input given, which stay the caller's and must outlive the server (all
    /// three on the main thread). Null, with the reason in `error`, when the
    /// address is not 127.0.0.1 or the port cannot be had.
    static std::unique_ptr<ScreenServer> start(const std::string& address, int port, ScreenRenderer& renderer,
                                               ScreenInput& input, std::string* error = nullptr);
    ~ScreenServer();
    ScreenServer(const ScreenServer&) = delete;
    ScreenServer& operator=(const ScreenServer&) = delete;

    int port() const;
    /// "http://127.0.0.1:PORT/".
    std::string url() const;
    /// Closes every connection and ends the server's thread (also on destruction). Main thread.
    void stop();

    // What it did, for tests; any thread.
    /// Frame bytes held for pages that were not yet handed to their sockets.
    std::size_t bufferedFrameBytes() const;
    /// Messages from pages that were dropped.
    long droppedMessages() const;
    /// Frames encoded for the pages.
    long framesEncoded() const;
    /// Of those, the frames of a playing movie, as JPEG.
    long motionFramesEncoded() const;
    /// Page events handed to the main run loop.
    long eventsDelivered() const;

    struct Core;

private:
    explicit ScreenServer(std::shared_ptr<Core> core);
    std::shared_ptr<Core> core_;
};

}  // namespace pf
