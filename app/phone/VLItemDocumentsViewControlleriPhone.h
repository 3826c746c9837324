/*
 * Declares overrides that run the base version before their own steps, so the two selection
 * methods deal just with items the base class has not already taken.
 */
#pragma once

// The phone's list of the device's documents and document albums.

#include "app/phone/VLItemBaseViewControlleriPhone.h"

class VLItemDocumentsViewControlleriPhone : public VLItemBaseViewControlleriPhone {
public:
    void initWithNibName() override;
    void viewWillAppear(bool animated) override;
    bool handleItemSelection(const std::shared_ptr<VLBaseItem>& item, const std::optional<pf::IndexPath>& path,
                             const std::shared_ptr<pf::View>& view) override;
    bool handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) override;
};
