/*
 * Turns the host's named calls into work on files in the app group's storage folder. handleCall
 * checks the name, then the url argument, and runs the work on the main queue or on a new thread.
 * Completions given to the providing methods are wrapped by guardedCompletion, which sends one
 * reply and counts the lost and repeated ones. Identifiers are paths relative to the storage
 * folder, and the conversions in both directions turn away "." and ".." components.
 */
#include "platform/system/FileProviderExtension.h"

#include <thread>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/system/ExtensionChannel.h"
#include "platform/system/SystemLog.h"

namespace pf {

namespace {

// Takes a "file:" URL or an absolute path. A relative "docs/a.txt" or an empty string gives null,
// which handleCall answers with kExtensionErrorBadArguments.
URLPtr providerItemURL(const Dictionary& arguments) {
    const Value& given = arguments["url"];
    if (!given.isString() || given.string()->empty()) return nullptr;
    const std::string& text = *given.string();
    if (text.rfind("file:", 0) == 0) {
        URLPtr url = URL::URLWithString(text);
        return url && url->isFileURL() ? url : nullptr;
    }
    if (text.front() != '/') return nullptr;
    return URL::fileURLWithPath(text, false);
}

/// Splits a relative identifier into its components; none when one is "." or "..".
std::optional<std::vector<std::string>> providerIdentifierComponents(const std::string& identifier) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The <= lets the empty piece after a last slash be read and skipped: "a//b/" gives a and b.
    // Whole components are compared, so "a..b" passes.
    while (start <= identifier.size()) {
        std::size_t end = identifier.find('/', start);
        if (end == std::string::npos) end = identifier.size();
        std::string part = identifier.substr(start, end - start);
        if (part == "." || part == "..") return std::nullopt;
        if (!part.empty()) parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

}  // namespace

FileProviderExtension::FileProviderExtension() = default;
FileProviderExtension::~FileProviderExtension() = default;

// Null when the bundle names no group or the group has no container; both conversions below then
// return nothing.
URLPtr FileProviderExtension::documentStorageURL() const {
    const Value group = Bundle::mainBundle()->objectForInfoDictionaryKey("VLApplicationGroupContainerIdentifier");
    if (!group.isString()) return nullptr;
    URLPtr container =
        FileManager::defaultManager()->containerURLForSecurityApplicationGroupIdentifier(*group.string());
    return container ? container->URLByAppendingPathComponent(kStorageFolderName, true) : nullptr;
}

std::string FileProviderExtension::providerIdentifier() const {
    return Bundle::mainBundle()->bundleIdentifier().value_or("");
}

std::optional<std::string> FileProviderExtension::persistentIdentifierForItemAtURL(const URL& url) const {
    const URLPtr storage = documentStorageURL();
    if (!storage || !url.isFileURL()) return std::nullopt;
    // The added slash keeps siblings out: with the root "/g/S/", "/g/S/a/b.txt" gives "a/b.txt",
    // while "/g/S2/a" does not match. The folder itself has no identifier.
    const std::string root = storage->path() + "/";
    const std::string path = url.path();
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0) return std::nullopt;
    const std::string identifier = path.substr(root.size());
    if (!providerIdentifierComponents(identifier)) return std::nullopt;
    return identifier;
}

URLPtr FileProviderExtension::URLForItemWithPersistentIdentifier(const std::string& identifier) const {
    const URLPtr storage = documentStorageURL();
    const auto parts = providerIdentifierComponents(identifier);
    // An identifier such as "" or "/" has no parts and would name the storage folder itself, so it
    // gives null.
    if (!storage || !parts || parts->empty()) return nullptr;
    std::string path = storage->path();
    for (const std::string& part : *parts) path += "/" + part;
    return URL::fileURLWithPath(path, false);
}

// The placeholder sits beside its item: "/g/S/b.txt" gives "/g/S/.b.txt.placeholder".
URLPtr FileProviderExtension::placeholderURLForURL(const URL& url) {
    const URLPtr folder = url.URLByDeletingLastPathComponent();
    return folder ? folder->URLByAppendingPathComponent("." + url.lastPathComponent() + ".placeholder", false)
                  : nullptr;
}

bool FileProviderExtension::writePlaceholderAtURL(const URL& placeholderURL, const Dictionary& metadata,
                                                  ErrorPtr* error) {
    const std::string path = placeholderURL.path();
    const std::string folder = path.substr(0, path.rfind('/'));
    // The item's folder may not exist yet, and the list cannot be written without it.
    if (!FileManager::defaultManager()->createDirectoryAtPath(folder, true, {}, error)) return false;
    return PropertyList::writePropertyList(Value(metadata), path, PropertyList::Format::Binary, true, error);
}

// This base version answers with an error, so the host of a provider that does not override it
// still gets a reply.
void FileProviderExtension::providePlaceholderAtURL(const URLPtr&, Completion completion) {
    if (completion) completion(Error::create(kExtensionErrorDomain, kExtensionErrorUnknownCall));
}

void FileProviderExtension::startProvidingItemAtURL(const URLPtr&, Completion completion) {
    if (completion) completion(Error::create(kExtensionErrorDomain, kExtensionErrorUnknownCall));
}

// Does nothing here; handleCall still replies with the time taken.
void FileProviderExtension::itemChangedAtURL(const URLPtr&) {}

void FileProviderExtension::stopProvidingItemAtURL(const URLPtr&) {}

FileProviderExtension::Completion FileProviderExtension::guardedCompletion(const std::string& call, Reply reply) {
    // Shared by the copies of the completion: the last one gone without a
    // call is the lost completion.
    struct Guard {
        std::string call;
        Reply reply;
        // Shared counters instead of a pointer to the extension, so that a completion kept longer
        // than the extension can still count.
        std::shared_ptr<std::atomic<long>> lost, repeated;
        std::atomic<bool> called{false};
        ~Guard() {
            // This body runs before the members are destroyed, so the reply goes out while reply
            // still holds its CallReply, whose own destructor then finds it sent and adds no
            // second answer.
            if (called.load()) return;
            lost->fetch_add(1);
            SystemLog::log("FileProviderExtension: the completion of \"" + call + "\" was dropped without a call");
            reply(std::nullopt, Error::create(kExtensionErrorDomain, kExtensionErrorCompletionLost));
        }
    };
    auto guard = std::make_shared<Guard>();
    guard->call = call;
    guard->reply = std::move(reply);
    guard->lost = lost_;
    guard->repeated = repeated_;
    return [guard](const ErrorPtr& error) {
        if (guard->called.exchange(true)) {
            guard->repeated->fetch_add(1);
            SystemLog::log("FileProviderExtension: the completion of \"" + guard->call + "\" was called again");
            return;
        }
        // The empty dictionary goes along even with an error; CallReply::send lets the error win.
        guard->reply(Dictionary(), error);
    };
}

void FileProviderExtension::handleCall(const std::string& call, const Dictionary& arguments, Reply reply) {
    if (call == "completionDefects") {
        auto answer = [lost = lost_, repeated = repeated_, reply] {
            reply(Dictionary{{"lost", lost->load()}, {"repeated", repeated->load()}}, nullptr);
        };
        // On main, after the calls queued there before it.
        if (arguments["main"].boolValue()) {
            DispatchQueue::main().async(std::move(answer));
        } else {
            answer();
        }
        return;
    }
    // The name is checked before the url, so an unknown call is reported as such even when its url
    // is unusable too.
    const bool known = call == "startProvidingItem" || call == "itemChanged" || call == "stopProvidingItem" ||
                       call == "providePlaceholder" || call == "persistentIdentifier";
    if (!known) {
        reply(std::nullopt, Error::create(kExtensionErrorDomain, kExtensionErrorUnknownCall, {{"call", call}}));
        return;
    }
    const URLPtr url = providerItemURL(arguments);
    if (!url) {
        reply(std::nullopt, Error::create(kExtensionErrorDomain, kExtensionErrorBadArguments, {{"call", call}}));
        return;
    }
    // Answered on the calling thread, since it works on paths alone. An item outside the storage
    // folder gives an empty dictionary, not an error.
    if (call == "persistentIdentifier") {
        const auto identifier = persistentIdentifierForItemAtURL(*url);
        reply(identifier ? Dictionary{{"identifier", *identifier}} : Dictionary(), nullptr);
        return;
    }
    // The work may outlast this call and the caller's own reference, so it holds one.
    // shared_from_this needs the object to be owned by a shared_ptr, as the factory's result is.
    auto self = shared_from_this();
    std::function<void()> work;
    if (call == "startProvidingItem") {
        // The guard is made now and travels with the work, so a provider that drops the completion
        // still leaves the host with a reply.
        work = [self, url, completion = guardedCompletion(call, reply)] {
            self->startProvidingItemAtURL(url, completion);
        };
    } else if (call == "providePlaceholder") {
        work = [self, url, completion = guardedCompletion(call, reply)] {
            self->providePlaceholderAtURL(url, completion);
        };
    } else if (call == "itemChanged") {
        work = [self, url, reply] {
            // The steady clock does not follow changes of the system time, so the seconds measure
            // the handler alone.
            const auto started = std::chrono::steady_clock::now();
            self->itemChangedAtURL(url);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
            reply(Dictionary{{"seconds", took.count()}}, nullptr);
        };
    } else {
        // stopProvidingItem is the one known name left here; a name added to the check above needs
        // a branch of its own before this one.
        work = [self, url, reply] {
            self->stopProvidingItemAtURL(url);
            reply(Dictionary(), nullptr);
        };
    }
    if (arguments["main"].boolValue()) {
        DispatchQueue::main().async(std::move(work));
    } else {
        // A thread per call, as the phone's calls come from threads of its
        // own: a change that blocks holds nothing another call needs.
        std::thread(std::move(work)).detach();
    }
}

}  // namespace pf
