#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/ui/Geometry.h"

namespace pf {

/// A named layout resource: a builder written in code standing for an
/// interface file. The builder makes the top-level objects and wires the
/// owner's outlets; loading sizes frameless top-level views to the design
/// size and then calls awakeFromNib on every view and controller it made.
class Nib : public Object {
public:
    using Builder = std::function<std::vector<ObjectPtr>(const ObjectPtr& owner)>;

    static void registerNib(const std::string& name, Size designSize, Builder builder);
    static void unregisterNib(const std::string& name);
    static void removeAll();
    static bool exists(const std::string& name);
    /// Zero for a name not registered.
    static Size designSize(const std::string& name);

    /// The top-level objects; none (with a warning) for a name not registered.
    static std::vector<ObjectPtr> loadNibNamed(const std::string& name, const ObjectPtr& owner);
    /// Null for a name not registered.
    static std::shared_ptr<Nib> nibWithNibName(const std::string& name);
    std::vector<ObjectPtr> instantiateWithOwner(const ObjectPtr& owner) const { return loadNibNamed(name_, owner); }
    const std::string& name() const { return name_; }

    explicit Nib(std::string name) : name_(std::move(name)) {}

    /// A view as read from a layout resource: the view that takes its place
    /// (awakeAfterUsingCoder), or the view itself. Builders pass the views of
    /// custom classes through it before adding and wiring them.
    template <class T>
    static std::shared_ptr<T> decoded(const std::shared_ptr<T>& view) {
        if (!view) return view;
        if (auto replacement = std::dynamic_pointer_cast<T>(view->awakeAfterUsingCoder())) return replacement;
        return view;
    }

    /// Calls awakeFromNib on what a layout resource built (views with their subviews, controllers).
    static void awake(const std::vector<ObjectPtr>& objects);

private:
    std::string name_;
};

}  // namespace pf
