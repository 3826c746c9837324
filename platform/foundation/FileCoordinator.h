#pragma once

// Coordinated writes of files that several processes share (an app group's
// storage, which the document picker and the file provider both write).
//
// A write claim on an item excludes every other claim on the same item, in
// this process (threads wait on a lock per item) and in the others (an
// advisory lock on a file of the app groups' shared area, named after the
// item's normalised path). The claim covers the item itself, not what lies
// below or above it. A thread that already holds a claim on the item may
// claim it again (nested coordination of one item does not deadlock).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"

namespace pf {

class URL;
using URLPtr = std::shared_ptr<URL>;

/// Writing options, with the platform's values.
enum FileCoordinatorWritingOptions : unsigned {
    kFileCoordinatorWritingForDeleting = 1u << 0,
    kFileCoordinatorWritingForMoving = 1u << 1,
    kFileCoordinatorWritingForMerging = 1u << 2,
    kFileCoordinatorWritingForReplacing = 1u << 3,
};

class FileCoordinator : public Object {
public:
    /// A coordinator without a file presenter.
    static std::shared_ptr<FileCoordinator> create();

    /// Tells the coordinators of one program apart (the provider's identifier); kept, not interpreted.
    std::optional<std::string> purposeIdentifier() const { return purposeIdentifier_; }
    void setPurposeIdentifier(std::optional<std::string> identifier) { purposeIdentifier_ = std::move(identifier); }

    /// Runs `accessor` with the URL to write (the item's own) on the calling
    /// thread, once the claim on the item is held, and gives the claim up
    /// when it returns. The options tell the kind of write; each takes the
    /// same exclusive claim. When the claim cannot be taken (the shared lock
    /// file cannot be opened), the accessor does not run and `error` says why;
    /// the result is then false.
    bool coordinateWritingItemAtURL(const URL& url, unsigned options, ErrorPtr* error,
                                    const std::function<void(const URLPtr& newURL)>& accessor);

    /// Where the lock files of every process lie: "<home>-AppGroups/.coordination".
    static std::string lockDirectory();

private:
    std::optional<std::string> purposeIdentifier_;
};

}  // namespace pf
