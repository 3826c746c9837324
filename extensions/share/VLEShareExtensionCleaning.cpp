/*
 * Deletes leftover files in the uploads' temporary folder, then drops the entries of the shared
 * list that point to files no longer there. Each regular file under that folder goes, whoever made
 * it, so this has to run before a new upload starts to build its body.
 */
#include "extensions/share/VLEShareExtensionCleaning.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "extensions/shared/NSUserDefaults+ZRVFilePersistence.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/URL.h"

int VLEShareExtensionRemoveLeftUploadBodies(const std::string& storage) {
    auto utility = VLEFileOperationUtils::create(std::nullopt);
    utility->setStorageURL(pf::URL::fileURLWithPath(storage.empty() ? pf::Home::temporaryDirectory() : storage, true));
    const pf::URLPtr temp = utility->tempContentURL();
    if (!temp) return 0;
    const std::filesystem::path root(temp->path());
    std::string prefix = root.string();
    // The closing slash keeps a neighbour out: with "/t/TEMP/" as the prefix, "/t/TEMP2/a" does
    // not match.
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    int removed = 0;
    std::error_code error;
    // Bodies cut short in their build were never recorded: the folder is walked, links never followed.
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::error_code statError;
        // is_regular_file looks through a link to its target, so a link to a file would pass
        // without the second test.
        if (it->is_regular_file(statError) && !it->is_symlink(statError) &&
            std::filesystem::remove(it->path(), statError))
            ++removed;
    }
    std::vector<std::string> kept;
    bool changed = false;
    for (const std::string& path : persistedTempFilesList().value_or(std::vector<std::string>{})) {
        // An entry goes only if it lies in this folder and its file is gone. A file that could not
        // be removed keeps its entry for the next start, and paths elsewhere are kept even when
        // nothing is there.
        if (path.rfind(prefix, 0) == 0 && !std::filesystem::exists(std::filesystem::symlink_status(path))) {
            changed = true;
            continue;
        }
        kept.push_back(path);
    }
    if (changed) savePersistedTempFilesList(kept);
    return removed;
}
