#include "platform/ui/ScreenServer.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioOutput.h"
#include "platform/system/SystemLog.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/internal/ImageCodecs.h"
#include "platform/ui/internal/ScreenMedia.h"
#include "platform/ui/internal/ScreenPage.h"
#include "platform/ui/internal/ScreenPageEvents.h"

namespace pf {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

/// A request's header may take this much; its body nothing worth reading.
constexpr std::size_t kHeaderLimit = 8 * 1024;
constexpr std::size_t kBodyLimit = 1024;
/// A request must arrive whole within this.
constexpr auto kRequestTimeout = std::chrono::seconds(30);
void logDrop(const std::string& why) {
    SystemLog::log("screen: dropped a page message (" + why + ")");
}

std::string viewsJSON(const ScreenRenderer& renderer) {
    nlohmann::json views = nlohmann::json::array();
    for (const auto& shown : renderer.shownTexts()) {
        views.push_back({{"text", shown.text},
                         {"frame",
                          {{"x", shown.frame.minX()},
                           {"y", shown.frame.minY()},
                           {"width", shown.frame.width()},
                           {"height", shown.frame.height()}}}});
    }
    const auto screen = Screen::mainScreen();
    const Rect b = screen->bounds();
    nlohmann::json out = {{"screen", {{"width", b.width()}, {"height", b.height()}, {"scale", screen->scale()}}},
                          {"views", std::move(views)}};
    // Text a view shows may be any bytes: replaced, never a failure.
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

class WebSocketSession;
class HttpSession;
class ScreenSoundListener;

/// The counts the server keeps, shared with its sessions, which may outlive it by a little.
struct ServerStats {
    std::atomic<std::size_t> buffered{0};
    std::atomic<long> dropped{0};
    std::atomic<long> encoded{0};
    std::atomic<long> motion{0};
    std::atomic<long> delivered{0};
};

}  // namespace

struct ScreenServer::Core : std::enable_shared_from_this<ScreenServer::Core> {
    asio::io_context io{1};
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
    tcp::acceptor acceptor{io};
    std::thread thread;
    int port = 0;
    // Main thread only.
    ScreenRenderer* renderer = nullptr;
    ScreenInput* input = nullptr;
    bool stopped = false;

    // The server's thread only.
    std::vector<std::weak_ptr<WebSocketSession>> pages;
    std::vector<std::weak_ptr<HttpSession>> requests;
    /// The newest frame encoded, and its number: all of it, or (when `latestBase`
    /// is not 0) only what changed since frame `latestBase`, which `latestFull` then holds whole.
    Bytes latest;
    std::uint64_t latestSeq = 0;
    std::uint64_t latestBase = 0;
    std::shared_ptr<const Bitmap> latestBitmap;
    bool latestMotion = false;
    Bytes latestFull;
    std::string shape;
    /// Pages that play the sound.
    int soundPages = 0;

    // Any thread: the newest frame, not encoded until a page can take it.
    std::mutex mutex;
    std::shared_ptr<const Bitmap> pendingFrame;
    std::string pendingShape;
    bool pendingMotion = false;
    /// What changed since the frame encoded last (pixels); none: all of it.
    std::optional<Rect> pendingChanged;
    bool encodePosted = false;
    /// Hears the players while a page plays the sound.
    std::shared_ptr<ScreenSoundListener> sound;

    std::shared_ptr<ServerStats> stats = std::make_shared<ServerStats>();

