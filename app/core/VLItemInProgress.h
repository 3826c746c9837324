#pragma once

// The stored record of one item of a file-operation batch: the item's unique
// identifier and a keyed archive of its dictionary, from which the batch is
// rebuilt after a restart.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/store/ManagedObject.h"

class VLFileOperation;

class VLItemInProgress : public pf::ManagedObject {
public:
    std::optional<std::string> uniqueItemIdentifier() const;
    void setUniqueItemIdentifier(const std::optional<std::string>& value);
    /// The archive data (or, when set so, an item object).
    pf::Value representedItem() const;
    void setRepresentedItem(const pf::Value& value);
    std::shared_ptr<VLFileOperation> fileOperation() const;
    void setFileOperation(const std::shared_ptr<VLFileOperation>& operation);

    /// Records a batch entry: an item (its unique identifier and an archive of
    /// its dictionary), an item dictionary (its "uniqueIdentifier" and an
    /// archive of it), or anything else (the empty identifier and an archive
    /// of no object).
    void setItem(const pf::Value& itemOrDictionary);
    /// The item dictionary the record holds: read from the archive, or made
    /// by the item object it holds; none when it holds neither.
    std::optional<pf::Dictionary> itemDictionary() const;

    /// The represented item as a dictionary (an item) or its description
    /// (anything else), the identifier, and the batch record's identifier.
    pf::Dictionary toDictionary() const;

    std::string className() const override { return "VLItemInProgress"; }
};

using VLItemInProgressPtr = std::shared_ptr<VLItemInProgress>;

/// An item dictionary in the form the keyed archive holds: nested items as
/// their dictionaries, URLs as their text, and in-memory objects (assets,
/// images) left out.
pf::Dictionary archivableItemDictionary(const pf::Dictionary& dictionary);
