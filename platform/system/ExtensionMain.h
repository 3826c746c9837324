#pragma once

// The extension side of the host's channel (ExtensionHost.h): the program's
// main() hands its principal factory to ExtensionMain, which runs the main
// run loop, makes the principal there, hands it each call, and returns when
// the host closes the channel. Input that is not a call gets an error reply
// (id -1 when the message had none) and the channel goes on; a message cut
// short or too large ends it, as the end of input does.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace pf {

/// The UI channel: a host drives the extension's screens as a user would
/// (`ExtensionHost::ui`), one screen-console line a call ("tap TEXT",
/// "row N | TEXT", "type TEXT", "alert TITLE", "back", "screen"), or "wait
/// TEXT", answered once the screen shows the text, or "gone TEXT", once it
/// no longer does (a screen sliding away has left), or "changed TEXT",
/// once the whole screen text is other than TEXT. The reply
/// holds whether the target was found, the screen text after the command and
/// what the console printed. ExtensionMain answers it; principals never see it.
inline constexpr char kExtensionUICall[] = "pf.ui";
inline constexpr char kExtensionUICommandKey[] = "command";
inline constexpr char kExtensionUIFoundKey[] = "found";
inline constexpr char kExtensionUIScreenKey[] = "screen";
inline constexpr char kExtensionUIOutputKey[] = "output";
/// "frame": the reply also holds the screen as the screen renderer draws it
/// (PNG bytes) and, under "views", what it shows where: each a dictionary of
/// "text" and "x", "y", "width", "height" in the screen's points, front-most first.
inline constexpr char kExtensionUIFrameCommand[] = "frame";
inline constexpr char kExtensionUIFrameKey[] = "frame";
inline constexpr char kExtensionUIViewsKey[] = "views";
/// "touch X Y": a finger down and up at that point of the screen (points).
inline constexpr char kExtensionUITouchCommand[] = "touch";

class ExtensionPrincipal {
public:
    /// Answers one call, exactly once, from any thread: a result or an error.
    using Reply = std::function<void(const std::optional<Dictionary>& result, const ErrorPtr& error)>;
    virtual ~ExtensionPrincipal() = default;
    /// On the channel's reader thread; it must not block it for long.
    virtual void handleCall(const std::string& call, const Dictionary& arguments, Reply reply) = 0;
    /// The host closed the channel; on the main thread, before the loop ends.
    virtual void extensionWillEnd() {}
};

using ExtensionPrincipalFactory = std::function<std::shared_ptr<ExtensionPrincipal>()>;

/// Runs the extension; returns the program's exit status (2 without a channel).
/// With PELLORAN_EXTENSION_CONNECTIONS=loopback in its environment, the
/// process connects to loopback addresses only (ConnectionGuard.h), which also
/// keeps multicast DNS off.
/// Calls still running when the channel closes are abandoned: the caller
/// exits without waiting for them.
int ExtensionMain(const ExtensionPrincipalFactory& principalFactory);

/// An extension program's --help and --version (see ProgramOptions.h): the
/// exit status when one was asked for. The host starts it with no arguments.
std::optional<int> ExtensionCommonOptions(int& argc, char** argv, const char* name, const char* summary);

}  // namespace pf
