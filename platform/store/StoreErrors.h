/*
 * Gives the object store one set of error codes, user-info keys, store types and option names, as
 * constants with no logic. The codes are plain longs that go into an error together with the Cocoa
 * domain, and the strings serve as dictionary keys or option names. They are matched by value, so
 * changing a literal breaks callers that compare against the platform's own value, even though
 * everything here still compiles.
 */
#pragma once

// Error codes, user-info keys and option names of the object store, with the
// platform's values.

namespace pf {

// Codes of the Cocoa error domain.
inline constexpr long kManagedObjectValidationError = 1550;
inline constexpr long kValidationMultipleErrorsError = 1560;
inline constexpr long kValidationMissingMandatoryPropertyError = 1570;
inline constexpr long kValidationNumberTooLargeError = 1610;
inline constexpr long kValidationRelationshipDeniedDeleteError = 1600;
inline constexpr long kManagedObjectContextLockingError = 132000;
inline constexpr long kManagedObjectReferentialIntegrityError = 133000;
inline constexpr long kManagedObjectMergeError = 133020;
inline constexpr long kPersistentStoreInvalidTypeError = 134000;
inline constexpr long kPersistentStoreIncompatibleSchemaError = 134020;
inline constexpr long kPersistentStoreSaveError = 134030;
// The general code: fetch planning reports each fault in a request with it, such as an unknown
// entity or key path, so callers tell those apart by the description only.
inline constexpr long kCoreDataError = 134060;
inline constexpr long kPersistentStoreOpenError = 134080;
inline constexpr long kPersistentStoreIncompatibleVersionHashError = 134100;
inline constexpr long kMigrationError = 134110;
inline constexpr long kMigrationMissingMappingModelError = 134140;
inline constexpr long kSQLiteError = 134180;

// User-info keys.
inline constexpr const char* kValidationObjectErrorKey = "NSValidationErrorObject";
inline constexpr const char* kValidationKeyErrorKey = "NSValidationErrorKey";
inline constexpr const char* kValidationValueErrorKey = "NSValidationErrorValue";
inline constexpr const char* kAffectedObjectsErrorKey = "NSAffectedObjectsErrorKey";
inline constexpr const char* kPersistentStoreSaveConflictsErrorKey = "conflictList";
inline constexpr const char* kSQLiteErrorDomain = "NSSQLiteErrorDomain";
inline constexpr const char* kStoreFilePathErrorKey = "NSFilePath";

// Keys of a conflict record under kPersistentStoreSaveConflictsErrorKey.
inline constexpr const char* kConflictSourceObjectKey = "sourceObject";
inline constexpr const char* kConflictObjectSnapshotKey = "objectSnapshot";
// The literal says "cached" where the constant says "current"; code that reads a conflict record
// by string must use the literal.
inline constexpr const char* kConflictCurrentSnapshotKey = "cachedSnapshot";

// Store types and options.
inline constexpr const char* kSQLiteStoreType = "SQLite";
// The value repeats the platform's option name in full, so an options dictionary written with the
// literal string matches too.
inline constexpr const char* kMigratePersistentStoresAutomaticallyOption =
    "NSMigratePersistentStoresAutomaticallyOption";
inline constexpr const char* kInferMappingModelAutomaticallyOption = "NSInferMappingModelAutomaticallyOption";

}  // namespace pf
