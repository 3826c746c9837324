/*
 * Declares the catch-all item type of a device listing, built through shared-pointer factories
 * that come in pairs, with and without an explicit context. An instance is filled either from a
 * listing dictionary or from separate values by way of `setupWithId`. The class has two bases: the
 * item base supplies the stored state, and the receiver interface lets a running transfer report
 * into that same state.
 */
#pragma once

// A file of a device listing that is no video, photo, song or document.

#include <memory>
#include <optional>
#include <string>

#include "app/core/VLBaseItem.h"
#include "app/core/VLItemProgressReceiver.h"

/// Also a progress receiver: a transfer request sets its `progress` directly.
class VLOtherItem : public VLBaseItem, public VLItemProgressReceiver {
public:
    static std::shared_ptr<VLOtherItem> otherItem(const Context& context);
    static std::shared_ptr<VLOtherItem> otherItem();
    static std::shared_ptr<VLOtherItem> itemWithDictionary(const pf::Dictionary& dictionary, const Context& context);
    static std::shared_ptr<VLOtherItem> itemWithDictionary(const pf::Dictionary& dictionary);
    // Identifier, title, address and date may each be absent, but the size is a plain number, so a
    // caller without a size still has to pass one.
    static std::shared_ptr<VLOtherItem> otherItemWithId(const std::optional<std::string>& id,
                                                        const std::optional<std::string>& title,
                                                        const std::optional<std::string>& url,
                                                        const std::optional<pf::Date>& date, unsigned long long size,
                                                        const Context& context);
    static std::shared_ptr<VLOtherItem> otherItemWithId(const std::optional<std::string>& id,
                                                        const std::optional<std::string>& title,
                                                        const std::optional<std::string>& url,
                                                        const std::optional<pf::Date>& date, unsigned long long size);
    void setupWithId(const std::optional<std::string>& id, const std::optional<std::string>& title,
                     const std::optional<std::string>& url, const std::optional<pf::Date>& date,
                     unsigned long long size);

    void defaultSetup() override;
    unsigned long contentType() const override;

    std::string className() const override { return "VLOtherItem"; }

private:
    // Private here, so a transfer reaches it through the VLItemProgressReceiver interface and not
    // through a VLOtherItem pointer.
    void receiveProgress(double progress) override { setProgress(progress); }
};

using VLOtherItemPtr = std::shared_ptr<VLOtherItem>;
