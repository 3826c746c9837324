/*
 * Puts a window of its own over the application's and runs a navigation stack in it, whose root is
 * a column of buttons that bring the application back or push another screen. One function-local
 * state holds the home window and a weak pointer to the application's; show() fills it, and the
 * other calls read it. The Editor screen builds a document picker for the mode whose button was
 * tapped, makes itself the delegate and writes the outcome into the label under its buttons.
 * show() has to run before openApplication() can bring a window back, since only show() records
 * which one that is.
 */
#include "platform/ui/HomeScreen.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/Home.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/DocumentPickerViewController.h"
#include "platform/ui/InstalledExtensions.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/internal/HomeApps.h"

namespace pf {

namespace {

constexpr double kRowHeight = 44;
constexpr double kTopInset = 64;
constexpr char kEditorNoteText[] = "A note written in the Editor.\n";

// The home window is owned here, so its navigation stack survives while it is hidden. The
// application's window is only observed: the home screen must not keep it alive.
struct HomeState {
    std::shared_ptr<Window> window;
    std::weak_ptr<Window> application;
};

HomeState& state() {
    static HomeState s;
    return s;
}

/// A column of buttons under the bar, and a label under them.
std::shared_ptr<Label> layOutButtons(const std::shared_ptr<View>& view,
                                     const std::vector<std::pair<std::string, std::function<void()>>>& buttons) {
    const double width = view->bounds().size.width;
    // With four buttons the rows start at 64, 108, 152 and 196 and y ends at 240, so the label
    // starts at 248. Taking y + 16 from the view's height leaves 8 points free below it. Frames
    // are computed once from the view's bounds, so the view needs its size before this call.
    double y = kTopInset;
    for (const auto& [title, action] : buttons) {
        auto button = Button::buttonWithType(ButtonType::System);
        button->setTitle(title);
        button->setFrame(Rect(16, y, width - 32, kRowHeight));
        button->addTarget(action, kControlEventTouchUpInside);
        view->addSubview(button);
        y += kRowHeight;
    }
    auto label = std::make_shared<Label>(Rect(16, y + 8, width - 32, view->bounds().size.height - y - 16));
    label->setNumberOfLines(0);
    view->addSubview(label);
    return label;
}

/// The Editor: a note of its own, and the document picker in its four modes.
class EditorViewController final : public ViewController, public DocumentPickerDelegate {
public:
    EditorViewController() { setTitle("Editor"); }
    std::string className() const override { return "EditorViewController"; }

    void loadView() override {
        auto view = std::make_shared<View>(Screen::mainScreen()->bounds());
        view->setBackgroundColor(Color::whiteColor());
        // The buttons keep these actions and the controller keeps the buttons through its view, so
        // a strong pointer here would form a cycle. A tap after the controller is gone does
        // nothing.
        std::weak_ptr<EditorViewController> weak = self<EditorViewController>();
        auto mode = [weak](DocumentPickerMode m) {
            return [weak, m] {
                if (auto me = weak.lock()) me->present(m);
            };
        };
        result_ = layOutButtons(view, {{"Open", mode(DocumentPickerMode::Open)},
                                       {"Import", mode(DocumentPickerMode::Import)},
                                       {"Export", mode(DocumentPickerMode::ExportToService)},
                                       {"Move", mode(DocumentPickerMode::MoveToService)}});
        result_->setText("Nothing picked yet");
        setView(view);
    }