    void accept();
    /// A new frame from the renderer (main thread): pages take it when their sockets can.
    void publish(std::shared_ptr<const Bitmap> frame, std::string shape, bool motion = false,
                 std::optional<Rect> changed = std::nullopt);
    /// A page began or stopped playing the sound (the server's thread).
    void soundPageChanged(bool on);
    /// Sound for the pages that play it (the server's thread).
    void sendSound(const std::shared_ptr<const std::vector<std::uint8_t>>& samples, const std::string& control);
    void frameArrived();
    /// What a page that has frame `*had` is sent next (none when it has the
    /// newest), encoded only now that a page can take it: only the part that
    /// changed when the page drew the frame before and `parts` it takes, else
    /// the whole frame. `*had` becomes the frame sent.
    Bytes freshFrame(std::uint64_t* had, bool parts);
    void encodePending();
    /// The newest frame whole: PNG, or JPEG while a movie plays.
    Bytes encodeWhole(const Bitmap& frame, bool motion);
    bool hasPendingFrame() {
        std::lock_guard lock(mutex);
        return pendingFrame != nullptr;
    }
    void closeAll();

    /// Runs `work` on the main loop with the renderer and input, unless the server stopped meanwhile.
    template <class F>
    void onMain(F work) {
        RunLoop::main().perform([weak = weak_from_this(), work = std::move(work)]() mutable {
            auto core = weak.lock();
            if (!core || core->stopped) return;
            work(*core);
        });
    }
};

namespace {

std::string screenShape() {
    const auto screen = Screen::mainScreen();
    const Rect b = screen->bounds();
    return nlohmann::json{{"type", "screen"}, {"width", b.width()}, {"height", b.height()}, {"scale", screen->scale()}}
        .dump();
}

/// One page's WebSocket: frames out, newest only; events in.
class WebSocketSession : public std::enable_shared_from_this<WebSocketSession> {
public:
    WebSocketSession(ScreenServer::Core& core, beast::tcp_stream&& stream, bool takes)
        : core_(core), stats_(core.stats), ws_(std::move(stream)), takes_(takes) {}
    ~WebSocketSession() { release(); }

    void run(http::request<http::string_body> request) {
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
        // Pings keep an idle page's connection, and find a dead one.
        timeouts.idle_timeout = std::chrono::seconds(60);
        timeouts.keep_alive_pings = true;
        ws_.set_option(timeouts);
        ws_.read_message_max(ScreenServer::kMaxReadBytes);
        ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return;
            self->open_ = true;
            self->core_.pages.push_back(self);
            self->text_.push_back(self->core_.shape.empty() ? screenShape() : self->core_.shape);
            self->frameDirty_ = true;
            self->read();
            self->write();
            // A page that comes before the first frame asks for one.
            if (!self->core_.latest && !self->core_.hasPendingFrame())
                self->core_.onMain([](ScreenServer::Core& core) {
                    if (auto frame = core.renderer->currentFrame()) core.publish(frame, screenShape());
                });
        });
    }

