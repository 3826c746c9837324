/*
 * Runs an extension's process: a reader thread takes messages off the host's channel, checks them,
 * and hands each call to the principal or, for the UI call, to the main run loop, which the main
 * thread turns until the channel ends. Answers go back through a CallReply, shared by the copies
 * of a call's reply function, so that a call gets one answer whichever thread sends it.
 * Connections are confined before the principal is made. At the end the principal is told, the
 * channel is shut down and the reader is joined, in that order.
 */
#include "platform/system/ExtensionMain.h"
#include "platform/system/ProgramOptions.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/net/ConnectionGuard.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/system/CaptiveNetwork.h"
#include "platform/system/ExtensionChannel.h"
#include "platform/system/ExtensionHost.h"
#include "platform/system/SystemLog.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenConsole.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/UITestDriver.h"

namespace pf {

namespace {

// An id of -1 matches no waiting caller, since the host's nextId_ starts at 1.
void replyWithError(ExtensionChannel& channel, long id, ExtensionErrorCode code, const std::string& reason) {
    const ErrorPtr error = Error::create(kExtensionErrorDomain, code, {{"reason", reason}});
    channel.write(
        {{kExtensionMessageIdKey, id}, {kExtensionMessageErrorKey, ExtensionChannel::dictionaryFromError(*error)}});
}

/// One call's reply, sent once: a second is a defect of the principal,
/// logged and dropped; a reply dropped unsent answers the call as lost.
class CallReply {
public:
    CallReply(std::shared_ptr<ExtensionChannel> channel, long id, std::string call)
        : channel_(std::move(channel)), id_(id), call_(std::move(call)) {}
    ~CallReply() {
        // exchange sets the flag and returns its former value in one step, so this branch runs
        // only when send never did. It is reached when the last reply function holding this object
        // is gone, and the host hears of it then instead of sitting out its bound, 120 seconds by
        // default.
        if (!sent_.exchange(true)) {
            SystemLog::log("Extension: the reply to \"" + call_ + "\" was dropped without being sent");
            replyWithError(*channel_, id_, kExtensionErrorCompletionLost, "the extension lost the call");
        }
    }
    void send(const std::optional<Dictionary>& result, const ErrorPtr& error) {
        // Of two threads answering together, just one sees false here and writes.
        if (sent_.exchange(true)) {
            SystemLog::log("Extension: a second reply to \"" + call_ + "\" was dropped");
            return;
        }
        // An error wins over a result: guardedCompletion in FileProviderExtension.cpp passes an
        // empty dictionary along with its error, and the error alone goes out. With neither, the
        // host gets an empty result.
        if (error) {
            channel_->write({{kExtensionMessageIdKey, id_},
                             {kExtensionMessageErrorKey, ExtensionChannel::dictionaryFromError(*error)}});
        } else {
            channel_->write(
                {{kExtensionMessageIdKey, id_}, {kExtensionMessageResultKey, result.value_or(Dictionary())}});
        }
    }

private:
    // Shared, so that a principal answering late still has a channel object to write to.
    std::shared_ptr<ExtensionChannel> channel_;
    long id_;
    std::string call_;
    std::atomic<bool> sent_{false};
};

bool isLoopbackAddress(const std::string& address) {
    in_addr v4{};
    if (::inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return ::inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// A host that keeps its extensions on the machine says so: nothing connects
// outside loopback, and multicast DNS (refused with it) stays off.
void confineConnectionsWhenAsked() {
    const char* asked = std::getenv("PELLORAN_EXTENSION_CONNECTIONS");
    if (!asked || std::string(asked) != "loopback") return;
    setConnectionGuard([](const std::string& host, const std::string& address, std::uint16_t port) {
        // The address decides, not the name; host serves for the log line alone.
        if (isLoopbackAddress(address)) return true;
        SystemLog::log("Extension: a connection outside loopback was refused: " + host + " (" + address + ":" +
                       std::to_string(port) + ")");
        return false;
    });
}

int channelDescriptor() {
    const char* named = std::getenv("PELLORAN_EXTENSION_FD");
    if (!named || !*named) return -1;
    char* end = nullptr;
    const long fd = std::strtol(named, &end, 10);
    // "3" gives 3, while "3x" stops strtol at the x and gives -1. F_GETFD changes nothing and
    // fails on a descriptor that is not open, so a stale number ends in status 2.
    if (*end != '\0' || fd < 0 || ::fcntl(static_cast<int>(fd), F_GETFD) < 0) return -1;
    return static_cast<int>(fd);
}

/// A UI channel command: run as the screen console runs a typed line, on the
/// main thread; the reply says whether it found its target and what the
/// screen shows after it.
void runUICommand(const std::string& line, const ExtensionPrincipal::Reply& reply) {
    static constexpr char kWait[] = "wait ";
    static constexpr char kGone[] = "gone ";
    static constexpr char kChanged[] = "changed ";
    // Each branch posts a block to the main run loop and returns, so the reader thread can take
    // the next message while a wait is pending. The blocks copy what they use, since this
    // function's arguments may be gone when they run.
    if (line == kExtensionUIFrameCommand) {
        RunLoop::main().perform([reply] {
            // One renderer for the process: it draws what changed since the last frame.
            static ScreenRenderer renderer;
            // When the screen cannot be rendered or encoded, the reply still goes out with the
            // text and the views, without the frame key.
            Dictionary result{{kExtensionUIFoundKey, true}, {kExtensionUIScreenKey, UITestDriver::screenText()}};
            if (auto bitmap = renderer.renderFrame())
                if (auto png = ImagePNGRepresentation(*Image::imageWithBitmap(bitmap, Screen::mainScreen()->scale())))
                    result.set(kExtensionUIFrameKey, Data(std::move(*png)));
            // Where each text is drawn, so that the host's page can show a person where to touch.
            Array views;
            for (const auto& shown : renderer.shownTexts(true))
                views.push_back(Dictionary{{"text", shown.text},
                                           {"x", shown.frame.minX()},
                                           {"y", shown.frame.minY()},
                                           {"width", shown.frame.width()},
                                           {"height", shown.frame.height()}});
            result.set(kExtensionUIViewsKey, std::move(views));
            reply(result, nullptr);
        });
        return;
    }
    if (line.rfind(std::string(kExtensionUITouchCommand) + " ", 0) == 0) {
        // sizeof counts the terminating zero, which here makes up for the space: "touch" gives 6,
        // so "touch 10 20" leaves "10 20".
        std::istringstream numbers(line.substr(sizeof kExtensionUITouchCommand));
        double x = 0, y = 0;
        const bool read = static_cast<bool>(numbers >> x >> y);
        RunLoop::main().perform([read, x, y, reply] {
            if (read) {
                ScreenInput input;
                input.pointerDown(Point{x, y});
                input.pointerUp(Point{x, y});
            }
            // "found" says that two numbers were read, not that anything lay under the point.
            reply(Dictionary{{kExtensionUIFoundKey, read}, {kExtensionUIScreenKey, UITestDriver::screenText()}},
                  nullptr);
        });
        return;
    }
    // A bare "changed" compares with an empty text, so it is answered as soon as the screen text
    // is not empty.
    if (line.rfind(kChanged, 0) == 0 || line == "changed") {
        // Answered once the screen text differs from the one given (at once when it already does).
        const std::string seen = line.size() > sizeof kChanged - 1 ? line.substr(sizeof kChanged - 1) : std::string();
        RunLoop::main().perform([seen, reply] {
            // The watch holds its callback, the callback holds this struct, and the struct holds
            // the watch: the ring lasts until the block posted with the answer resets the watch.
            struct Waiting {
                std::unique_ptr<ScreenTextWatch> watch;
                bool answered = false;
            };
            auto waiting = std::make_shared<Waiting>();
            auto answer = [seen, reply, waiting](const std::string& text) {
                if (waiting->answered || text == seen) return;
                waiting->answered = true;
                reply(Dictionary{{kExtensionUIFoundKey, true}, {kExtensionUIScreenKey, text}}, nullptr);
                // Posted rather than done here, because the watch may be the one calling, and
                // destroying it would destroy this callback while it runs. After an answer given
                // without a watch, the reset finds null and does nothing.
                RunLoop::main().perform([waiting] { waiting->watch.reset(); });
            };
            answer(UITestDriver::screenText());
            if (!waiting->answered) waiting->watch = std::make_unique<ScreenTextWatch>(answer);
        });
        return;
    }
    const bool shows = line.rfind(kWait, 0) == 0;
    // Both prefixes are five characters long, so one offset cuts either: "gone Saving" leaves
    // "Saving". A prefix of another length would need its own offset.
    if (shows || line.rfind(kGone, 0) == 0) {
        // Answered once the screen shows the text (or no longer shows it): checked as the screen changes, never polled.
        const std::string wanted = line.substr(sizeof kWait - 1);
        RunLoop::main().perform([wanted, shows, reply] {
            struct Waiting {
                std::unique_ptr<ScreenTextWatch> watch;
                bool answered = false;
            };
            auto waiting = std::make_shared<Waiting>();
            waiting->watch =
                std::make_unique<ScreenTextWatch>([wanted, shows, reply, waiting](const std::string& text) {
                    // For "gone Saving", shows is false: while the screen holds "Saving" the find
                    // gives true, which differs from shows, and the wait goes on.
                    if (waiting->answered || (text.find(wanted) != std::string::npos) != shows) return;
                    waiting->answered = true;
                    reply(Dictionary{{kExtensionUIFoundKey, true}, {kExtensionUIScreenKey, text}}, nullptr);
                    RunLoop::main().perform([waiting] { waiting->watch.reset(); });
                });
        });
        return;
    }
    // Lines that match no branch above go to the console, "screen" among them. printed is declared
    // before console, whose two callbacks refer to it, so it is destroyed after it.
    RunLoop::main().perform([line, reply] {
        std::string printed;
        auto console = ScreenConsole::create(
            "extension", [&printed](const std::string& out) { printed += out + "\n"; },
            [&printed](const std::string& err) { printed += err + "\n"; });
        const bool found = console->run(line);
        reply(Dictionary{{kExtensionUIFoundKey, found},
                         {kExtensionUIScreenKey, UITestDriver::screenText()},
                         {kExtensionUIOutputKey, printed}},
              nullptr);
    });
}

}  // namespace

int ExtensionMain(const ExtensionPrincipalFactory& principalFactory) {
    RunLoop::designateMainThread();
    const int fd = channelDescriptor();
    if (fd < 0) {
        std::fprintf(stderr, "extension: no host channel (PELLORAN_EXTENSION_FD)\n");
        return 2;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);  // the programs it starts do not hold the host's channel
    auto channel = std::make_shared<ExtensionChannel>(fd);
    // Done before the factory runs, so that connections the principal opens while being made are
    // already confined.
    confineConnectionsWhenAsked();
    // On the Wi-Fi network of the host's phone.
    if (const char* ssid = std::getenv(kExtensionWiFiVariable); ssid && *ssid)
        CaptiveNetwork::setCurrentSSID(std::string(ssid));
    if (const char* services = std::getenv(kExtensionNetworkServicesVariable); services && *services)
        InMemoryServiceRegistry::install()->announce(InMemoryServiceRegistry::announcementsOfText(services));
    std::shared_ptr<ExtensionPrincipal> principal = principalFactory ? principalFactory() : nullptr;
    // A null factory ends here too. No reader thread exists yet, so there is nothing to join.
    if (!principal) return 3;

    // The reader holds a reference to this flag, so the join below must come before it leaves
    // scope.
    std::atomic<bool> ended{false};
    auto endSource = RunLoopSource::create([] { RunLoop::main().stop(); });
    // Added before the reader starts, so that a channel closed at once still has a source in the
    // loop to signal.
    RunLoop::main().addSource(endSource, RunLoop::kDefaultMode);

    std::thread reader([channel, principal, endSource, &ended] {
        for (;;) {
            ExtensionChannel::ReadResult read = channel->read();
            if (read.status == ExtensionChannel::ReadStatus::NotArchive) {
                replyWithError(*channel, -1, kExtensionErrorBadMessage, "not a keyed archive of a dictionary");
                continue;
            }
            // Any other status leaves the loop and so ends the extension.
            if (read.status != ExtensionChannel::ReadStatus::Message) break;
            const Value& id = read.message[kExtensionMessageIdKey];
            const Value& call = read.message[kExtensionMessageCallKey];
            const Value& arguments = read.message[kExtensionMessageArgumentsKey];
            // Without a usable id the error can go only to -1; the next check already answers
            // under the call's own id. A boolean is turned away as an id.
            if (!id.isNumber() || id.isBool()) {
                replyWithError(*channel, -1, kExtensionErrorBadMessage, "a call without an id");
                continue;
            }
            const long number = static_cast<long>(id.integerValue());
            if (!call.isString() || (!arguments.isNone() && !arguments.isDictionary())) {
                replyWithError(*channel, number, kExtensionErrorBadMessage, "a call without a name or arguments");
                continue;
            }
            // From here on the call is answered through this object, which the copies of the
            // lambdas below keep alive.
            auto reply = std::make_shared<CallReply>(channel, number, *call.string());
            if (*call.string() == kExtensionUICall) {
                // One arm is a temporary, so the conditional makes a new Value, and binding it to
                // the reference keeps it alive to the end of this block.
                const Value& line =
                    arguments.isDictionary() ? (*arguments.dictionary())[kExtensionUICommandKey] : Value();
                runUICommand(line.isString() ? *line.string() : std::string("screen"),
                             [reply](const std::optional<Dictionary>& result, const ErrorPtr& error) {
                                 reply->send(result, error);
                             });
                continue;
            }
            // Runs on this thread, so the next message is read only once it returns.
            principal->handleCall(*call.string(), arguments.dictionary() ? *arguments.dictionary() : Dictionary(),
                                  [reply](const std::optional<Dictionary>& result, const ErrorPtr& error) {
                                      reply->send(result, error);
                                  });
        }
        // Set before the signal: the main thread tests it each time run returns, and if it still
        // read false it would run the loop again with no further signal to come.
        ended = true;
        endSource->signal();
        RunLoop::main().wakeUp();
    });

    while (!ended.load()) RunLoop::main().run();
    // The reader has left its loop by now, so no new call reaches the principal, though work it
    // started on other threads may still be answering.
    principal->extensionWillEnd();
    channel->shutdown();
    // Destroying a std::thread that was not joined would terminate the program.
    reader.join();
    RunLoop::main().removeSource(endSource, RunLoop::kDefaultMode);
    std::fflush(stdout);
    std::fflush(stderr);
    return 0;
}

std::optional<int> ExtensionCommonOptions(int& argc, char** argv, const char* name, const char* summary) {
    const ProgramHelp help{
        name,
        summary,
        "[OPTION]...",
        "An extension's program, started by its host with the extension channel as its\n"
        "descriptor 3; it answers the host's calls until the host lets go. It is not\n"
        "meant to be started by hand.",
        {},
        {{"PELLORAN_EXTENSION_FD", "the descriptor of the host's channel (3)"},
         {"PELLORAN_EXTENSION_CONNECTIONS", "\"loopback\": the process connects to loopback addresses only"},
         {"PELLORAN_BUNDLE", "the extension's bundle folder"},
         {"PELLORAN_HOME", "the folder holding the application's home"},
         {"PELLORAN_KEYCHAIN_KEY", "the key that encrypts the keychain file"},
         {"PELLORAN_KEYCHAIN_FILE", "a file holding that key"}},
        "What the host's channel left it with: 0 when the host let go, 2 without a channel."};
    // Common options are answered before the check for leftovers, so --help gives its own status
    // and not a usage error. nullopt tells the program to go on.
    if (auto answered = takeCommonOptions(argc, argv, help)) return answered;
    if (argc > 1) return usageError(help);
    return std::nullopt;
}

}  // namespace pf
