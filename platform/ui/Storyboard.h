#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/ui/StoryboardSegue.h"

namespace pf {

class ViewController;

/// A named storyboard: scenes (controllers made by builders written in code,
/// by identifier), the initial one and the segues between them.
class Storyboard : public Object, public std::enable_shared_from_this<Storyboard> {
public:
    using SceneBuilder = std::function<std::shared_ptr<ViewController>()>;
    struct SegueDefinition {
        std::string source;  ///< scene identifier
        std::string identifier;
        std::string destination;  ///< scene identifier; an unwind segue's action
        SegueKind kind = SegueKind::Show;
        std::function<void(StoryboardSegue&)> perform;
    };
    struct Definition {
        std::string initialScene;
        std::vector<std::pair<std::string, SceneBuilder>> scenes;
        std::vector<SegueDefinition> segues;
    };

    static void registerStoryboard(const std::string& name, Definition definition);
    static void unregisterStoryboard(const std::string& name);
    static void removeAll();
    static bool exists(const std::string& name);
    /// Null (with a warning) for a name not registered.
    static std::shared_ptr<Storyboard> storyboardWithName(const std::string& name);

    const std::string& name() const { return name_; }
    /// Null when the storyboard has no initial scene.
    std::shared_ptr<ViewController> instantiateInitialViewController();
    /// Null (with a warning) for an unknown identifier.
    std::shared_ptr<ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);

    /// The segue `identifier` of the source's scene: prepareForSegue, then
    /// perform. An unwind segue finds its destination first: the nearest
    /// controller below the source in its navigation stack, then up its
    /// parents and presenters, that can perform the action; the destination
    /// hears the action after prepareForSegue and before the way back. Without
    /// one nothing happens.
    void performSegue(const std::shared_ptr<ViewController>& source, const std::string& identifier,
                      const ObjectPtr& sender);
    /// A segue set off by a control or a cell: asks shouldPerformSegueWithIdentifier first. False when refused.
    bool triggerSegue(const std::shared_ptr<ViewController>& source, const std::string& identifier,
                      const ObjectPtr& sender);
    /// The embed segues of the source's scene, in definition order (its view
    /// loading calls this before viewDidLoad).
    void performEmbedSegues(const std::shared_ptr<ViewController>& source);

    Storyboard(std::string name, std::shared_ptr<const Definition> definition)
        : name_(std::move(name)), definition_(std::move(definition)) {}

private:
    void performUnwind(const std::shared_ptr<ViewController>& source, const SegueDefinition& definition,
                       const ObjectPtr& sender);

    std::string name_;
    std::shared_ptr<const Definition> definition_;
};

}  // namespace pf
