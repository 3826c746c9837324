// The operations of the service settings classes: endpoints, log and
// analytics texts, callbacks and notifications.

#include "app/foundation/VLConstants.h"
#include "app/webservice/VLEconoModeStatusAPI.h"
#include "app/webservice/VLGetMiniDLNAStatusAPI.h"
#include "app/webservice/VLGetSambaStatusAPI.h"
#include "app/webservice/VLMiniDLNAStatusAPI.h"
#include "app/webservice/VLSambaStatusAPI.h"
#include "app/webservice/VLSetConcurrentModeAPI.h"

namespace {

using SettingsOp = VLServiceSettingsAPI::Operation;
using Result = SettingsOp::Result;
using Line = SettingsOp::FailureLine;

// The initializers are positional, so their order must follow the fields of Operation. The number
// and order of %@ in the failure line must match its kind: UrlAndBodyAtEnd fills two, first the
// URL and then the body, which is why this failure line is worded as a request.
const SettingsOp kGetMiniDLNA{"getMiniDLNAStatus",
                              "getMiniDlnaStatus.psp",
                              true,
                              Result::ServiceStatus,
                              "Eco Mode get Mini DLNA Status - request: %@",
                              "Get Mini DLNA Status - finished",
                              "Eco Mode - retry %ld",
                              "Eco Mode get Mini DLNA Status - request: %@\n%@",
                              Line::UrlAndBodyAtEnd,
                              "Eco Mode get mini DLNA Status (getMiniDlnaStatus.psp) - failed with message %@",
                              false,
                              "getMiniDLNAStatusAPIFinished:",
                              "getMiniDLNAStatusAPIFailedWithError:",
                              kVLGetMiniDLNAStatusFinishedNotification};

// The method text is more than a log label: tellFinished() and tellFailed() compare it literally,
// and a mismatch would call the concurrent-mode callbacks. The failure line takes the error, then
// the body, and is logged only if a delegate answers the failed selector.
const SettingsOp kSetMiniDLNA{"setMiniDLNAStatus",
                              "setMiniDlnaStatus.psp",
                              true,
                              Result::None,
                              "Eco Mode set Mini DLNA Status - request: %@",
                              "Set Mini DLNA status - finished",
                              "Mini DLNA - retry %ld",
                              "Set Mini DLNA Status - failed with message %@\n%@",
                              Line::ErrorAndBodyWhenAnswered,
                              "Set Mini DLNA (setMiniDlnaStatus.psp) - failed with message %@",
                              false,
                              "setMiniDLNAStatusAPIFinished",
                              "setMiniDLNAStatusAPIFailedWithError:",
                              kVLSetMiniDLNAStatusFinishedNotification};

// ServiceStatus makes tellFinished() build a status item from the reply; as the method is not
// getMiniDLNAStatus, the item goes to the Samba callback. The failure line and the analytics text
// start alike but differ in placeholders: the line takes error and body, the analytics text the
// error alone.
const SettingsOp kGetSamba{"getSambaStatus",
                           "getSambaStatus.psp",
                           true,
                           Result::ServiceStatus,
                           "Eco Mode get Samba Status - request: %@",
                           "Get Samba Status - finished",
                           "Eco Mode - retry %ld",
                           "Eco Mode Get Samba Status (getSambaStatus.psp) - failed with message %@\n%@",
                           Line::ErrorAndBodyAtEnd,
                           "Eco Mode Get Samba Status (getSambaStatus.psp) - failed with message %@",
                           false,
                           "getSambaStatusAPIFinished:",
                           "getSambaStatusAPIFailedWithError:",
                           kVLGetSambaStatusFinishedNotification};

// With Result::None the reply's data is not read. The finished selector has no colon because its
// callback takes no argument; the failed one ends in a colon because it takes the error.
const SettingsOp kSetSamba{"setSambaStatus",
                           "setSambaStatus.psp",
                           true,
                           Result::None,
                           "Eco Mode set Samba Status - request: %@",
                           "Set Samba Status - finished",
                           "Eco Mode - retry %ld",
                           "Set Samba Status - failed with message %@\n%@",
                           Line::ErrorAndBodyWhenAnswered,
                           "Set Samba Status (setSambaStatus.psp) - failed with message %@",
                           false,
                           "setSambaStatusAPIFinished",
                           "setSambaStatusAPIFailedWithError:",
                           kVLSetSambaStatusFinishedNotification};

// The null analytics text makes requestFailed() skip reportAPIFailure(). The failure line has a
// single %@ for the body and is logged at each failed attempt: 4 lines when the first try and 3
// retries all fail.
const SettingsOp kEconoMode{"econoModeStatus",
                            "econoModeStatus.psp",
                            true,
                            Result::EcoModeStatus,
                            "Econo Mode Status - request: %@",
                            "Econo mode Status - finished",
                            "Eco Mode - retry %ld",
                            "Econo mode Status - failed:%@",
                            Line::BodyAtEveryFailure,
                            nullptr,
                            false,
                            "econoModeStatusAPIFinished:",
                            "econoModeStatusAPIFailedWithError:",
                            kVLEconoModeStatusFinishedNotification};

// The only record with analyticsNamesEndpoint set, so its analytics text needs two %@: the shared
// endpoint, then the error. After setEconoModeStatus() the event begins "Set Eco Mode
// (setEconoMode.psp)", provided no other economy-mode request has started since. The failure line
// takes the body before the error, the reverse of the ErrorAndBody kinds.
const SettingsOp kSetEconoMode{"setEconoModeStatus",
                               "setEconoMode.psp",
                               true,
                               Result::None,
                               "Set Econo Mode - request: %@",
                               "Set Eco Mode - finished",
                               "Set Eco Mode - retry %ld",
                               "Response: %@ Error: %@",
                               Line::BodyAndErrorAtEveryFailure,
                               "Set Eco Mode (%@) - failed with message %@",
                               true,
                               "setEconoModeStatusAPIFinished",
                               "setEconoModeStatusAPIFailedWithError:",
                               kVLSetEconoModeStatusFinishedNotification};

// The only record with the NAS gate off. Its method is not named in tellFinished() or
// tellFailed(); the last else of each serves it.
const SettingsOp kSetConcurrentMode{"setConcurrentModeWithStatus",
                                    "setConcurrentMode.psp",
                                    false,
                                    Result::None,
                                    "Set Concurrent Mode - request: %@",
                                    "Set Concurrent Mode - finished",
                                    "Set ConcurrentMode - retry %ld",
                                    "Set ConcurrentMode - failed %@",
                                    Line::BodyAtEnd,
                                    "Set Concurent Mode (setConcurrentMode.psp) - failed with message %@",
                                    false,
                                    "setConcurrentModeStatusAPIFinished",
                                    "setConcurrentStatusAPIFailedWithError:",
                                    kVLSetConcurrentModeFinishedNotification};

}  // namespace

