#include "platform/ui/Storyboard.h"

#include <map>

#include "platform/ui/Nib.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/ViewController.h"

namespace pf {

namespace {

std::map<std::string, std::shared_ptr<const Storyboard::Definition>>& storyboardRegistry() {
    static std::map<std::string, std::shared_ptr<const Storyboard::Definition>> storyboards;
    return storyboards;
}

}  // namespace

void Storyboard::registerStoryboard(const std::string& name, Definition definition) {
    storyboardRegistry()[name] = std::make_shared<const Definition>(std::move(definition));
}

void Storyboard::unregisterStoryboard(const std::string& name) {
    storyboardRegistry().erase(name);
}
void Storyboard::removeAll() {
    storyboardRegistry().clear();
}

std::shared_ptr<Storyboard> Storyboard::storyboardWithName(const std::string& name) {
    auto it = storyboardRegistry().find(name);
    if (it == storyboardRegistry().end()) {
        UIRuntime::warn("Could not find a storyboard named \"" + name + "\"");
        return nullptr;
    }
    return std::make_shared<Storyboard>(name, it->second);
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() {
    if (definition_->initialScene.empty()) return nullptr;
    return instantiateViewControllerWithIdentifier(definition_->initialScene);
}

std::shared_ptr<ViewController> Storyboard::instantiateViewControllerWithIdentifier(const std::string& identifier) {
    for (auto& [id, builder] : definition_->scenes) {
        if (id != identifier) continue;
        auto controller = builder ? builder() : nullptr;
        if (!controller) return nullptr;
        controller->setStoryboard(shared_from_this(), identifier);
        Nib::awake({controller});
        return controller;
    }
    UIRuntime::warn("Storyboard \"" + name_ + "\" doesn't contain a view controller with identifier '" + identifier +
                    "'");
    return nullptr;
}

void Storyboard::performSegue(const std::shared_ptr<ViewController>& source, const std::string& identifier,
                              const ObjectPtr& sender) {
    if (!source) return;
    for (auto& s : definition_->segues) {
        if (s.source != source->sceneIdentifier() || s.identifier != identifier) continue;
        auto destination = instantiateViewControllerWithIdentifier(s.destination);
        if (!destination) return;
        auto segue = std::make_shared<StoryboardSegue>(identifier, source, destination, s.kind, s.perform);
        segue->sender = sender;
        source->prepareForSegue(segue, sender);
        segue->perform();
        return;
    }
    UIRuntime::warn("Receiver " + source->className() + " has no segue with identifier '" + identifier + "'");
}

bool Storyboard::triggerSegue(const std::shared_ptr<ViewController>& source, const std::string& identifier,
                              const ObjectPtr& sender) {
    if (!source || !source->shouldPerformSegueWithIdentifier(identifier, sender)) return false;
    performSegue(source, identifier, sender);
    return true;
}

}  // namespace pf
