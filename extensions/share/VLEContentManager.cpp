/*
 * Loads every attachment of the first input item that has a known type, and gathers the results in
 * one shared ContentParse. Provider callbacks hop to the main queue, where a URL becomes a file
 * item directly and bytes are first written to a temporary file. Each attachment lowers the
 * pending count once, whether or not it yielded a file, and the one that brings it to zero
 * triggers the completion. The manager must be owned by a shared_ptr, because the callbacks reach
 * it through a weak pointer.
 */
#include "extensions/share/VLEContentManager.h"

#include <utility>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/TypeDatabase.h"

namespace {

constexpr char kContentFileURLType[] = "public.file-url";
constexpr char kContentImageType[] = "public.image";
constexpr char kContentMovieType[] = "public.movie";
constexpr char kContentAudioType[] = "public.audio";

// One read's counters, changed only on the main queue.
struct ContentParse {
    VLEContentManager::Items items;
    // Attachments not yet handled, including those that will yield no file.
    std::size_t pending = 0;
    // Attachments that came as bytes so far, failed writes included; it selects the name pattern
    // for the next one.
    long dataIndex = 0;
    VLEContentManager::Completion completion;
};

// With three attachments, say a URL, some bytes and one of no known type, the count goes 3, 2, 1,
// 0 and the completion gets two items if the bytes could be written. The test for zero comes
// first, so the unsigned count cannot wrap round and the completion cannot run a second time.
void contentAttachmentDone(const std::shared_ptr<ContentParse>& parse) {
    if (parse->pending > 0 && --parse->pending == 0 && parse->completion) parse->completion(parse->items);
}

}  // namespace

std::shared_ptr<VLEContentManager> VLEContentManager::create() {
    return std::make_shared<VLEContentManager>();
}

VLEContentManager::VLEContentManager() : utiUtilities(std::make_shared<VLEUTIUtilities>()) {}

void VLEContentManager::parseFileItemsForExtensionContext(const pf::ExtensionContext& context, Completion completion) {
    if (context.inputItems().empty() || !context.inputItems().front()) return;
    const std::vector<pf::ItemProviderPtr> attachments = context.inputItems().front()->attachments;
    if (attachments.empty()) return;
    auto parse = std::make_shared<ContentParse>();
    // The full count is set before the first load starts, so an early answer cannot bring it to
    // zero while other attachments are still to be asked for.
    parse->pending = attachments.size();
    parse->completion = std::move(completion);
    const std::weak_ptr<VLEContentManager> weak = weak_from_this();
    for (const pf::ItemProviderPtr& provider : attachments) {
        const std::optional<std::string> type = provider ? identifierForItemProvider(*provider) : std::nullopt;
        if (!type) {
            // Counted on the main queue too, so a load that already came back is never overtaken.
            pf::DispatchQueue::main().async([weak, parse] {
                if (weak.lock()) contentAttachmentDone(parse);
            });
            continue;
        }
        provider->loadItemForTypeIdentifier(
            *type, [weak, parse, provider](const pf::ProvidedItem& item, const pf::ErrorPtr& error) {
                // The provider travels with the callback because its registered types are needed
                // once more, to find a file extension for bytes.
                pf::DispatchQueue::main().async([weak, parse, provider, item, error] {
                    const auto self = weak.lock();
                    if (!self) return;
                    // A failed load, or an item with neither URL nor bytes, adds no file but still
                    // counts as done below; otherwise one bad attachment would hold back the
                    // completion for good.
                    if (!error && item.url) {
                        parse->items.push_back(self->fileItemForURL(*item.url));
                    } else if (!error && item.data) {
                        const pf::URLPtr written =
                            self->createTemporaryFileForItemProvider(*provider, *item.data, parse->dataIndex);
                        ++parse->dataIndex;
                        if (written) parse->items.push_back(self->fileItemForURL(*written));
                    }
                    contentAttachmentDone(parse);
                });
            });
    }
}

std::optional<std::string> VLEContentManager::identifierForItemProvider(const pf::ItemProvider& provider) {
    // The order is the priority. A provider that offers both a file URL and an image is asked for
    // the URL, so the existing file is used and no copy is written.
    for (const char* type : {kContentFileURLType, kContentImageType, kContentMovieType, kContentAudioType})
        if (provider.hasItemConformingToTypeIdentifier(type)) return std::string(type);
    return std::nullopt;
}