    /// A newer frame is there: encoded and sent once the socket takes it.
    void frameReady() {
        frameDirty_ = true;
        write();
    }
    void shapeChanged(const std::string& shape) {
        text_.push_back(shape);
        write();
    }
    /// Sound, in order, ahead of frames; a page that falls behind loses its oldest samples.
    void sound(const std::shared_ptr<const std::vector<std::uint8_t>>& samples, const std::string& control) {
        if (!soundOn_ || !open_) return;
        if (samples) {
            soundBytes_ += samples->size();
            while (soundBytes_ > internal::kScreenMaxQueuedSoundBytes && !sound_.empty()) {
                auto oldest =
                    std::find_if(sound_.begin(), sound_.end(), [](const auto& m) { return m.samples != nullptr; });
                if (oldest == sound_.end()) break;
                soundBytes_ -= oldest->samples->size();
                sound_.erase(oldest);
            }
        }
        sound_.push_back({samples, control});
        write();
    }
    void close() {
        open_ = false;
        setSoundOn(false);
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        // The stream's close also cancels its timers.
        beast::get_lowest_layer(ws_).close();
    }

private:
    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                // A message past the read limit, a connection cut in the middle of one, or the end.
                if (ec == websocket::error::buffer_overflow || ec == websocket::error::message_too_big) {
                    self->stats_->dropped.fetch_add(1);
                    logDrop("longer than " + std::to_string(ScreenServer::kMaxReadBytes) + " bytes");
                } else if (ec == websocket::condition::protocol_violation) {
                    // Text that is not UTF-8, or a frame no page sends: the connection is failed.
                    self->stats_->dropped.fetch_add(1);
                    logDrop("not a WebSocket frame a page sends: " + ec.message());
                } else if (ec != websocket::error::closed && ec != asio::error::operation_aborted &&
                           self->buffer_.size() > 0) {
                    self->stats_->dropped.fetch_add(1);
                    logDrop("cut off");
                }
                self->close();
                return;
            }
            self->take();
            self->read();
        });
    }

    void take() {
        const std::size_t size = buffer_.size();
        std::string message = beast::buffers_to_string(buffer_.data());
        buffer_.consume(size);
        std::string what;
        std::optional<internal::ScreenPageEvent> event;
        if (!ws_.got_text()) {
            what = "binary";
        } else if (size > ScreenServer::kMaxMessageBytes) {
            what = std::to_string(size) + " bytes";
        } else if (auto media = internal::parseScreenMediaMessage(message)) {
            return takeMedia(*media);
        } else {
            event = internal::parseScreenPageEvent(message, &what);
        }
        if (!event) {
            stats_->dropped.fetch_add(1);
            logDrop(what);
            return;
        }
        core_.onMain([e = *event](ScreenServer::Core& core) {
            core.stats->delivered.fetch_add(1);
            internal::deliverScreenPageEvent(*core.input, e);
        });
    }

    void takeMedia(const internal::ScreenMediaMessage& m) {
        switch (m.kind) {
            case internal::ScreenMediaMessage::Kind::Taken:
                if (untaken_ > 0) --untaken_;
                return write();
            case internal::ScreenMediaMessage::Kind::SoundOn:
                return setSoundOn(true);
            case internal::ScreenMediaMessage::Kind::SoundOff:
                return setSoundOn(false);
        }
    }

    void setSoundOn(bool on) {
        if (on == soundOn_) return;
        soundOn_ = on;
        if (!on) {
            sound_.clear();
            soundBytes_ = 0;
        }
        core_.soundPageChanged(on);
    }

    /// The next sound message, if any: true when one went out.
    bool writeSound() {
        if (sound_.empty()) return false;
        auto next = std::move(sound_.front());
        sound_.pop_front();
        writing_ = true;
        if (next.samples) {
            soundBytes_ -= next.samples->size();
            ws_.binary(true);
            ws_.async_write(asio::buffer(*next.samples),
                            [self = shared_from_this(), keep = next.samples](beast::error_code ec, std::size_t) {
                                self->writing_ = false;
                                if (ec) return self->close();
                                self->write();
                            });
        } else {
            auto text = std::make_shared<std::string>(std::move(next.control));
            ws_.text(true);
            ws_.async_write(asio::buffer(*text), [self = shared_from_this(), text](beast::error_code ec, std::size_t) {
                self->writing_ = false;
                if (ec) return self->close();
                self->write();
            });
        }
        return true;
    }

    void write() {
        if (writing_ || !open_) return;
        if (writeSound()) return;
        if (!text_.empty()) {
            auto message = std::make_shared<std::string>(std::move(text_.front()));
            text_.pop_front();
            writing_ = true;
            ws_.text(true);
            ws_.async_write(asio::buffer(*message),
                            [self = shared_from_this(), message](beast::error_code ec, std::size_t) {
                                self->writing_ = false;
                                if (ec) return self->close();
                                self->write();
                            });
            return;
        }
        if (!frameDirty_) return;
        // A page that says what it took gets no frame while it has not taken the last.
        if (takes_ && untaken_ >= internal::kScreenFramesInFlight) return;
        frameDirty_ = false;
        inFlight_ = core_.freshFrame(&had_, takes_);
        if (!inFlight_) return;
        if (takes_) ++untaken_;
        stats_->buffered.fetch_add(inFlight_->size());
        writing_ = true;
        ws_.binary(true);
        ws_.async_write(asio::buffer(*inFlight_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->writing_ = false;
            self->release();
            if (ec) return self->close();
            self->write();
        });
    }

    void release() {
        if (inFlight_) stats_->buffered.fetch_sub(inFlight_->size());
        inFlight_.reset();
    }

    // The core only in handlers, which never run once the server stopped; the counts also in the destructor.
    ScreenServer::Core& core_;
    std::shared_ptr<ServerStats> stats_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    std::deque<std::string> text_;
    Bytes inFlight_;
    bool frameDirty_ = false;
    bool writing_ = false;
    bool open_ = false;
    const bool takes_;
    int untaken_ = 0;
    // The number of the frame the page was sent last.
    std::uint64_t had_ = 0;
    struct SoundMessage {
        std::shared_ptr<const std::vector<std::uint8_t>> samples;
        std::string control;
    };
    bool soundOn_ = false;
    std::deque<SoundMessage> sound_;
    std::size_t soundBytes_ = 0;
};

