// The device's media scanner, polled every 10 s from a good ping until the
// scan is complete, and its battery, read after a good wake-up ping, with
// the charge drained per hour sent to analytics.

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLDeviceStatusNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/VLAnalyticsConstants.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/foundation/VLRedaction.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/webservice/VLDeviceReply.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Analytics.h"

namespace {

// Scanner and battery requests take the same route: a getter checks its preconditions,
// startDeviceCall() fills a call slot, and a finished or failed handler updates the fields,
// empties the slot and posts a notification. A filled slot blocks a second request of its kind, so
// both handlers have to empty it. The scanner adds a repeating timer that its own handlers stop,
// while the battery is read once per call. Between battery replies a charge and a time are kept as
// the baseline for the hourly drain.
constexpr int kBatteryDrainDimension = 4;

std::shared_ptr<VLDeviceStatusApplication> statusApp() {
    return VLDeviceStatusApplicationRequired();
}
std::shared_ptr<VLDeviceStatusNotices> notices() {
    return VLNeighbour<VLDeviceStatusNotices>();
}

/// The reply, and whether its "stat" is exactly "ok".
std::pair<VLDeviceReply, bool> exactReply(const std::shared_ptr<RQEHTTPRequest>& request) {
    // A null request or a missing body ends up as an empty reply that is not ok, so the handlers
    // need no separate check for it.
    const std::optional<pf::Data> body = request ? request->responseData() : std::nullopt;
    VLDeviceReply reply = body ? VLDeviceReply::parse(*body) : VLDeviceReply();
    const pf::Value& stat = reply.parsed()["stat"];
    // Worked out before the reply is moved into the result, because stat refers to data held by
    // that reply.
    const bool ok = stat.isString() && stat.stringValue() == "ok";
    return {std::move(reply), ok};
}

}  // namespace

// MARK: - Scanner

void VLPelloranConnectionManager::startScannerStatusTimer() {
    // A timer that is already set is left running, so repeated good pings neither restart the
    // interval nor add a second poll.
    if (scannerStatusTimer_) return;
    // The manager owns the timer, so a strong capture would make each keep the other alive.
    std::weak_ptr<VLPelloranConnectionManager> weak = weak_from_this();
    scannerStatusTimer_ = pf::Timer::scheduledTimer(kScannerPollInterval, true, [weak](pf::Timer&) {
        if (auto self = weak.lock()) self->getScannerStatus();
    });
    // Asks at once; otherwise the first status would arrive only after a full interval.
    scannerStatusTimer_->fire();
}

void VLPelloranConnectionManager::stopScannerStatusTimer() {
    // Invalidated before the pointer is dropped, because a scheduled timer can outlive this
    // reference and go on firing.
    if (scannerStatusTimer_ && scannerStatusTimer_->isValid()) scannerStatusTimer_->invalidate();
    scannerStatusTimer_.reset();
    // Clears the stage fields only. The progress and the scanning flag keep their values, so the
    // completion path sets the flag itself.
    setValue("scanningNumberOfStages", scanningNumberOfStages_, 0L);
    setValue("scanningCurrentStage", scanningCurrentStage_, 0L);
    setValue("scanningStageDescription", scanningStageDescription_, std::optional<std::string>());
}

void VLPelloranConnectionManager::getScannerStatus() {
    // A tick that finds the previous request still pending is skipped rather than queued. Any
    // status other than 1 also skips the tick but leaves the timer running, so polling resumes by
    // itself when the status returns to 1.
    if (scannerCall_ || serviceOK_ != 1 || !VLAPIVersionsManager::sharedInstance()->isScannerStatusSupported()) return;
    startDeviceCall(&scannerCall_, "scannerStatus.psp", {}, 10L,
                    &VLPelloranConnectionManager::scannerStatusRequestFinished,
                    &VLPelloranConnectionManager::scannerStatusRequestFailed);
}

std::shared_ptr<RQEHTTPRequest> VLPelloranConnectionManager::getScannerStatusRequest() const {
    return scannerCall_.request;
}

