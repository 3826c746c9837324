#pragma once

// Settings: the application's own domain and named suites, over a
// process-wide registration domain.
//
// Each suite is one binary property list: the application's in
// Library/Preferences/<bundle identifier>.plist, an app group's
// ("group.…") in <group container>/Library/Preferences/<suite>.plist, any
// other suite in Library/Preferences/<suite>.plist. Every object of a suite
// in one process shares one store, so each sees the others' writes at once.
// Changes reach the file on `synchronize` (and at normal process exit);
// reads notice a file that another process has synchronized since.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {

/// Posted (through `addChangeObserver` for now) after a change in this process.
inline constexpr const char* kUserDefaultsDidChangeNotification = "NSUserDefaultsDidChangeNotification";

class UserDefaults : public Object, public std::enable_shared_from_this<UserDefaults> {
public:
    class Store;
    using ChangeObserver = std::function<void(const std::shared_ptr<UserDefaults>& defaults)>;

    /// The application's own domain; the same object while the home stays the same.
    static std::shared_ptr<UserDefaults> standardUserDefaults();
    /// A suite (`initWithSuiteName:`); none or "" gives the application's own
    /// domain. None for a name that cannot be a file name ("/", NUL, "..").
    static std::shared_ptr<UserDefaults> create(const std::optional<std::string>& suiteName);

    /// Adds to the registration domain, which every object of the process
    /// shares: values used where a domain has none. Never written out.
    void registerDefaults(const Dictionary& registrationDictionary);

    /// The stored value, else the registered one, else none.
    Value objectForKey(const std::string& key) const;
    /// A string, or a number's text ("1" for true); none otherwise.
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::optional<Array> arrayForKey(const std::string& key) const;
    std::optional<Dictionary> dictionaryForKey(const std::string& key) const;
    std::optional<Data> dataForKey(const std::string& key) const;
    /// Numbers and numeric or "YES"-like strings coerce; anything else is false/0.
    bool boolForKey(const std::string& key) const;
    long integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;

    /// Stores a property-list value; none removes the key. False (and nothing
    /// stored) for a value a property list cannot hold (null, objects).
    bool setObject(const Value& value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setInteger(long value, const std::string& key);
    void setDouble(double value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    /// Registered values overlaid with the stored ones.
    Dictionary dictionaryRepresentation() const;

    /// Under the suite's cross-process lock, re-reads the file, applies only
    /// the keys this process changed since, and writes it back; so processes
    /// writing different keys never lose each other's. False when the file
    /// could not be written (the changes stay pending).
    bool synchronize();

    /// A read-modify-write of the stored values that no other process can
    /// interleave: `body` edits the values as they are on disk (with this
    /// process's pending changes) under the cross-process lock, and what it
    /// changed is written at once. False when the file could not be written
    /// (then nothing of `body`'s changes is kept).
    bool transaction(const std::function<void(Dictionary& values)>& body);

    /// Empty for the application's own domain.
    const std::string& suiteName() const { return suiteName_; }
    /// Where the suite is stored.
    const std::string& filePath() const;

    /// Called after each change this process makes (set, remove, a
    /// transaction that changed something), on the changing thread.
    static long addChangeObserver(ChangeObserver observer);
    static void removeChangeObserver(long token);

    std::string description() const override;

    UserDefaults(std::string suiteName, std::shared_ptr<Store> store);

private:
    void changed();

    std::string suiteName_;
    std::shared_ptr<Store> store_;
};

}  // namespace pf