/// The players' sound, passed to the server's thread for the pages that play it.
class ScreenSoundListener final : public AudioListener {
public:
    explicit ScreenSoundListener(std::weak_ptr<ScreenServer::Core> core) : core_(std::move(core)) {}
    void audioPlayed(long stream, const std::int16_t* samples, std::size_t frames, double mediaTime) override {
        post(std::make_shared<const std::vector<std::uint8_t>>(
                 internal::screenSoundMessage(stream, samples, frames, mediaTime)),
             {});
    }
    void audioFlushed(long stream) override { post(nullptr, internal::screenSoundControl(stream, "flush")); }
    void audioEnded(long stream) override { post(nullptr, internal::screenSoundControl(stream, "end")); }

private:
    void post(std::shared_ptr<const std::vector<std::uint8_t>> samples, std::string control) {
        auto core = core_.lock();
        if (!core) return;
        asio::post(core->io, [weak = core_, samples = std::move(samples), control = std::move(control)] {
            if (auto c = weak.lock()) c->sendSound(samples, control);
        });
    }
    std::weak_ptr<ScreenServer::Core> core_;
};

/// One HTTP connection: the page, its script, the frame, the views, or the upgrade.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(ScreenServer::Core& core, tcp::socket&& socket) : core_(core), stream_(std::move(socket)) {}

    void run() {
        core_.requests.push_back(weak_from_this());
        read();
    }
    void close() {
        // Not gone before this returns, should the wait have been all that held it.
        const auto keep = std::move(waiting_);
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

private:
    void read() {
        parser_.emplace();
        parser_->header_limit(kHeaderLimit);
        parser_->body_limit(kBodyLimit);
        stream_.expires_after(kRequestTimeout);
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->close();
            self->handle(self->parser_->release());
        });
    }

    bool allowedHost(const http::request<http::string_body>& request) const {
        const std::string host(request[http::field::host]);
        const std::string port = std::to_string(core_.port);
        return host == "127.0.0.1:" + port || host == "localhost:" + port;
    }

    void handle(http::request<http::string_body> request) {
        if (!allowedHost(request)) return respond(request, http::status::forbidden, "text/plain", "forbidden\n");
        if (websocket::is_upgrade(request)) {
            // Only the page itself: the same origin as the host it was asked for.
            const std::string origin(request[http::field::origin]);
            const bool takes = request.target() == internal::kScreenEventsTakingPath;
            if ((request.target() != "/events" && !takes) ||
                origin != "http://" + std::string(request[http::field::host])) {
                SystemLog::log("screen: refused a WebSocket from origin \"" + origin + "\"");
                return respond(request, http::status::forbidden, "text/plain", "forbidden\n");
            }
            std::make_shared<WebSocketSession>(core_, std::move(stream_), takes)->run(std::move(request));
            return;
        }
        if (request.method() != http::verb::get && request.method() != http::verb::head)
            return respond(request, http::status::method_not_allowed, "text/plain", "GET only\n");
        const std::string target(request.target());
        if (target == "/" || target == "/index.html")
            return respond(request, http::status::ok, "text/html; charset=utf-8",
                           std::string(internal::screenPageHTML()));
        if (target == "/screen.js")
            return respond(request, http::status::ok, "text/javascript; charset=utf-8",
                           std::string(internal::screenPageScript()));
        if (target == "/media.js")
            return respond(request, http::status::ok, "text/javascript; charset=utf-8",
                           std::string(internal::screenMediaScript()));
        if (target == "/input.js")
            return respond(request, http::status::ok, "text/javascript; charset=utf-8",
                           std::string(internal::screenInputScript()));
        if (target == "/sound-worklet.js")
            return respond(request, http::status::ok, "text/javascript; charset=utf-8",
                           std::string(internal::screenSoundWorklet()));
        // These two are the kit's: asked on the main loop, answered here. The
        // session keeps itself meanwhile; the main loop holds it only weakly.
        if (target == "/frame.png") {
            waiting_ = shared_from_this();
            core_.onMain([weak = weak_from_this(), request = std::move(request)](ScreenServer::Core& core) mutable {
                asio::post(core.io, [weak, frame = core.renderer->currentFrame(), request = std::move(request)] {
                    auto self = weak.lock();
                    if (!self) return;
                    self->waiting_.reset();
                    const std::vector<std::uint8_t> png =
                        frame ? encodeScreenFrame(*frame) : std::vector<std::uint8_t>{};
                    if (png.empty())
                        return self->respond(request, http::status::service_unavailable, "text/plain", "no frame\n");
                    self->respond(request, http::status::ok, "image/png", std::string(png.begin(), png.end()));
                });
            });
            return;
        }
        if (target == "/views.json") {
            waiting_ = shared_from_this();
            core_.onMain([weak = weak_from_this(), request = std::move(request)](ScreenServer::Core& core) mutable {
                asio::post(core.io, [weak, json = viewsJSON(*core.renderer), request = std::move(request)] {
                    auto self = weak.lock();
                    if (!self) return;
                    self->waiting_.reset();
                    self->respond(request, http::status::ok, "application/json", json);
                });
            });
            return;
        }
        respond(request, http::status::not_found, "text/plain", "not found\n");
    }

    void respond(const http::request<http::string_body>& request, http::status status, const char* type,
                 std::string body) {
        auto response = std::make_shared<http::response<http::string_body>>(status, request.version());
        response->set(http::field::content_type, type);
        response->set(http::field::cache_control, "no-store");
        response->keep_alive(request.keep_alive() && status != http::status::forbidden);
        if (request.method() == http::verb::head) {
            response->content_length(body.size());
        } else {
            response->body() = std::move(body);
            response->prepare_payload();
        }
        // The read's deadline also counted the connection's idle time and the main loop's answer: the answer
        // gets its own.
        stream_.expires_after(kRequestTimeout);
        http::async_write(stream_, *response, [self = shared_from_this(), response](beast::error_code ec, std::size_t) {
            if (ec || !response->keep_alive()) return self->close();
            self->read();
        });
    }

    ScreenServer::Core& core_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    /// Itself, while the main loop works out its answer.
    std::shared_ptr<HttpSession> waiting_;
};

}  // namespace

