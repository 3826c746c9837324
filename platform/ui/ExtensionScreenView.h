#pragma once

// What a host shows while one of its sheets is handed to an extension: the
// extension's own screen, as its process shows it, over the sheet. The text
// is mirrored as it changes there; the picture is the frame the extension's
// process draws with the screen renderer, fetched after each change. While
// it is shown in front, the console's commands and the screen's touches go
// to the extension. An extension that does not answer within
// kAnswerBound (kStartBound at first) is ended, which ends its request: the host's screen comes
// back and says so (tellExtensionEnded).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/View.h"

namespace pf {

class ExtensionHost;
class Image;
class ViewController;

class ExtensionScreenView : public View {
public:
    /// How long a command or a touch may wait for the extension, in seconds (real time).
    static constexpr double kAnswerBound = 15;
    /// How long the first look may wait: the process may be starting (slow under a sanitizer on a loaded machine).
    static constexpr double kStartBound = 60;

    ExtensionScreenView(std::shared_ptr<ExtensionHost> host, std::string title, const Rect& frame);
    ~ExtensionScreenView() override;
    /// Covers `sheet` (whose own parts it hides) and starts mirroring.
    static std::shared_ptr<ExtensionScreenView> showOver(const std::shared_ptr<View>& sheet,
                                                         std::shared_ptr<ExtensionHost> host, std::string title);
    /// The one shown in front, if any (main thread).
    static std::shared_ptr<ExtensionScreenView> front();

    /// Runs one console line in the extension's process, off the main
    /// thread; `print` gets what the extension's console printed, on the
    /// main thread. An extension that does not answer is ended.
    void runCommand(const std::string& line, std::function<void(const std::string&)> print);
    /// A touch at the point of this view, as the extension's screen has it.
    void touchAt(Point point);
    /// The request ended: mirroring stops and the view leaves its sheet.
    void stop();

    /// The last text the extension's screen showed.
    std::string extensionText() const;
    /// What the extension's screen shows where, as its last frame had it, in this view's coordinates.
    struct ShownPart {
        std::string text;
        Rect frame;
    };
    std::vector<ShownPart> shownParts() const;
    std::string screenText() const override;
    bool screenTextIncludesSubviews() const override { return false; }
    void drawRect(const Rect& rect) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    std::string className() const override { return "ExtensionScreenView"; }

private:
    void startMirroring();
    void mirrored(const std::string& text, std::shared_ptr<Image> frame, std::vector<ShownPart> parts);
    /// The extension did not answer in time: it is ended.
    void unanswered();

    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::string title_;
    std::string text_;
    std::shared_ptr<Image> frame_;
    /// In the extension's screen points.
    std::vector<ShownPart> parts_;
};

/// Whether the request's error says the extension's process ended (or was ended) before it answered.
bool extensionEndedUnexpectedly(const ErrorPtr& error);
/// The host's word after such an end, over `presenter`.
void tellExtensionEnded(const std::shared_ptr<ViewController>& presenter, const std::string& title);

}  // namespace pf