pf::URLPtr VLEContentManager::createTemporaryFileForItemProvider(const pf::ItemProvider& provider, const pf::Data& data,
                                                                 long index) {
    const std::optional<std::string> extension = fileExtensionForItemProvider(provider);
    const std::optional<std::string> name = placeholderNameForItemProvider(provider, index);
    // Checked before the disk is touched, so a missing extension leaves a file already there as it
    // was.
    if (!extension || !name) return nullptr;
    std::string folder = temporaryDirectory.empty() ? pf::Home::temporaryDirectory() : temporaryDirectory;
    // Both "/a/b" and "/a/b/" give "/a/b/" here, so the name is never glued to the folder's own
    // name.
    if (folder.back() != '/') folder += '/';
    const std::string path = folder + *name + "." + *extension;
    const auto manager = pf::FileManager::defaultManager();
    if (manager->fileExistsAtPath(path)) manager->removeItemAtPath(path);
    if (!manager->createFileAtPath(path, data)) return nullptr;
    return pf::URL::fileURLWithPath(path);
}

std::optional<std::string> VLEContentManager::placeholderNameForItemProvider(const pf::ItemProvider&,
                                                                             long index) const {
    auto formatter = pf::DateFormatter::create();
    formatter->setLocale(pf::Locale::posix());
    // The index itself does not appear in the name, it only picks the pattern: 0 gives whole
    // seconds, and any other value adds the fraction of a second.
    formatter->setDateFormat(index == 0 ? "yyyy.MM.dd HH.mm.ss" : "yyyy.MM.dd HH.mm.ss_SSSS");
    return pf::format("File %@", formatter->stringFromDate(now ? now() : pf::Date::now()));
}

std::optional<std::string> VLEContentManager::fileExtensionForItemProvider(const pf::ItemProvider& provider) {
    const pf::TypeDatabase& types = pf::TypeDatabase::shared();
    for (const std::string& type : provider.registeredTypeIdentifiers()) {
        const std::optional<std::string> extension =
            types.preferredTagWithClass(type, pf::TypeDatabase::kTagClassFilenameExtension);
        // An empty extension counts as none, so the search moves on to the next registered type
        // and no name ends in a bare dot.
        if (extension && !extension->empty()) return extension;
    }
    return std::nullopt;
}

std::shared_ptr<VLEFileItem> VLEContentManager::fileItemForURL(const pf::URL& url) {
    const std::string path = url.path();
    const std::optional<pf::Dictionary> attributes = pf::FileManager::defaultManager()->attributesOfItemAtPath(path);
    // Points into attributes, which must therefore outlive it. Unreadable attributes or a missing
    // size entry end up as a size of 0.
    const pf::Value* size = attributes ? attributes->find(pf::kFileSize) : nullptr;
    const std::string name = pf::lastPathComponent(path);
    pf::Dictionary description;
    description.set("url", pf::Value(path));
    description.set("type",
                    pf::Value(fileTypeStringForSimplifiedType(simplifiedFileTypeForFileName(name)).value_or("")));
    description.set("size", pf::Value(static_cast<long long>(size ? size->integerValue() : 0)));
    auto item = VLEFileItem::create(description);
    // The title is the name as it stands: a "%" in it is no escape.
    item->title = name;
    return item;
}

// Judges by the name alone and does not open the file. The first matching test wins, in the order
// movie, audio, image. A name with no known type, or a manager without utiUtilities, gives
// Uncategorised.
VLESimplifiedFileType VLEContentManager::simplifiedFileTypeForFileName(const std::string& fileName) {
    const std::optional<std::string> type = utiUtilities ? utiUtilities->UTIForFileName(fileName) : std::nullopt;
    if (type) {
        if (VLEUTIUtilities::UTITypeConformsToUTIList(*type, {kContentMovieType})) return VLESimplifiedFileTypeVideo;
        if (VLEUTIUtilities::UTITypeConformsToUTIList(*type, {kContentAudioType})) return VLESimplifiedFileTypeMusic;
        if (VLEUTIUtilities::UTITypeConformsToUTIList(*type, {kContentImageType})) return VLESimplifiedFileTypePhoto;
    }
    return VLESimplifiedFileTypeUncategorised;
}

// Takes a plain long, so a number outside the enum can come in; it gets no string, while
// Uncategorised has one of its own.
std::optional<std::string> VLEContentManager::fileTypeStringForSimplifiedType(long type) {
    switch (type) {
        case VLESimplifiedFileTypePhoto:
            return std::string("PHOTO");
        case VLESimplifiedFileTypeMusic:
            return std::string("MUSIC");
        case VLESimplifiedFileTypeVideo:
            return std::string("VIDEO");
        case VLESimplifiedFileTypeUncategorised:
            return std::string("Uncategorised");
        default:
            return std::nullopt;
    }
}