void VLPelloranConnectionManager::scannerStatusRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request) {
    const auto [reply, ok] = exactReply(request);
    pf::Dictionary info;
    if (ok) {
        const pf::Value& data = reply.data();
        // Count and stage are stored before the description, which is built from those two fields:
        // count 4, stage 2 and the text "Initial Indexing" give "Stage 2 of 4 - Initial Indexing".
        setValue("scanningNumberOfStages", scanningNumberOfStages_, static_cast<long>(data["count"].integerValue()));
        setValue("scanningCurrentStage", scanningCurrentStage_, static_cast<long>(data["UIStage"].integerValue()));
        setValue("scanningProgress", scanningProgress_, data["progress"].doubleValue());
        const pf::Value& text = data["UIStageDesc"];
        setValue("scanningStageDescription", scanningStageDescription_,
                 std::optional<std::string>(pf::format("Stage %ld of %ld - %@", scanningCurrentStage_,
                                                       scanningNumberOfStages_,
                                                       text.isString() ? text.stringValue() : std::string("(null)"))));
        // Only a progress of exactly 100 ends the scan; 99.5 keeps the polling going.
        if (scanningProgress_ != 100) {
            // Tested before the flag is set, so a scan seen over many polls adds its notification
            // only on the first.
            if (!isScanning_) notices()->addDatabaseIndexingNotification();
            setIsScanning(true);
            if (const pf::Dictionary* d = data.dictionary()) info = *d;
        } else {
            // Stopping also zeroes the stage fields just filled in. The info dictionary stays
            // empty on this path, so listeners receive the device's data only while the scan is
            // under way.
            stopScannerStatusTimer();
            setIsScanning(false);
            notices()->removeDatabaseIndexingNotification();
        }
    } else {
        // One refused reply ends the polling; startScannerStatusTimer() has to be called again to
        // resume it.
        notices()->removeDatabaseIndexingNotification();
        stopScannerStatusTimer();
    }
    // Emptied before posting, as observers run during the post and may ask for the status again
    // straight away.
    scannerCall_ = {};
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLGetScannerStatusFinishedNotification, nullptr,
                                                                  info);
}

// A single failed request stops the polling too. Here the timer is stopped after the post, so
// observers still see the last stage values, while after a refused reply they find them cleared.
void VLPelloranConnectionManager::scannerStatusRequestFailed(const std::shared_ptr<RQEHTTPRequest>&) {
    notices()->removeDatabaseIndexingNotification();
    scannerCall_ = {};
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLGetScannerStatusFinishedNotification);
    stopScannerStatusTimer();
}

// Uses its own stage names rather than the text sent by the device. After stopScannerStatusTimer()
// the stage is 0, which gives "Stage 0 - Scanner not started yet".
std::string VLPelloranConnectionManager::scanningStageDescriptionForCurrentScanningStage() const {
    std::string stage;
    switch (scanningCurrentStage_) {
        case 1:
            stage = "Scanning HDD Contents and DB update";
            break;
        case 2:
            stage = "Initial Indexing";
            break;
        case 3:
            stage = "Meta Data extraction";
            break;
        case 4:
            stage = "Final Indexing after Meta data extraction";
            break;
        default:
            stage = "Scanner not started yet";
            break;
    }
    // The template and the stage name are looked up separately, so these English strings serve as
    // translation keys and must match the language tables.
    return pf::format(VLLocalizedString("Stage %ld - %@"), scanningCurrentStage_, VLLocalizedString(stage));
}

// MARK: - Battery

void VLPelloranConnectionManager::getBatteryStatus() {
    // Nothing is posted when a precondition fails, so a caller must not wait for the finished
    // notification after every call.
    if (isConnectedToNASDevice() || batteryCall_ || serviceOK_ != 1 ||
        !VLAPIVersionsManager::sharedInstance()->isBaterryStatusSupported())
        return;
    startDeviceCall(&batteryCall_, "batteryStatus.psp", {}, 11L,
                    &VLPelloranConnectionManager::batteryStatusRequestFinished,
                    &VLPelloranConnectionManager::batteryStatusRequestFailed);
}

std::shared_ptr<RQEHTTPRequest> VLPelloranConnectionManager::getBatteryStatusRequest() const {
    return batteryCall_.request;
}

void VLPelloranConnectionManager::resetBatteryDrainParameters() {
    // Zero means that no baseline exists; batteryStatusRequestFinished() tests for it before
    // working out a drain.
    previouseBatteryStatusChargedPercentage_ = 0;
    timeOfLastBatteryChargeStatus_.reset();
}