    // Shows the mode, the path and, for a regular file, its size: importing an untouched Editor
    // note ends in "30 bytes". A null URL leaves the path empty and skips the size.
    void didPickDocumentAtURL(const std::shared_ptr<DocumentPickerViewController>& picker, const URLPtr& url) override {
        std::string text = std::string(modeName(picker->documentPickerMode())) + ": " + (url ? url->path() : "");
        std::error_code error;
        if (url && std::filesystem::is_regular_file(url->path(), error))
            text += "\n" + std::to_string(std::filesystem::file_size(url->path(), error)) + " bytes";
        if (result_) result_->setText(text);
    }
    void documentPickerWasCancelled(const std::shared_ptr<DocumentPickerViewController>& picker) override {
        if (result_) result_->setText(std::string(modeName(picker->documentPickerMode())) + ": cancelled");
    }

private:
    static const char* modeName(DocumentPickerMode mode) {
        switch (mode) {
            case DocumentPickerMode::Open:
                return "Opened";
            case DocumentPickerMode::Import:
                return "Imported";
            case DocumentPickerMode::ExportToService:
                return "Exported";
            case DocumentPickerMode::MoveToService:
                return "Moved";
        }
        // Reached only by a value outside the four modes; the switch has no default, so a compiler
        // can warn when a mode is added.
        return "";
    }
    /// The Editor's own note, written anew for each export or move (a move takes it away).
    static URLPtr note() {
        const std::string folder = Home::root() + "/Documents/Editor";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::string path = folder + "/Editor note.txt";
        // A note already there is kept with whatever it holds; the text is written only when the
        // file is missing, as after a move. Binary mode keeps the newline a single byte on every
        // platform.
        if (!std::filesystem::exists(path, error)) std::ofstream(path, std::ios::binary) << kEditorNoteText;
        return URL::fileURLWithPath(path);
    }
    void present(DocumentPickerMode mode) {
        const auto provider = InstalledExtensions::find(kExtensionPointDocumentProvider);
        if (!provider) {
            if (result_) result_->setText("No document provider is installed");
            return;
        }
        std::shared_ptr<DocumentPickerViewController> picker;
        // Export and move hand over an existing file, so they start from the note; open and import
        // start from the types the provider accepts, or "public.data" when it lists none.
        if (mode == DocumentPickerMode::ExportToService || mode == DocumentPickerMode::MoveToService)
            picker = std::make_shared<DocumentPickerViewController>(note(), mode);
        else
            picker = std::make_shared<DocumentPickerViewController>(
                provider->documentTypes.empty() ? std::vector<std::string>{"public.data"} : provider->documentTypes,
                mode);
        picker->setProviderName(provider->title);
        picker->setDelegate(std::dynamic_pointer_cast<DocumentPickerDelegate>(self<EditorViewController>()));
        presentViewController(picker, true);
    }

    // Null until loadView() has run, which is why the methods that write to it test it first.
    std::shared_ptr<Label> result_;
};

class HomeViewController final : public ViewController {
public:
    HomeViewController() { setTitle("Home"); }
    std::string className() const override { return "HomeViewController"; }

    void loadView() override {
        auto view = std::make_shared<View>(Screen::mainScreen()->bounds());
        view->setBackgroundColor(Color::whiteColor());
        std::weak_ptr<HomeViewController> weak = self<HomeViewController>();
        // Takes a function that makes the controller, not the controller itself, so each tap
        // pushes a new one and nothing is built before it is wanted. Without a navigation
        // controller the tap is ignored.
        auto opens = [weak](std::function<std::shared_ptr<ViewController>()> make) {
            return [weak, make] {
                auto me = weak.lock();
                if (auto navigation = me ? me->navigationController() : nullptr)
                    navigation->pushViewController(make(), true);
            };
        };
        (void)layOutButtons(view, {{"Pelloran", [] { HomeScreen::openApplication(); }},
                                   {"Photos", opens(internal::makePhotosApp)},
                                   {"Files", opens(internal::makeFilesApp)},
                                   {"Editor", opens([] { return std::make_shared<EditorViewController>(); })}});
        setView(view);
    }
};

}  // namespace

void HomeScreen::show() {
    auto& s = state();
    auto key = Application::sharedApplication()->keyWindow();
    // When the home window is already key it must not be recorded, or openApplication() would
    // bring back the home screen in place of the application.
    if (key && key != s.window) s.application = key;
    if (!s.window) {
        s.window = Window::create(Screen::mainScreen()->bounds());
        s.window->setRootViewController(NavigationController::create(std::make_shared<HomeViewController>()));
    } else if (auto navigation = std::dynamic_pointer_cast<NavigationController>(s.window->rootViewController())) {
        // The home button leaves the app open in front for the home screen itself, unless a
        // sheet is up there (an extension at work keeps what it was given).
        auto top = navigation->topViewController();
        // The hidden test must come before setHidden(false) below. Coming back from the
        // application, the window is still hidden, so the stack stays where the person left it;
        // only a press with the home window already showing pops to the root.
        if (!s.window->isHidden() && top && !top->presentedViewController())
            navigation->popToRootViewControllerAnimated(false);
    }
    s.window->setHidden(false);
    s.window->makeKeyAndVisible();
}

// Hides the home window but keeps it and its stack for the next show(). If no application window
// was recorded, or it has since been destroyed, hiding is all that happens.
void HomeScreen::openApplication() {
    auto& s = state();
    if (s.window) s.window->setHidden(true);
    if (auto application = s.application.lock()) application->makeKeyAndVisible();
}

bool HomeScreen::isShown() {
    const auto& s = state();
    return s.window && !s.window->isHidden();
}

std::shared_ptr<Window> HomeScreen::window() {
    return state().window;
}

}  // namespace pf
