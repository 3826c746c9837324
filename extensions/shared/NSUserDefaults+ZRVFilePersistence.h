#pragma once

// The two lists of files the extensions leave in the shared storage, kept in
// the app group's settings so that whichever extension runs the cleaning
// pass finds them: the upload bodies under TEMP and the device files under
// DEVICES. Each change reads, edits and writes a list under the settings'
// cross-process lock, so the extensions writing at once lose no entry.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pf {
class UserDefaults;
}

/// A new settings object of the app group's suite.
std::shared_ptr<pf::UserDefaults> sharedContainer();

/// The stored paths in the order added, or none when the list was never stored.
std::optional<std::vector<std::string>> persistedTempFilesList();
std::optional<std::vector<std::string>> persistedZRVFilesList();
/// Stores the list whole and writes it out.
void savePersistedTempFilesList(const std::vector<std::string>& list);
void savePersistedZRVFilesList(const std::vector<std::string>& list);
/// Appends the path, also when it is already there.
void addPersistedTempFilePath(const std::string& path);
void addPersistedZRVFilePath(const std::string& path);
/// Drops every entry equal to the path; a list never stored stays absent.
void removePersistedTempFilePath(const std::string& path);
void removePersistedZRVFilePath(const std::string& path);

/// The device files whose changes the device does not have yet, kept until an
/// upload of the latest change succeeds. Adding a path already listed keeps
/// one entry and counts one change more: the count it answers names that change.
std::vector<std::string> pendingUploadPaths();
long addPendingUploadPath(const std::string& path);
/// The count of the path's latest change (0 for an entry listed without one); none when it is not pending.
std::optional<long> pendingUploadChange(const std::string& path);
/// Drops the entry whatever its changes (its file is gone).
void removePendingUploadPath(const std::string& path);
/// Drops the entry only when `change` is still its latest: an upload of an
/// older change leaves the newer one pending. True when it was dropped.
bool removePendingUploadPath(const std::string& path, long change);
bool isPendingUploadPath(const std::string& path);