void VLPelloranConnectionManager::batteryStatusRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request) {
    const auto [reply, ok] = exactReply(request);
    pf::Dictionary info;
    if (ok) {
        const pf::Value& data = reply.data();
        setBatteryStatusCharging(data[kVLBatteryStatusChargingKey].boolValue());
        const long charge = static_cast<long>(data[kVLBatteryStatusChargedPercentageKey].integerValue());
        setBatteryStatusChargedPercentage(charge);
        const pf::Date now = pf::Date::now();
        // Charging would distort the drain, so the baseline is dropped, and the first reply after
        // unplugging starts a new one.
        if (batteryStatusCharging_) {
            resetBatteryDrainParameters();
        } else if (previouseBatteryStatusChargedPercentage_ != 0 && timeOfLastBatteryChargeStatus_) {
            // With no day unit requested, longer gaps stay in the hours: 26 hours is 26, not 2.
            // The minutes are split off and not used, so 1 h 50 min counts as 1.
            const pf::DateComponents passed =
                pf::Calendar(pf::Calendar::kGregorian)
                    .components(pf::CalendarUnitHour | pf::CalendarUnitMinute, *timeOfLastBatteryChargeStatus_, now);
            const long hours = passed.hour.value_or(0);
            // Under an hour the old baseline is kept, so frequent replies still add up to a full
            // hour; the check also rules out a division by zero.
            if (hours >= 1) {
                // A falling charge gives a negative figure: from 80 to 74 over 2 hours is -6 / 2 =
                // -3, sent as -3.000000.
                const double drain = static_cast<double>((charge - previouseBatteryStatusChargedPercentage_) / hours);
                const std::shared_ptr<pf::AnalyticsTracker> tracker = statusApp()->googleDataFormatTracker();
                if (tracker) {
                    tracker->set(pf::analyticsCustomDimensionField(kBatteryDrainDimension),
                                 pf::format("Battery percentage drain per one hour: %f", drain));
                    tracker->sendScreenView();
                }
                // The baseline moves on even without a tracker, so the next figure covers only the
                // time since this reply.
                previouseBatteryStatusChargedPercentage_ = charge;
                timeOfLastBatteryChargeStatus_ = now;
            }
        } else {
            previouseBatteryStatusChargedPercentage_ = charge;
            timeOfLastBatteryChargeStatus_ = now;
        }
        auto defaults = pf::UserDefaults::standardUserDefaults();
        // The last level is kept in user defaults, so an unchanged charge sends no event even
        // after a restart. An unset key reads as 0, so a first reading of 0 sends none either.
        if (charge != defaults->integerForKey(kVLUserDefaultsLastBaterryLevel)) {
            defaults->setInteger(charge, kVLUserDefaultsLastBaterryLevel);
            defaults->synchronize();
            statusApp()->sendGoogleAnalyticsEventForBatteryCharge(charge);
        }
        batteryStatusFullCharged_ = data[kVLBatteryStatusFullChargedKey].boolValue();
        // This field limits only the log line, one per change of level; the analytics event above
        // depends on the stored default. The request cannot be null here, since an ok reply needs
        // its body.
        if (charge != lastSentBatteryPercentage_) {
            const pf::URLPtr url = request->url();
            VLFileLog(VLLogLevelInfo, VLLogContextWebS, "Net Manager - battery %@: %@",
                      VLRedactedURLString(url ? url->absoluteString() : std::string()), data.description());
            lastSentBatteryPercentage_ = charge;
        }
        if (const pf::Dictionary* d = data.dictionary()) info = *d;
    } else {
        info.set(kVLFetchContentErrorKey, pf::Value(reply.deviceError()));
        // -1 marks the charge as unknown. The drain baseline is left alone, so one refused reply
        // does not interrupt the measurement.
        setBatteryStatusChargedPercentage(-1);
    }
    // Freed before the post, so an observer can start the next battery request from its callback.
    batteryCall_ = {};
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLGetBatteryStatusFinishedNotification, nullptr,
                                                                  info);
}

// Unlike a refused reply, a failed request leaves the last known charge in place. The error key is
// set only when the request carries an error, so observers have to cope with an empty dictionary.
void VLPelloranConnectionManager::batteryStatusRequestFailed(const std::shared_ptr<RQEHTTPRequest>& request) {
    pf::Dictionary info;
    if (request && request->error()) info.set(kVLFetchContentErrorKey, pf::Value(request->error()));
    batteryCall_ = {};
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLGetBatteryStatusFinishedNotification, nullptr,
                                                                  info);
}
