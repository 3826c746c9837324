/*
 * Registers the two moments scenes under the storyboard's name and hands back the storyboard found
 * under it. The timeline scene looks up the installed factory when it is made, not at
 * registration, so a factory set later still takes effect.
 */
#include "app/moments/VLMomentsStoryboard.h"

#include <mutex>

#include "app/core/VLMomentsNavigationController.h"
#include "app/moments/VLMomentsConstants.h"
#include "app/moments/VLMomentsViewController.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr char kMomentsNavigationScene[] = "VLMomentsNavigationController";

std::mutex& momentsFactoryMutex() {
    static std::mutex m;
    return m;
}

std::function<std::shared_ptr<pf::ViewController>()>& momentsTimelineFactory() {
    static std::function<std::shared_ptr<pf::ViewController>()> factory;
    return factory;
}

std::shared_ptr<pf::ViewController> makeMomentsTimeline() {
    std::function<std::shared_ptr<pf::ViewController>()> factory;
    {
        // The factory is copied under the lock and called after its release, so one that itself
        // installs another factory does not deadlock on this non-recursive mutex.
        std::lock_guard lock(momentsFactoryMutex());
        factory = momentsTimelineFactory();
    }
    return factory ? factory() : std::make_shared<VLMomentsViewController>();
}

}  // namespace

// An empty function brings back the default screen.
void VLMomentsSetTimelineScreenFactory(std::function<std::shared_ptr<pf::ViewController>()> factory) {
    std::lock_guard lock(momentsFactoryMutex());
    momentsTimelineFactory() = std::move(factory);
}

std::shared_ptr<pf::Storyboard> VLMomentsStoryboard() {
    pf::Storyboard::Definition d;
    d.initialScene = kMomentsNavigationScene;
    d.scenes = {
        {kMomentsNavigationScene, [] { return std::make_shared<VLMomentsNavigationController>(); }},
        {kVLMomentsViewControllerIdentifier, [] { return makeMomentsTimeline(); }},
    };
    pf::Storyboard::registerStoryboard(kVLMomentsStoryboardName, std::move(d));
    return pf::Storyboard::storyboardWithName(kVLMomentsStoryboardName);
}
