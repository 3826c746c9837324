/*
 * Holds the access status, the prepared answer to the next requests and the request count, and
 * starts album creation. A request is counted at once, but its status is settled in a block queued
 * for later, which then calls the handler. One mutex guards the whole state, and handlers are
 * called without it.
 */
#include "platform/media/PhotoLibrary.h"

#include <mutex>

#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AssetsLibrary.h"

namespace pf {

namespace {

struct State {
    std::mutex mutex;
    // The status in force; the answer below replaces it only through a request made while it is
    // NotDetermined.
    PhotoAuthorizationStatus status = PhotoAuthorizationStatus::Authorized;
    PhotoAuthorizationStatus answer = PhotoAuthorizationStatus::Authorized;
    long requests = 0;
    bool answersOnAnotherThread = false;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

PhotoAuthorizationStatus PhotoLibrary::authorizationStatus() {
    std::lock_guard lock(state().mutex);
    return state().status;
}

// Each call counts, even when the status is already decided. With status NotDetermined and answer
// Denied, the first request stores Denied; setting the answer to Authorized afterwards leaves
// later requests at Denied.
void PhotoLibrary::requestAuthorization(std::function<void(PhotoAuthorizationStatus)> handler) {
    {
        std::lock_guard lock(state().mutex);
        ++state().requests;
    }
    bool elsewhere;
    {
        std::lock_guard lock(state().mutex);
        // The queue is chosen at the time of the call, whereas the answer is read when the block
        // runs.
        elsewhere = state().answersOnAnotherThread;
    }
    auto& queue = elsewhere ? DispatchQueue::global(DispatchQueue::Priority::Default) : DispatchQueue::main();
    queue.async([handler = std::move(handler)] {
        PhotoAuthorizationStatus answer;
        {
            std::lock_guard lock(state().mutex);
            // Only an undecided state takes the user's answer.
            if (state().status == PhotoAuthorizationStatus::NotDetermined) state().status = state().answer;
            answer = state().status;
        }
        // Called after the lock is released, so the handler may query or request authorization
        // again without deadlocking.
        if (handler) handler(answer);
    });
}

void PhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus status) {
    std::lock_guard lock(state().mutex);
    state().status = status;
}

void PhotoLibrary::setRequestAnswer(PhotoAuthorizationStatus status) {
    std::lock_guard lock(state().mutex);
    state().answer = status;
}

void PhotoLibrary::setAnswersOnAnotherThread(bool elsewhere) {
    std::lock_guard lock(state().mutex);
    state().answersOnAnotherThread = elsewhere;
}

long PhotoLibrary::authorizationRequests() {
    std::lock_guard lock(state().mutex);
    return state().requests;
}

// Defined in PhotoLibrary+Fetch.cpp, where the observers and the delete-request controls live.
void resetPhotoCollections();

void PhotoLibrary::reset() {
    resetPhotoCollections();
    std::lock_guard lock(state().mutex);
    state().status = PhotoAuthorizationStatus::Authorized;
    state().answer = PhotoAuthorizationStatus::Authorized;
    state().requests = 0;
    state().answersOnAnotherThread = false;
}

void PhotoLibrary::performChangesCreatingAlbumWithTitle(const std::string& title,
                                                        std::function<void(bool, const ErrorPtr&)> completion) {
    AssetsLibrary::deliverForPhotoLibrary([title, completion = std::move(completion)] {
        // The album is made even when there is no handler to tell; a null album is what counts as
        // failure.
        const bool made = AssetsLibrary::makeAlbum(title) != nullptr;
        if (!completion) return;
        if (made)
            completion(true, nullptr);
        else
            completion(false,
                       Error::create("PHPhotosErrorDomain", -1,
                                     Dictionary{{"NSLocalizedDescription", std::string("The album was not made.")}}));
    });
}

}  // namespace pf
