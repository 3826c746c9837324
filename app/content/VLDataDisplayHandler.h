#pragma once

// What a content screen is told by its display proxy when its settings
// change. Every message is optional.

class VLDataDisplayHandler {
public:
    virtual ~VLDataDisplayHandler() = default;
    virtual void updateTitle() {}
    virtual void refreshView() {}
    virtual void updateIndexing() {}
    virtual void updateLayoutSpecificLook() {}
    virtual void reloadDisplayData() {}
};
