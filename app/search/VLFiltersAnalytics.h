#pragma once

#include <string>

/// The module's event (category "Activity", label "MetadataFilters", no
/// value) through the application delegate's tracker; nothing without one.
void VLFiltersSendAnalyticsEvent(const std::string& action);
