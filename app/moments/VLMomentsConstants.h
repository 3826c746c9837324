#pragma once

// Names the moments module shares with the device, the store and the screens.

/// The media server's moments endpoints.
inline constexpr char kVLMomentsChecksumEndpoint[] = "getMomentsChecksum.psp";
inline constexpr char kVLMomentsSummaryEndpoint[] = "getMomentsSummary.psp";
inline constexpr char kVLMomentsSummaryDetailsEndpoint[] = "getMomentsSummaryDetails.psp";
inline constexpr char kVLMomentDetailsEndpoint[] = "getMomentDetails.psp";

/// The last dates check value and the last non-empty all check value (each
/// kept per cache key: the key name, "-" and the cache key).
inline constexpr char kVLDefaultsChecksumKey[] = "com.halvorn.VLDefaultsChecksumKey";
inline constexpr char kVLDefaultsGlobalMomentshHashKey[] = "com.halvorn.VLDefaultsGlobalMomentshHashKey";

inline constexpr char kVLMomentsStoryboardName[] = "VLMomentsStoryboard";
inline constexpr char kVLMomentsViewControllerIdentifier[] = "VLMomentsViewController";

// Range-of-days arguments (VLMomentsProxy::getMomentsSummaryDetailsWithArgumentsDictionary).
inline constexpr char kVLMomentsArgNewestDate[] = "newestDate";
inline constexpr char kVLMomentsArgOldestDate[] = "oldestDate";
inline constexpr char kVLMomentsArgDayLimit[] = "dayLimit";
inline constexpr char kVLMomentsArgMaxDays[] = "maxDays";
inline constexpr char kVLMomentsArgInclusive[] = "inclusive";
inline constexpr char kVLMomentsArgDatesCheckValue[] = "datesCheckValue";
// Day-page arguments (VLMomentsProxy::getMomentDetailsWithArgumentsDictionary).
inline constexpr char kVLMomentsArgDate[] = "date";
inline constexpr char kVLMomentsArgOffset[] = "offset";
inline constexpr char kVLMomentsArgCount[] = "count";

/// Request and resource time-outs of the moments requests (seconds).
inline constexpr double kVLMomentsRequestTimeout = 30;
inline constexpr double kVLMomentsResourceTimeout = 60;

/// Details batches: most days (phone, tablet) and items per day (phone, tablet).
inline constexpr unsigned long kVLMomentsMaxDatesInRequestPhone = 20;
inline constexpr unsigned long kVLMomentsMaxDatesInRequestPad = 15;
inline constexpr unsigned long kVLMomentsItemsInSectionPhone = 9;
inline constexpr unsigned long kVLMomentsItemsInSectionPad = 18;
/// The lazy rule's item budget is this less the items of a section.
inline constexpr unsigned long kVLMomentsLazyBudget = 180;

/// Passes that follow a no-data state while the device reports a check value
/// but no day: at most this many, each this long after the one before.
inline constexpr int kVLMomentsZeroCountFollowUps = 3;
inline constexpr double kVLMomentsZeroCountFollowUpPause = 5;
