#pragma once

// The phone's list of the device's videos and their groups (genres, years,
// albums, home videos), and the play-a-video lesson over the first video.

#include "app/phone/VLItemBaseViewControlleriPhone.h"

class VLItemVideosViewControlleriPhone : public VLItemBaseViewControlleriPhone {
public:
    void initWithNibName() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void handleDataAfterSucessfulFetch() override;
    void handleRefreshAtViewAppear() override;
    void prepareScreenForDataChange() override;
    bool handleItemSelection(const std::shared_ptr<VLBaseItem>& item, const std::optional<pf::IndexPath>& path,
                             const std::shared_ptr<pf::View>& view) override;
    bool handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) override;

    bool shouldShowPlayAVideoLesson = false;

private:
    void showPlayAVideoLesson();
};
