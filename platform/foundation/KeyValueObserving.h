#pragma once

// Options, change kinds and change-dictionary keys of key-value observation.

namespace pf {

/// What an observer asks to be told (bit flags, combined with `|`).
enum KeyValueObservingOptions : unsigned {
    KeyValueObservingOptionNew = 0x01,
    KeyValueObservingOptionOld = 0x02,
    /// One notification at registration, before `addObserver` returns.
    KeyValueObservingOptionInitial = 0x04,
    /// One notification before each change as well as after it.
    KeyValueObservingOptionPrior = 0x08,
};

/// The `kind` entry of a change dictionary.
enum KeyValueChange : long {
    KeyValueChangeSetting = 1,
    KeyValueChangeInsertion = 2,
    KeyValueChangeRemoval = 3,
    KeyValueChangeReplacement = 4,
};

// Keys of a change dictionary.
inline constexpr const char* kKeyValueChangeKindKey = "kind";
inline constexpr const char* kKeyValueChangeNewKey = "new";
inline constexpr const char* kKeyValueChangeOldKey = "old";
/// To-many changes: the changed positions, an array of integers in ascending order.
inline constexpr const char* kKeyValueChangeIndexesKey = "indexes";
/// Present (true) only in the notification sent before a change.
inline constexpr const char* kKeyValueChangeNotificationIsPriorKey = "notificationIsPrior";

}  // namespace pf
