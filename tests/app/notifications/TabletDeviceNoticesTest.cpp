// The tablet root screen's device notices through the running application's
// neighbours, against the stored notifications: a change to an unsecured
// drive that is no web-file-manager device adds the unsecured-network notice
// and drops the router notice and the two cards.

#include <gtest/gtest.h>

#include "app/notifications/VLNotificationsManager.h"
#include "app/tablet/VLTabletAppNeighbours.h"
#include "tests/app/notifications/NotificationTestSupport.h"

namespace {

using notiftest::NotificationStoreFixture;

class TabletDeviceNoticesTest : public NotificationStoreFixture {};

TEST_F(TabletDeviceNoticesTest, AnUnsecuredDriveGetsItsNoticeAndLosesTheRouterNoticeAndTheCards) {
    auto manager = VLNotificationsManager::sharedInstance();
    ASSERT_TRUE(manager->addUnsecuredWirelessRouterConnectionNotification());
    ASSERT_TRUE(manager->addFerrowynGSCardNotification());
    ASSERT_TRUE(manager->addSharedFoldersGSCardNotification());
    pf::test::runUntilIdle();
    ASSERT_EQ(storedCount(VLTabletAppNeighbours::kSecureRouterConnectionType), 1u);
    ASSERT_EQ(storedCount(VLTabletAppNeighbours::kFerrowynCardType), 1u);
    ASSERT_EQ(storedCount(VLTabletAppNeighbours::kSharedFoldersCardType), 1u);

    VLTabletAppNeighbours neighbours;
    neighbours.updateDeviceNotifications();
    pf::test::runUntilIdle();
    EXPECT_EQ(storedCount(VLTabletAppNeighbours::kSecureWirelessNetworkType), 1u);
    EXPECT_EQ(storedCount(VLTabletAppNeighbours::kSecureRouterConnectionType), 0u);
    EXPECT_EQ(storedCount(VLTabletAppNeighbours::kFerrowynCardType), 0u);
    EXPECT_EQ(storedCount(VLTabletAppNeighbours::kSharedFoldersCardType), 0u);
    // Once more: still the one notice.
    neighbours.updateDeviceNotifications();
    pf::test::runUntilIdle();
    EXPECT_EQ(storedCount(VLTabletAppNeighbours::kSecureWirelessNetworkType), 1u);
}

}  // namespace
