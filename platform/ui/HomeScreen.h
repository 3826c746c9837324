#pragma once

// The phone's home screen, as the stand-in has it: a window over the
// application's from which a person opens the application again or one of
// the phone's other apps that use its extensions: "Photos" (the saved photos,
// shared through the share sheet), "Files" (the file provider's files). "Editor" presents the
// installed document provider's picker in each of its four modes (open,
// import, export and move of a note of its own) and shows what came back.
// They stand in for the phone's apps: plain, drawn with the kit.

#include <memory>

namespace pf {

class Window;

class HomeScreen {
public:
    /// The home screen in front (made the key window); the application's window stays beneath.
    /// Pressed again while one of its apps is in front, it goes back to the home screen itself.
    static void show();
    /// The application's window is key again and the home screen gone.
    static void openApplication();
    static bool isShown();
    /// The home screen's window (null before it is first shown).
    static std::shared_ptr<Window> window();
};

}  // namespace pf
