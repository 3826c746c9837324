/*
 * Keeps a process-wide table of storyboard definitions by name, builds controllers from their
 * scenes and runs the segues between them. Looking up a name gives a new storyboard object that
 * shares the registered, immutable definition. An ordinary segue builds its destination first,
 * lets the source prepare, then performs; an unwind instead searches the controllers that already
 * exist. Each controller built here is handed its storyboard and scene identifier, which later
 * segue lookups compare against.
 */
#include "platform/ui/Storyboard.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/ViewController.h"

namespace pf {

namespace {

// A function-local static is built on first use, so registration from another file's static
// initialiser works whatever the initialisation order. Access to the map itself is not locked.
std::map<std::string, std::shared_ptr<const Storyboard::Definition>>& storyboardRegistry() {
    static std::map<std::string, std::shared_ptr<const Storyboard::Definition>> storyboards;
    return storyboards;
}

}  // namespace

void Storyboard::registerStoryboard(const std::string& name, Definition definition) {
    // Registering a name again replaces the entry. Storyboard objects already handed out keep the
    // old definition through their own shared_ptr, and the same holds after unregistering.
    storyboardRegistry()[name] = std::make_shared<const Definition>(std::move(definition));
}

void Storyboard::unregisterStoryboard(const std::string& name) {
    storyboardRegistry().erase(name);
}
void Storyboard::removeAll() {
    storyboardRegistry().clear();
}

bool Storyboard::exists(const std::string& name) {
    return storyboardRegistry().count(name) != 0;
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

// Scenes are searched in order, so the first of two equal identifiers wins. An empty builder, or
// one that returns null, gives null without the warning that an unknown identifier gets.
std::shared_ptr<ViewController> Storyboard::instantiateViewControllerWithIdentifier(const std::string& identifier) {
    for (auto& [id, builder] : definition_->scenes) {
        if (id != identifier) continue;
        auto controller = builder ? builder() : nullptr;
        if (!controller) return nullptr;
        // Done before awake so that code run there can already find the storyboard.
        // shared_from_this requires this object to be owned by a shared_ptr, as those from
        // storyboardWithName are.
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
        // Identifiers are matched within the source's scene, so two scenes may use the same one.
        // The first match in definition order is performed and the search stops.
        if (s.source != source->sceneIdentifier() || s.identifier != identifier) continue;
        // Unwind branches off before anything is built, because its destination field names an
        // action and not a scene.
        if (s.kind == SegueKind::Unwind) {
            performUnwind(source, s, sender);
            return;
        }
        auto destination = instantiateViewControllerWithIdentifier(s.destination);
        if (!destination) return;
        auto segue = std::make_shared<StoryboardSegue>(identifier, source, destination, s.kind, s.perform);
        segue->sender = sender;
        // The destination exists but has not been shown yet, so this is where the source can pass
        // data to it.
        source->prepareForSegue(segue, sender);
        segue->perform();
        return;
    }
    UIRuntime::warn("Receiver " + source->className() + " has no segue with identifier '" + identifier + "'");
}

void Storyboard::performEmbedSegues(const std::shared_ptr<ViewController>& source) {
    if (!source) return;
    for (auto& s : definition_->segues) {
        if (s.kind != SegueKind::Embed || s.source != source->sceneIdentifier()) continue;
        auto destination = instantiateViewControllerWithIdentifier(s.destination);
        // A scene that cannot be built is skipped and the remaining embeds still run, unlike
        // performSegue, which gives up.
        if (!destination) continue;
        auto segue = std::make_shared<StoryboardSegue>(s.identifier, source, destination, s.kind, s.perform);
        source->prepareForSegue(segue, nullptr);
        segue->perform();
    }
}

namespace {

/// The controllers an unwind from `source` may reach, nearest first.
std::vector<std::shared_ptr<ViewController>> unwindCandidates(const std::shared_ptr<ViewController>& source) {
    std::vector<std::shared_ptr<ViewController>> out;
    // Climbs from the source to its parent, or to its presenter where there is no parent. For C on
    // top of a navigation stack A, B, C that P presented, the order is B, A, the navigation
    // controller, then P.
    for (auto c = source; c;
         c = c->parentViewController() ? c->parentViewController() : c->presentingViewController()) {
        if (c != source) out.push_back(c);
        auto parent = c->parentViewController();
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(parent)) {
            const auto& stack = nav->viewControllers();
            auto at = std::find(stack.begin(), stack.end(), c);
            // The reverse iterator made from C's position starts at the element just before it, so
            // this walks down the stack from B to A and leaves out C and whatever lies above it.
            for (auto it = std::make_reverse_iterator(at); it != stack.rend(); ++it) out.push_back(*it);
        }
    }
    return out;
}

}  // namespace

void Storyboard::performUnwind(const std::shared_ptr<ViewController>& source, const SegueDefinition& definition,
                               const ObjectPtr& sender) {
    // The first candidate that accepts the action becomes the destination, and the rest are not
    // asked.
    for (const auto& candidate : unwindCandidates(source)) {
        if (!candidate->canPerformUnwindSegueAction(definition.destination, source, sender)) continue;
        auto segue = std::make_shared<StoryboardSegue>(definition.identifier, source, candidate, SegueKind::Unwind,
                                                       definition.perform);
        segue->sender = sender;
        source->prepareForSegue(segue, sender);
        // The action runs while the source is still in place; the transition back starts after it
        // returns.
        candidate->performUnwindSegueAction(definition.destination, segue);
        segue->perform();
        return;
    }
    UIRuntime::warn("No controller answers the unwind action '" + definition.destination + "' of segue '" +
                    definition.identifier + "'");
}

bool Storyboard::triggerSegue(const std::shared_ptr<ViewController>& source, const std::string& identifier,
                              const ObjectPtr& sender) {
    // Only the source's consent decides the result: true means the segue was allowed and handed
    // on, even if performSegue then finds no match and warns.
    if (!source || !source->shouldPerformSegueWithIdentifier(identifier, sender)) return false;
    performSegue(source, identifier, sender);
    return true;
}

}  // namespace pf
