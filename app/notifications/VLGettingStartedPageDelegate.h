#pragma once

// What the getting-started page screen answers to its pages: a card turns
// the page, the connect-to-internet lesson closes the modals.

#include "platform/foundation/Object.h"

class VLGettingStartedPageDelegate {
public:
    virtual ~VLGettingStartedPageDelegate() = default;
    virtual void jumpToNextLessonInPageViewController() = 0;
    virtual void dismissModals(const pf::ObjectPtr& sender) = 0;
};
