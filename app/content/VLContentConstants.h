#pragma once

// Names and keys of the content subsystem, with their stored values (those
// shared with other subsystems are in the foundation's catalogue).

#include <cstddef>

#include "app/foundation/VLConstants.h"

inline constexpr char kVLPersistentFetchItemsWillDeleteNotification[] = "kVLPersistentFetchItemsWillDeleteNotification";
inline constexpr char kVLOverallPersistentFetchCountKey[] = "kVLOverallPersistentFetchCountKey";
/// Persisted first pages allowed before the stored pages are purged.
inline constexpr long kVLOverallPersistentFetchCountMax = 20;
/// Fetch identifier prefix of stored aggregate entries ("AG%d").
inline constexpr char kVLAggregateFetchIdentifierPrefix[] = "AG";

// The request user info of a page request (values are their own names).
inline constexpr char kVLFetchUserInfoContentTypeKey[] = "kVLFetchUserInfoContentTypeKey";
inline constexpr char kVLFetchUserInfoFilteringContentTypeKey[] = "kVLFetchUserInfoFilteringContentTypeKey";
inline constexpr char kVLFetchUserInfoOrderModeKey[] = "kVLFetchUserInfoOrderModeKey";
inline constexpr char kVLFetchUserInfoOrderCriteriaKey[] = "kVLFetchUserInfoOrderCriteriaKey";
inline constexpr char kVLFetchUserInfoFetchLetterKey[] = "kVLFetchUserInfoFetchLetterKey";
inline constexpr char kVLFetchUserInfoSearchKey[] = "kVLFetchUserInfoSearchKey";
inline constexpr char kVLFetchUserInfoReferenceItemKey[] = "kVLFetchUserInfoReferenceItemKey";
inline constexpr char kVLFetchUserInfoRangeKey[] = "kVLFetchUserInfoRangeKey";
inline constexpr char kVLFetchUserInfoDirectionKey[] = "kVLFetchUserInfoDirectionKey";
inline constexpr char kVLContentHandlerQueueId[] = "com.halvorn.VLContentHandler.kVLContentHandlerQueueId";
/// Items per request unless the screen sets another size.
inline constexpr unsigned long kVLContentHandlerDefaultPageSize = 210;
/// Accepted pages wait in the main context until it is saved; once it holds
/// this many unsaved objects the page that passes it saves it. Many more
/// would be gone through in memory by every later query there, each page of
/// a long listing costing the main thread more than the one before.
inline constexpr std::size_t kVLContentHandlerUnsavedObjectsBound = 1000;
/// Listings this long or longer get the letter index (and its sections).
inline constexpr long kVLContentIndexingThreshold = 60;
/// The partition list (or a failed one): page form with content type 7.
inline constexpr char kVLNetManPartitionFetchedNotification[] =
    "com.halvorn.netman.kVLNetManPartitionFetchedNotification";
