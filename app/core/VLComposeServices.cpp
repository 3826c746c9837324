#include "app/core/VLComposeServices.h"

#include "app/connection/VLBonjourManager.h"
#include "app/connection/VLLandedConnectionDeviceWork.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLRemoteAccessServices.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLLandedServices.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLFileLog.h"
#include "app/netmanager/VLNetManager.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "app/webservice/VLWebServiceServices.h"

void VLComposeServices(const std::shared_ptr<VLPelloranAppDelegate>& delegate) {
    delegate->setNeighbours(makeLandedAppDelegateNeighbours());
    delegate->installServices();
    delegate->installScreenServices();

    // The connection spine: the manager, discovery, the API list, the gates and the
    // file-operation queue of the keep-alive and the clearing operations, and remote access.
    auto connection = VLPelloranConnectionManager::sharedInstance();
    connection->installServices();
    VLBonjourManager::sharedInstance()->installServices();
    VLInstallLandedConnectionDeviceWork();
    VLInstallRemoteAccessServices();
    std::weak_ptr<VLPelloranConnectionManager> weak = connection;
    VLSetLogFirmwareRevisionSource([weak] {
        auto m = weak.lock();
        return m ? m->revisionVersionWithPicVersion() : std::string("NC");
    });

    // Device requests run on the request engine; the network manager's services.
    VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
    auto net = VLNetManager::sharedInstance();
    net->installServices();
    // What the API list's follow-ups, the content tables and the requests ask of those managers.
    VLInstallLandedServices();
}