void ScreenServer::Core::accept() {
    // Not a share of the core: a pending accept is destroyed with the io_context, which the core owns.
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec) return;
        beast::error_code ignored;
        socket.set_option(asio::socket_base::send_buffer_size(kSendBufferBytes), ignored);
        socket.set_option(tcp::no_delay(true), ignored);
        std::erase_if(requests, [](const auto& w) { return w.expired(); });
        std::make_shared<HttpSession>(*this, std::move(socket))->run();
        accept();
    });
}

void ScreenServer::Core::publish(std::shared_ptr<const Bitmap> frame, std::string frameShape, bool motion,
                                 std::optional<Rect> changed) {
    if (!frame) return;
    std::lock_guard lock(mutex);
    // A frame not encoded yet is replaced: what changed since the one encoded last is what both changed.
    if (pendingFrame && changed) changed = pendingChanged ? pendingChanged->unionWith(*changed) : pendingChanged;
    pendingChanged = changed;
    pendingFrame = std::move(frame);
    pendingShape = std::move(frameShape);
    pendingMotion = motion;
    if (encodePosted) return;
    encodePosted = true;
    asio::post(io, [weak = weak_from_this()] {
        if (auto core = weak.lock()) core->frameArrived();
    });
}

void ScreenServer::Core::frameArrived() {
    std::string frameShape;
    {
        std::lock_guard lock(mutex);
        frameShape = pendingShape;
        encodePosted = false;
    }
    const bool reshaped = !frameShape.empty() && frameShape != shape;
    if (reshaped) shape = frameShape;
    std::erase_if(pages, [](const auto& w) { return w.expired(); });
    for (const auto& weak : pages)
        if (auto page = weak.lock()) {
            if (reshaped) page->shapeChanged(shape);
            page->frameReady();
        }
}

