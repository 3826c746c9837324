/*
 * Maps names to builder functions in one process-wide table and runs a builder to make its
 * objects. Loading builds first, then sizes the views that have no size, and wakes the objects
 * last, so awakeFromNib sees final frames.
 */
#include "platform/ui/Nib.h"

#include <map>

#include "platform/ui/UIRuntime.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace pf {

namespace {

struct NibEntry {
    Size designSize;
    Nib::Builder builder;
};

// Built on first use, so names can be registered from static initializers in other source files.
std::map<std::string, NibEntry>& nibRegistry() {
    static std::map<std::string, NibEntry> nibs;
    return nibs;
}

void awakeTree(View& view) {
    // Subviews wake before their parent. The copy keeps the loop valid if awakeFromNib adds or
    // removes views.
    for (auto& s : std::vector<ViewPtr>(view.subviews())) awakeTree(*s);
    view.awakeFromNib();
}

}  // namespace

void Nib::registerNib(const std::string& name, Size designSize, Builder builder) {
    // Registering a name again replaces its entry.
    nibRegistry()[name] = {designSize, std::move(builder)};
}

void Nib::unregisterNib(const std::string& name) {
    nibRegistry().erase(name);
}
void Nib::removeAll() {
    nibRegistry().clear();
}
bool Nib::exists(const std::string& name) {
    return nibRegistry().count(name) != 0;
}

Size Nib::designSize(const std::string& name) {
    auto it = nibRegistry().find(name);
    return it == nibRegistry().end() ? Size{} : it->second.designSize;
}

std::vector<ObjectPtr> Nib::loadNibNamed(const std::string& name, const ObjectPtr& owner) {
    auto it = nibRegistry().find(name);
    if (it == nibRegistry().end() || !it->second.builder) {
        UIRuntime::warn("Could not load the layout resource named \"" + name + "\"");
        return {};
    }
    // Copied because the builder may itself register or remove names, which could destroy the
    // entry while it runs.
    auto entry = it->second;
    auto objects = entry.builder(owner);
    for (auto& o : objects)
        if (auto v = std::dynamic_pointer_cast<View>(o); v && v->bounds().size == Size{})
            v->setFrame(Rect(v->frame().origin, entry.designSize));
    awake(objects);
    return objects;
}

std::shared_ptr<Nib> Nib::nibWithNibName(const std::string& name) {
    if (!exists(name)) return nullptr;
    return std::make_shared<Nib>(name);
}

void Nib::awake(const std::vector<ObjectPtr>& objects) {
    for (auto& o : objects) {
        // A controller is woken alone; its view is not walked here.
        if (auto v = std::dynamic_pointer_cast<View>(o))
            awakeTree(*v);
        else if (auto c = std::dynamic_pointer_cast<ViewController>(o))
            c->awakeFromNib();
    }
}

}  // namespace pf
