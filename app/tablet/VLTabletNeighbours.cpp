/*
 * Chooses the content handler that pages a given content type, and gives access to the installed
 * neighbours.
 */
#include "app/tablet/VLTabletNeighbours.h"

#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDocumentsContentHandler.h"
#include "app/content/VLFolderContentHandler.h"
#include "app/content/VLLocalContentHandler.h"
#include "app/content/VLMusicContentHandler.h"
#include "app/content/VLPhotosContentHandler.h"
#include "app/content/VLRecentsContentHandler.h"
#include "app/content/VLSearchContentHandler.h"
#include "app/content/VLVideoContentHandler.h"
#include "app/tablet/VLTabletAppNeighbours.h"

std::shared_ptr<VLContentHandler> makeContentHandlerForContentType(unsigned long type) {
    // These are content types, not root-screen types: device folders are 7 here but 5 as a root
    // type, so a root type must be converted first.
    switch (type) {
        case 1:
        case 33:
        case 34:
        case 35:
        case 36:
            return VLVideoContentHandler::create();
        case 4:
        case 37:
            return VLDocumentsContentHandler::create();
        case 7:
            return VLFolderContentHandler::create();
        case 8:
            return VLLocalContentHandler::create();
        case 12:
            return VLRecentsContentHandler::create();
        case 13:
            return VLSearchContentHandler::create();
        default:
            break;
    }
    // Asked only after the exact cases, music before photos, so a type matching both would get the
    // music handler. Whatever matches neither gets the generic handler.
    if (isMusicContent(type)) return VLMusicContentHandler::create();
    if (isPhotoContent(type)) return VLPhotosContentHandler::create();
    return VLContentHandler::create();
}

std::shared_ptr<VLTabletNeighbours> tabletNeighbours() {
    return VLTabletNeighboursProvider::requiredOr<VLTabletAppNeighbours>();
}
