#pragma once

// Names and keys of the content subsystem, with their stored values (those
// shared with other subsystems are in the foundation's catalogue).

#include "app/foundation/VLConstants.h"

inline constexpr char kVLPersistentFetchItemsWillDeleteNotification[] = "kVLPersistentFetchItemsWillDeleteNotification";
inline constexpr char kVLOverallPersistentFetchCountKey[] = "kVLOverallPersistentFetchCountKey";
/// Persisted first pages allowed before the stored pages are purged.
inline constexpr long kVLOverallPersistentFetchCountMax = 20;
/// Fetch identifier prefix of stored aggregate entries ("AG%d").
inline constexpr char kVLAggregateFetchIdentifierPrefix[] = "AG";
