#pragma once

// Turns what another app shares into local files to upload: file URLs are
// used where they are, bytes are written to named files in the temporary
// folder, and each file becomes a file item with its path, size and a
// simplified media type.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEUTIUtilities.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/system/ExtensionContext.h"

/// The simplified media types of a shared file.
enum VLESimplifiedFileType : long {
    VLESimplifiedFileTypePhoto = 0,
    VLESimplifiedFileTypeMusic = 1,
    VLESimplifiedFileTypeVideo = 2,
    VLESimplifiedFileTypeUncategorised = 3,
};

class VLEContentManager : public std::enable_shared_from_this<VLEContentManager> {
public:
    using Items = std::vector<std::shared_ptr<VLEFileItem>>;
    using Completion = std::function<void(const Items& items)>;

    static std::shared_ptr<VLEContentManager> create();
    VLEContentManager();

    std::shared_ptr<VLEUTIUtilities> utiUtilities;

    /// Reads the attachments of the first input item; the completion runs
    /// once on the main queue, with the files in the order they arrived,
    /// when every attachment was handled. Nothing to read: no completion.
    /// Dropping the manager first drops the completion too.
    void parseFileItemsForExtensionContext(const pf::ExtensionContext& context, Completion completion);

    /// File URL, image, movie or audio, the first the provider has; none otherwise.
    static std::optional<std::string> identifierForItemProvider(const pf::ItemProvider& provider);
    /// Writes the bytes to <temporary folder>/<placeholder name>.<extension>,
    /// replacing a file there; none when there is no extension or the write failed.
    pf::URLPtr createTemporaryFileForItemProvider(const pf::ItemProvider& provider, const pf::Data& data, long index);
    /// "File yyyy.MM.dd HH.mm.ss", later items with "_SSSS" after it, in
    /// the POSIX locale on the Gregorian calendar: the 12-hour clock of the
    /// device's locale made names of different times collide.
    std::optional<std::string> placeholderNameForItemProvider(const pf::ItemProvider& provider, long index) const;
    /// The first registered type's preferred file-name extension; none when none has one.
    static std::optional<std::string> fileExtensionForItemProvider(const pf::ItemProvider& provider);
    std::shared_ptr<VLEFileItem> fileItemForURL(const pf::URL& url);
    VLESimplifiedFileType simplifiedFileTypeForFileName(const std::string& fileName);
    static std::optional<std::string> fileTypeStringForSimplifiedType(long type);

    /// Where "now" comes from for the names (the clock's by default).
    std::function<pf::Date()> now;
    /// The folder data goes to (the process's temporary folder by default).
    std::string temporaryDirectory;
};
