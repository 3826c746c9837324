/*
 * Registers storyboards whose scenes are built by small functions that make placeholder screens. A
 * builder writes the storyboard name and the scene identifier into the screen it makes, so the
 * caller can tell where that screen came from. A name that is already registered is left alone.
 */
#include "app/casting/VLCastPlaybackStandIns.h"

#include <memory>

#include "app/foundation/VLInterfaceTexts.h"
#include "app/playback/VLPlayPatterns.h"
#include "platform/ui/Storyboard.h"

namespace {

template <class Screen>
pf::Storyboard::SceneBuilder castStandInScene(std::string storyboard, std::string identifier) {
    // Both strings are captured by copy, because the builder runs after this function has
    // returned. Each run makes a new screen.
    return [storyboard, identifier]() -> std::shared_ptr<pf::ViewController> {
        auto screen = std::make_shared<Screen>();
        screen->storyboardName = storyboard;
        screen->storyboardIdentifier = identifier;
        return screen;
    };
}

void registerCastStandInBoard(const std::string& name, pf::Storyboard::Definition definition) {
    // A real storyboard of that name, once one lands, stays.
    if (!pf::Storyboard::exists(name)) pf::Storyboard::registerStoryboard(name, std::move(definition));
}

}  // namespace

void VLRegisterCastPlaybackStandIns() {
    for (const char* name : {kVLRemoteStreamingStoryboardiPhone, kVLRemoteStreamingStoryboardiPad}) {
        pf::Storyboard::Definition remote;
        remote.scenes.emplace_back(kVLVideoRemoteStreamingViewControllerStoryboardID,
                                   castStandInScene<VLVideoRemoteStreamingViewController>(
                                       name, kVLVideoRemoteStreamingViewControllerStoryboardID));
        registerCastStandInBoard(name, std::move(remote));
    }
    pf::Storyboard::Definition playing;
    // The initial scene and its entry in the scene list share this one string, so the two cannot
    // drift apart.
    playing.initialScene = "VLChromecastPlayingViewController";
    playing.scenes.emplace_back(playing.initialScene, castStandInScene<VLChromecastPlayingViewController>(
                                                          kVLChromecastStreamingStoryboard, playing.initialScene));
    registerCastStandInBoard(kVLChromecastStreamingStoryboard, std::move(playing));
}
