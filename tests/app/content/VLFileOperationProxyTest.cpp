// What a content screen's file operation lets the user confirm, and where
// a move or copy may navigate.

#include "app/content/VLFileOperationProxy.h"

#include <gtest/gtest.h>

#include "app/content/DataManagerTestSupport.h"

namespace {

class FileOperationProxyTest : public datamanagertest::DataManagerTest {
protected:
    VLFolderItemPtr folder(const std::string& absolute) {
        auto f = VLFolderItem::folderItem(main());
        f->setFolderAbsUrl(absolute);
        f->setUrl(absolute);
        return f;
    }
};

TEST_F(FileOperationProxyTest, StartsIdleAndDefaultsKeepTheCurrentFolder) {
    auto proxy = VLFileOperationProxy::create();
    EXPECT_EQ(proxy->fileOperationType(), 0);
    EXPECT_EQ(proxy->fileOperationState(), 0);
    EXPECT_FALSE(proxy->currentFolder());
    auto here = folder("/static/Data/Here");
    proxy->setCurrentFolder(here);
    proxy->setupSourceAndDestinationDefaults();
    EXPECT_EQ(proxy->sourceFolder(), here);
    EXPECT_EQ(proxy->destinationFolder(), here);
    proxy->setFileOperationType(2);
    proxy->setFileOperationState(1);
    proxy->setupDefaults();
    EXPECT_EQ(proxy->currentFolder(), here);
    EXPECT_FALSE(proxy->sourceFolder());
    EXPECT_FALSE(proxy->destinationFolder());
    EXPECT_EQ(proxy->fileOperationType(), 0);
    EXPECT_EQ(proxy->fileOperationState(), 0);
}

TEST_F(FileOperationProxyTest, WhatMayBeConfirmed) {
    auto here = folder("/static/Data/Here");
    auto there = folder("/static/Data/There");
    auto alsoHere = folder("/static/Data/Here");
    struct Case {
        const char* name;
        long type;
        VLFolderItemPtr source, destination, current;
        bool selected;
        bool valid;
    };
    const Case cases[] = {
        {"copy into its own folder", 2, here, alsoHere, here, false, false},
        {"copy elsewhere", 2, here, there, here, false, true},
        {"move elsewhere", 1, here, there, there, false, true},
        {"move without destination", 1, here, nullptr, here, false, false},
        {"move without current folder", 1, here, there, nullptr, false, false},
        {"delete nothing selected", 3, nullptr, nullptr, nullptr, false, false},
        {"delete one selected", 3, nullptr, nullptr, nullptr, true, true},
        {"no operation", 0, nullptr, nullptr, nullptr, false, true},
        {"add to favourites", 4, here, there, here, true, false},
        {"rename", 11, here, there, here, true, false},
        {"create folder", 14, here, there, here, true, false},
    };
    for (const Case& c : cases) {
        auto proxy = VLFileOperationProxy::create();
        proxy->setFileOperationType(c.type);
        proxy->setSourceFolder(c.source);
        proxy->setDestinationFolder(c.destination);
        proxy->setCurrentFolder(c.current);
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        if (c.selected) VLDataManager::sharedInstance()->addLocalPlaylistItem(item("x", "/x"));
        EXPECT_EQ(proxy->isFileOperationValid(), c.valid) << c.name;
    }
}

TEST_F(FileOperationProxyTest, ASelectedFolderCannotBeOpenedWhileItIsMovedOrCopied) {
    auto selected = folder("/static/Data/Trips");
    auto other = item("notes", "/static/Data/notes.txt");
    auto proxy = VLFileOperationProxy::create();
    for (long type : {1L, 2L, 3L, 0L}) {
        proxy->setFileOperationType(type);
        bool moving = type == 1 || type == 2;
        EXPECT_EQ(proxy->checkIfItemsFromArrayCanNavigateToDestinationURL({other, selected}, "/static/Data/Trips"),
                  !moving)
            << type;
        EXPECT_TRUE(proxy->checkIfItemsFromArrayCanNavigateToDestinationURL({other, selected}, "/static/Data/Else"));
        EXPECT_TRUE(proxy->checkIfItemsFromArrayCanNavigateToDestinationURL({}, "/static/Data/Trips"));
        EXPECT_TRUE(proxy->checkIfItemsFromArrayCanNavigateToDestinationURL({selected}, std::nullopt));
    }
    EXPECT_TRUE(proxy->hasFileOperationType(0));
}

}  // namespace