std::shared_ptr<VLGetMiniDLNAStatusAPI> VLGetMiniDLNAStatusAPI::create() {
    return std::shared_ptr<VLGetMiniDLNAStatusAPI>(new VLGetMiniDLNAStatusAPI());
}
void VLGetMiniDLNAStatusAPI::getMiniDLNAStatus() {
    // A query passes no status, so run() adds no parameter.
    run(kGetMiniDLNA);
}

std::shared_ptr<VLMiniDLNAStatusAPI> VLMiniDLNAStatusAPI::create() {
    return std::shared_ptr<VLMiniDLNAStatusAPI>(new VLMiniDLNAStatusAPI());
}
void VLMiniDLNAStatusAPI::setMiniDLNAStatus(bool on) {
    // The bool becomes the optional status, "1" for true and "0" for false, so switching off is
    // sent as a value and not left out.
    run(kSetMiniDLNA, on);
}

std::shared_ptr<VLGetSambaStatusAPI> VLGetSambaStatusAPI::create() {
    return std::shared_ptr<VLGetSambaStatusAPI>(new VLGetSambaStatusAPI());
}
void VLGetSambaStatusAPI::getSambaStatus() {
    run(kGetSamba);
}

std::shared_ptr<VLSambaStatusAPI> VLSambaStatusAPI::create() {
    // The constructor is protected, so std::make_shared could not call it; new inside this member
    // can.
    return std::shared_ptr<VLSambaStatusAPI>(new VLSambaStatusAPI());
}
void VLSambaStatusAPI::setSambaStatus(bool on) {
    run(kSetSamba, on);
}

std::shared_ptr<VLEconoModeStatusAPI> VLEconoModeStatusAPI::create() {
    return std::shared_ptr<VLEconoModeStatusAPI>(new VLEconoModeStatusAPI());
}
void VLEconoModeStatusAPI::econoModeStatus() {
    // run() would also stop on a NAS, but only after the next line had recorded an endpoint for a
    // request that is not sent. Testing first leaves the shared endpoint untouched.
    if (connection()->isConnectedToNASDevice()) return;
    setLastEconoModeEndpoint(kEconoMode.endpoint);
    run(kEconoMode);
}
void VLEconoModeStatusAPI::setEconoModeStatus(bool on) {
    if (connection()->isConnectedToNASDevice()) return;
    // Has to be set before run(), since this operation's analytics text reads the shared endpoint
    // when the request finally fails.
    setLastEconoModeEndpoint(kSetEconoMode.endpoint);
    run(kSetEconoMode, on);
}

std::shared_ptr<VLSetConcurrentModeAPI> VLSetConcurrentModeAPI::create() {
    return std::shared_ptr<VLSetConcurrentModeAPI>(new VLSetConcurrentModeAPI());
}
void VLSetConcurrentModeAPI::setConcurrentModeWithStatus(bool on) {
    // No NAS test here, in line with the record's open gate, so the request is started on a NAS as
    // well.
    run(kSetConcurrentMode, on);
}