Bytes ScreenServer::Core::encodeWhole(const Bitmap& frame, bool motion) {
    // A playing movie's frames as JPEG: a tenth of the bytes and of the time of PNG, and the page decodes either.
    std::vector<std::uint8_t> encoded;
    if (motion) {
        if (auto jpeg = internal::encodeJPEG(frame, internal::kScreenMotionQuality)) encoded = std::move(*jpeg);
    }
    if (encoded.empty()) encoded = encodeScreenFrame(frame);
    if (encoded.empty()) return nullptr;
    stats->encoded.fetch_add(1);
    if (motion) stats->motion.fetch_add(1);
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(encoded));
}

void ScreenServer::Core::encodePending() {
    std::shared_ptr<const Bitmap> frame;
    bool motion = false;
    std::optional<Rect> changed;
    {
        std::lock_guard lock(mutex);
        frame = std::move(pendingFrame);
        pendingFrame.reset();
        motion = pendingMotion;
        changed = pendingChanged;
        pendingChanged.reset();
    }
    if (!frame) return;
    const bool sameShape =
        latestBitmap && latestBitmap->width() == frame->width() && latestBitmap->height() == frame->height();
    if (changed && sameShape && (changed->isNull() || changed->isEmpty())) {
        // Nothing on the screen differs from the frame before.
        latestBitmap = std::move(frame);
        return;
    }
    if (changed && sameShape) {
        const Rect part = *changed;
        auto jpeg = internal::encodeJPEGPart(*frame, std::lround(part.minX()), std::lround(part.minY()),
                                             std::lround(part.width()), std::lround(part.height()),
                                             internal::kScreenMotionQuality);
        if (jpeg) {
            stats->encoded.fetch_add(1);
            if (motion) stats->motion.fetch_add(1);
            latest = std::make_shared<const std::vector<std::uint8_t>>(
                internal::screenRegionMessage(std::lround(part.minX()), std::lround(part.minY()), *jpeg));
            latestBase = latestSeq;
            ++latestSeq;
            latestBitmap = std::move(frame);
            latestMotion = motion;
            latestFull.reset();
            return;
        }
    }
    auto whole = encodeWhole(*frame, motion);
    if (!whole) return;
    latest = whole;
    latestFull = whole;
    latestBase = 0;
    ++latestSeq;
    latestBitmap = std::move(frame);
    latestMotion = motion;
}

Bytes ScreenServer::Core::freshFrame(std::uint64_t* had, bool parts) {
    encodePending();
    if (!latest || *had == latestSeq) return nullptr;
    if (latestBase != 0 && (!parts || *had != latestBase)) {
        // A page that missed the frame the part changes gets all of it.
        if (!latestFull && latestBitmap) latestFull = encodeWhole(*latestBitmap, latestMotion);
        if (!latestFull) return nullptr;
        *had = latestSeq;
        return latestFull;
    }
    *had = latestSeq;
    return latest;
}

void ScreenServer::Core::soundPageChanged(bool on) {
    const bool before = soundPages > 0;
    soundPages = std::max(0, soundPages + (on ? 1 : -1));
    const bool after = soundPages > 0;
    if (before == after) return;
    // Heard only while a page plays it: without one the players keep no samples.
    if (after) {
        if (!sound) sound = std::make_shared<ScreenSoundListener>(weak_from_this());
        AudioOutput::shared().addListener(sound);
    } else if (sound) {
        AudioOutput::shared().removeListener(sound);
    }
}

void ScreenServer::Core::sendSound(const std::shared_ptr<const std::vector<std::uint8_t>>& samples,
                                   const std::string& control) {
    for (const auto& weak : pages)
        if (auto page = weak.lock()) page->sound(samples, control);
}

void ScreenServer::Core::closeAll() {
    beast::error_code ignored;
    acceptor.close(ignored);
    for (const auto& weak : pages)
        if (auto page = weak.lock()) page->close();
    for (const auto& weak : requests)
        if (auto request = weak.lock()) request->close();
    pages.clear();
    requests.clear();
    latest.reset();
    latestFull.reset();
    latestBitmap.reset();
    if (sound) AudioOutput::shared().removeListener(sound);
    soundPages = 0;
    work.reset();
    // Timers of closed streams need not run out: what is left is destroyed with the io_context.
    io.stop();
}

ScreenServer::ScreenServer(std::shared_ptr<Core> core) : core_(std::move(core)) {}

std::unique_ptr<ScreenServer> ScreenServer::start(const std::string& address, int port, ScreenRenderer& renderer,
                                                  ScreenInput& input, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // The page drives the application: it is served to this machine alone.
    if (address != kAddress) return fail("the screen is served on " + std::string(kAddress) + " only, not " + address);
    if (port < 0 || port > 65535) return fail("no port " + std::to_string(port));
    auto core = std::make_shared<Core>();
    beast::error_code ec;
    const tcp::endpoint endpoint(asio::ip::make_address_v4(kAddress), static_cast<unsigned short>(port));
    core->acceptor.open(endpoint.protocol(), ec);
    if (!ec) core->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) core->acceptor.bind(endpoint, ec);
    if (!ec) core->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return fail("cannot listen on " + std::string(kAddress) + ":" + std::to_string(port) + ": " + ec.message());
    core->port = core->acceptor.local_endpoint().port();
    core->renderer = &renderer;
    core->input = &input;
    std::weak_ptr<Core> weak = core;
    renderer.setFrameHandler([weak, &renderer](std::shared_ptr<const Bitmap> frame) {
        if (auto c = weak.lock(); c && !c->stopped)
            c->publish(std::move(frame), screenShape(), renderer.frameShowsMotion(), renderer.frameChangedRect());
    });
    core->accept();
    core->thread = std::thread([raw = core.get()] { raw->io.run(); });
    return std::unique_ptr<ScreenServer>(new ScreenServer(std::move(core)));
}

ScreenServer::~ScreenServer() {
    stop();
}

void ScreenServer::stop() {
    if (!core_ || core_->stopped) return;
    core_->stopped = true;
    core_->renderer->setFrameHandler({});
    asio::post(core_->io, [raw = core_.get()] { raw->closeAll(); });
    if (core_->thread.joinable()) core_->thread.join();
}

int ScreenServer::port() const {
    return core_->port;
}

std::string ScreenServer::url() const {
    return "http://" + std::string(kAddress) + ":" + std::to_string(core_->port) + "/";
}

std::size_t ScreenServer::bufferedFrameBytes() const {
    return core_->stats->buffered.load();
}

long ScreenServer::droppedMessages() const {
    return core_->stats->dropped.load();
}

long ScreenServer::framesEncoded() const {
    return core_->stats->encoded.load();
}

long ScreenServer::motionFramesEncoded() const {
    return core_->stats->motion.load();
}

long ScreenServer::eventsDelivered() const {
    return core_->stats->delivered.load();
}

}  // namespace pf
