/*
 * Keeps a session's transfer tasks, starts their loads within a per-host limit and delivers their
 * events to the delegate one at a time. Events enter an outbox stamped with the current epoch;
 * runOne takes them off in order and drops those of an earlier attachment. Channels with an
 * identifier are shared through a registry and rebuilt from JSON records on disk, so a finished
 * transfer can wait there for the next session. Where both locks are held, the channel's mutex is
 * taken before the task's, and delegate calls run with neither held.
 */
#include "platform/net/detail/TransferChannel.h"

#include <unistd.h>

#include <atomic>
#include <chrono>

#include "platform/foundation/Base64.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLErrors.h"

namespace pf::detail {

namespace {

// Holds a strong reference to each background channel under its identifier, so a channel outlives
// its sessions until restartAll swaps the map out.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<TransferChannel>> channels;
};

Registry& channelRegistry() {
    // Allocated once and never destroyed, so threads still running while the process exits can go
    // on using it.
    static Registry* r = new Registry;
    return *r;
}

/// A folder name for any identifier: safe characters kept, others as %XX.
std::string folderName(const std::string& identifier) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : identifier) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            // Two hex digits per byte: "a/b" becomes "a%2Fb". A '%' is itself escaped, as "%25",
            // so two identifiers cannot end up with one folder.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // These three would name the root itself or its parent. The lone '%' cannot clash with an
    // escaped name, where two hex digits follow each one.
    if (out.empty() || out == "." || out == "..") out = "%" + out;
    return out;
}

std::string transfersRoot() {
    return Home::library() + "/BackgroundTransfers";
}

// An array of [name, value] pairs, not a dictionary, so that the order and repeated names survive
// the trip through JSON.
Array headersValue(const std::vector<std::pair<std::string, std::string>>& headers) {
    Array a;
    for (const auto& [name, value] : headers) a.push_back(Array{Value(name), Value(value)});
    return a;
}

// Strict: one malformed entry fails the whole list. `out` may then hold the pairs read before it,
// so callers discard their record on false.
bool readHeaders(const Value& v, std::vector<std::pair<std::string, std::string>>* out) {
    const Array* a = v.array();
    if (!a) return false;
    for (const Value& entry : *a) {
        const Array* pair = entry.array();
        if (!pair || pair->size() != 2 || !(*pair)[0].string() || !(*pair)[1].string()) return false;
        out->emplace_back(*(*pair)[0].string(), *(*pair)[1].string());
    }
    return true;
}

// A missing key, a value of another type and an empty string all come back as empty; callers that
// need the field test for that.
std::string stringOf(const Dictionary& d, const char* key) {
    const Value* v = d.find(key);
    return v && v->string() ? *v->string() : std::string();
}

// The fallback also covers a value of the wrong type, so a number stored as a string is not
// converted.
std::int64_t integerOf(const Dictionary& d, const char* key, std::int64_t fallback) {
    const Value* v = d.find(key);
    return v && v->isNumber() ? v->integerValue() : fallback;
}

// The name is appended to the resume folder's path, so a separator must not get through.
// Underscores are refused too, unlike in folderName.
bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 128) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
    return true;
}

}  // namespace

// ---- Records

Value TaskRecord::toValue() const {
    // The keys here must match those in fromValue, which reads records left by an earlier process.
    Dictionary d;
    d.set("id", static_cast<unsigned long long>(identifier));
    d.set("kind", kind == URLSessionTask::Kind::Upload ? "upload" : "download");
    d.set("description", description);
    d.set("url", url);
    d.set("method", method);
    d.set("headers", headersValue(headers));
    d.set("timeout", timeout);
    d.set("uploadFile", uploadFile);
    d.set("state", state);
    d.set("received", static_cast<long long>(received));
    d.set("expected", static_cast<long long>(expected));
    d.set("etag", etag);
    d.set("lastModified", lastModified);
    d.set("done", done);
    d.set("hasFile", hasFile);
    // The presence of the domain is what marks a failure: fromValue looks at the code and
    // description only when it finds one.
    if (errorDomain) {
        d.set("errorDomain", *errorDomain);
        d.set("errorCode", errorCode);
        d.set("errorDescription", errorDescription);
    }
    // JSON has no type for raw bytes, hence Base64.
    if (!reply.empty()) d.set("reply", Base64::encode(reply));
    return Value(std::move(d));
}

// Fails on what a task cannot do without: a nonzero identifier, a known kind, well-formed headers,
// a URL and a received count that is not negative. Other fields fall back to defaults, such as 60
// for the timeout and -1 for the expected length.
std::optional<TaskRecord> TaskRecord::fromValue(const Value& value) {
    const Dictionary* d = value.dictionary();
    if (!d) return std::nullopt;
    TaskRecord r;
    r.identifier = static_cast<unsigned long>(integerOf(*d, "id", 0));
    // A missing identifier reads as 0, so the one test for 0 rejects both cases.
    const std::string kind = stringOf(*d, "kind");
    if (r.identifier == 0 || (kind != "upload" && kind != "download")) return std::nullopt;
    r.kind = kind == "upload" ? URLSessionTask::Kind::Upload : URLSessionTask::Kind::Download;
    r.description = stringOf(*d, "description");
    r.url = stringOf(*d, "url");
    r.method = stringOf(*d, "method");
    if (!readHeaders((*d)["headers"], &r.headers)) return std::nullopt;
    const Value* timeout = d->find("timeout");
    r.timeout = timeout && timeout->isNumber() ? timeout->doubleValue() : 60;
    r.uploadFile = stringOf(*d, "uploadFile");
    r.state = static_cast<int>(integerOf(*d, "state", 1));
    r.received = integerOf(*d, "received", 0);
    r.expected = integerOf(*d, "expected", -1);
    r.etag = stringOf(*d, "etag");
    r.lastModified = stringOf(*d, "lastModified");
    r.done = (*d)["done"].boolValue();
    r.hasFile = (*d)["hasFile"].boolValue();
    if (const Value* domain = d->find("errorDomain"); domain && domain->string()) {
        r.errorDomain = *domain->string();
        r.errorCode = static_cast<long>(integerOf(*d, "errorCode", 0));
        r.errorDescription = stringOf(*d, "errorDescription");
    }
    if (const Value* reply = d->find("reply"); reply && reply->string())
        r.reply = Base64::decode(*reply->string()).value_or(Data{});
    if (r.url.empty() || r.received < 0) return std::nullopt;
    return r;
}

std::string ResumeRecord::folder() {
    return transfersRoot() + "/ResumeData";
}

// Empty data means the record could not be written as JSON.
Data ResumeRecord::encode() const {
    Dictionary d;
    d.set("url", url);
    d.set("headers", headersValue(headers));
    d.set("timeout", timeout);
    d.set("received", static_cast<long long>(received));
    d.set("etag", etag);
    d.set("lastModified", lastModified);
    d.set("file", file);
    return JSON::dataWithJSONObject(Value(std::move(d))).value_or(Data{});
}

// Accepts only a record that can be continued: some bytes received, a file name, and an ETag or
// modification date by which the server's content can be recognised as unchanged. A missing count
// reads as -1 and fails the same test as 0.
std::optional<ResumeRecord> ResumeRecord::decode(const Data& data) {
    Value v = JSON::JSONObjectWithData(data);
    const Dictionary* d = v.dictionary();
    if (!d) return std::nullopt;
    ResumeRecord r;
    r.url = stringOf(*d, "url");
    if (!readHeaders((*d)["headers"], &r.headers)) return std::nullopt;
    const Value* timeout = d->find("timeout");
    r.timeout = timeout && timeout->isNumber() ? timeout->doubleValue() : 60;
    r.received = integerOf(*d, "received", -1);
    r.etag = stringOf(*d, "etag");
    r.lastModified = stringOf(*d, "lastModified");
    r.file = stringOf(*d, "file");
    // The kept bytes must be one of ours: a plain name in the resume folder.
    if (r.url.empty() || r.received <= 0 || !isPlainFileName(r.file) || (r.etag.empty() && r.lastModified.empty()))
        return std::nullopt;
    return r;
}

// ---- Channels

TransferChannel::TransferChannel(std::optional<std::string> identifier, URLSessionConfiguration configuration,
                                 std::string folder)
    : identifier_(std::move(identifier)), configuration_(std::move(configuration)), folder_(std::move(folder)) {
    // A session's own folder waits for its first transfer: one that only
    // runs data tasks (made per request, often) never touches the disk.
    if (identifier_) makeFolder();
}

// Only a local channel cleans up its folder. A background channel's folder holds the records that
// load reads next time, so it must stay.
TransferChannel::~TransferChannel() {
    if (!identifier_ && folderMade_) FileManager::defaultManager()->removeItemAtPath(folder_);
}

void TransferChannel::makeFolder() {
    // Each new task calls this, possibly from several threads; once_flag lets one create the
    // folder while the others wait for it. folderMade_ tells the destructor whether there is
    // anything to remove.
    std::call_once(folderOnce_, [this] {
        FileManager::defaultManager()->createDirectoryAtPath(folder_, true);
        folderMade_ = true;
    });
}

// Returns the one channel of the identifier, creating it on first use. The configuration counts
// only then: a later call with another one gets the existing channel unchanged.
std::shared_ptr<TransferChannel> TransferChannel::background(const std::string& identifier,
                                                             const URLSessionConfiguration& configuration) {
    Registry& r = channelRegistry();
    std::lock_guard lock(r.mutex);
    auto& slot = r.channels[identifier];
    if (!slot) {
        slot = std::make_shared<TransferChannel>(identifier, configuration,
                                                 transfersRoot() + "/" + folderName(identifier));
        // Run after construction, because load calls shared_from_this, which needs an owning
        // shared_ptr. The registry lock is still held, so nobody else can get the channel before
        // its records are in.
        slot->load();
    }
    return slot;
}

std::shared_ptr<TransferChannel> TransferChannel::local(const URLSessionConfiguration& configuration) {
    // The process id keeps folders of different processes apart, the counter those of channels
    // within one process.
    static std::atomic<unsigned long> counter{0};
    std::string folder =
        Home::temporaryDirectory() + "URLSession-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    return std::make_shared<TransferChannel>(std::nullopt, configuration, std::move(folder));
}

void TransferChannel::detachAll() {
    // Copied first, so that the registry lock is not held while each channel's own lock is taken.
    std::vector<std::shared_ptr<TransferChannel>> all;
    {
        std::lock_guard lock(channelRegistry().mutex);
        for (auto& [id, channel] : channelRegistry().channels) all.push_back(channel);
    }
    for (auto& channel : all) {
        std::lock_guard lock(channel->mutex_);
        channel->session_.reset();
        channel->sessionKey_ = nullptr;
        channel->delegate_.reset();
        // Makes every queued event stale: runOne compares epochs and drops it instead of
        // delivering it.
        ++channel->epoch_;
    }
}

// Acts as if the transfer service had stopped and started again. Sessions are detached, the
// registry is emptied so that the next background call reads the disk, and the old channels and
// tasks are shut down.
void TransferChannel::restartAll() {
    detachAll();
    std::map<std::string, std::shared_ptr<TransferChannel>> all;
    {
        std::lock_guard lock(channelRegistry().mutex);
        all.swap(channelRegistry().channels);
    }
    for (auto& [id, channel] : all) {
        std::vector<std::shared_ptr<URLSessionTask>> tasks;
        {
            std::lock_guard lock(channel->mutex_);
            // From here acquire gives out no slot, so no new load starts on this channel.
            channel->dead_ = true;
            tasks = channel->tasks_;
        }
        for (auto& task : tasks) {
            {
                std::lock_guard lock(task->mutex_);
                // Outdates what was started under the old number; release, for one, skips a waiter
                // whose generation no longer matches.
                ++task->generation_;
                task->abandoned_ = true;
            }
            std::shared_ptr<URLConnection> connection;
            {
                std::lock_guard lock(task->mutex_);
                connection = std::move(task->connection_);
            }
            // Called after the task's lock is released, so a callback it causes can take that
            // lock.
            if (connection) connection->cancel();
            // Its bytes are on disk before the next service reads them.
            task->work_->sync([&task] { task->closeFile(); });
        }
        channel->changed_.notify_all();
    }
}

bool TransferChannel::waitIdle(const std::string& identifier, double seconds) {
    std::shared_ptr<TransferChannel> channel;
    {
        std::lock_guard lock(channelRegistry().mutex);
        auto it = channelRegistry().channels.find(identifier);
        // An identifier without a channel has nothing under way, so it counts as idle. A false
        // result means the time ran out.
        if (it == channelRegistry().channels.end()) return true;
        channel = it->second;
    }
    std::unique_lock lock(channel->mutex_);
    return channel->changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        // A finished transfer counts once its record says so: the next
        // service reads the record, not this object.
        for (const auto& task : channel->tasks_) {
            std::lock_guard taskLock(task->mutex_);
            // A finished task blocks until its record is written, an unfinished one only while it
            // is running. Suspended tasks do not hold up the wait.
            if (task->done_ ? !task->doneRecorded_ : task->state_ == URLSessionTask::State::Running) return false;
        }
        return true;
    });
}

// Rebuilds the tasks from the folder's records. It takes neither the channel's nor the tasks'
// locks, since background calls it before anyone else can reach them.
void TransferChannel::load() {
    auto files = FileManager::defaultManager();
    auto names = files->contentsOfDirectoryAtPath(folder_);
    if (!names) return;
    std::vector<std::shared_ptr<URLSessionTask>> running;
    for (const std::string& name : *names) {
        // The shortest name that passes has one character before ".json", as in "7.json". Other
        // files in the folder are left alone.
        if (name.size() < 6 || name.substr(name.size() - 5) != ".json") continue;
        const std::string path = folder_ + "/" + name;
        auto bytes = files->contentsAtPath(path);
        auto record = bytes ? TaskRecord::fromValue(JSON::JSONObjectWithData(*bytes)) : std::nullopt;
        // The file name must agree with the identifier inside: a record with id 7 is accepted only
        // from "7.json". Without this, two files could give two tasks the same identifier.
        if (!record || name != std::to_string(record->identifier) + ".json") {
            files->removeItemAtPath(path);  // not a record of ours
            continue;
        }
        auto request = URLRequest::requestWithURL(URL::URLWithString(record->url));
        if (!request->URL()) {
            files->removeItemAtPath(path);
            continue;
        }
        request->setHTTPMethod(record->method.empty() ? "GET" : record->method);
        for (const auto& [field, value] : record->headers) request->setValueForHTTPHeaderField(value, field);
        request->setTimeoutInterval(record->timeout);
        std::shared_ptr<URLSessionTask> task;
        if (record->kind == URLSessionTask::Kind::Upload)
            task.reset(new URLSessionUploadTask(record->kind, record->identifier, request, shared_from_this()));
        else
            task.reset(new URLSessionDownloadTask(record->kind, record->identifier, request, shared_from_this()));
        task->description_ = record->description;
        task->uploadFile_ = record->uploadFile;
        task->expected_ = record->expected;
        task->etag_ = record->etag;
        task->lastModified_ = record->lastModified;
        if (record->done) {
            task->done_ = true;
            task->doneRecorded_ = true;
            task->state_ = URLSessionTask::State::Completed;
            // The record alone is not enough: the finished file may be gone, and the delegate must
            // not be handed a URL to nothing.
            task->hasFile_ = record->hasFile && files->fileExistsAtPath(task->finishedPath());
            task->received_ = record->received;
            if (record->errorDomain)
                task->error_ =
                    Error::withDescription(*record->errorDomain, record->errorCode, record->errorDescription);
            // This process heard nothing of it.
            task->replyBody_ = record->reply;
            // Kept apart from replyBody_ so that the completion can hand it to the delegate before
            // reporting the task's end.
            task->undeliveredReply_ = record->reply;
        } else {
            // What is on disk counts, whatever the record said last.
            auto attributes = files->attributesOfItemAtPath(task->partialPath());
            const Value* size = attributes ? attributes->find(kFileSize) : nullptr;
            // With a record saying 500 and a partial file of 800 bytes, the task goes on from 800;
            // with no file, it starts at 0.
            task->received_ = size ? size->integerValue() : 0;
            // Even a task that was running is set to Suspended, and resume below starts it again.
            task->state_ = URLSessionTask::State::Suspended;
            if (record->state == static_cast<int>(URLSessionTask::State::Running)) running.push_back(task);
        }
        tasks_.push_back(task);
        // Stays above every identifier seen: after records 3 and 7 the next task gets at least 8.
        if (record->identifier >= nextIdentifier_) nextIdentifier_ = record->identifier + 1;
    }
    // Transfers that were running go on, as the service would have kept them going.
    for (auto& task : running) task->resume();
}

// Makes the session the receiver of events, replacing any earlier one. On a background channel it
// also queues the completions that nobody has heard yet.
void TransferChannel::attach(const std::shared_ptr<URLSession>& session, std::weak_ptr<URLSessionDelegate> delegate,
                             std::shared_ptr<OperationQueue> queue) {
    std::lock_guard lock(mutex_);
    session_ = session;
    sessionKey_ = session.get();
    delegate_ = std::move(delegate);
    queue_ = std::move(queue);
    ++epoch_;
    // Must come before the search below: dropping a queued completion clears its deliveryQueued_,
    // and only then is the task found again and queued under the new epoch.
    for (Item& item : outbox_)
        if (item.onDrop) item.onDrop();
    outbox_.clear();
    if (!identifier_) return;
    std::vector<std::shared_ptr<URLSessionTask>> pending;
    for (const auto& task : tasks_) {
        std::lock_guard taskLock(task->mutex_);
        if (task->done_ && !task->deliveryQueued_) {
            // Set under the task's lock, so that taskCompleted cannot queue the same completion a
            // second time.
            task->deliveryQueued_ = true;
            pending.push_back(task);
        }
    }
    if (pending.empty()) return;
    for (const auto& task : pending) queueCompletionLocked(task);
    // The outbox is first in, first out, so this is heard after all the completions queued above.
    // With none pending it is not sent.
    Item finish;
    finish.epoch = epoch_;
    finish.run = [](URLSession& s, URLSessionDelegate& d) { d.didFinishEventsForBackgroundURLSession(s); };
    outbox_.push_back(std::move(finish));
    pumpLocked();
}

// Does nothing when another session has attached meanwhile, so a late call from an old session
// cannot cut off the new one. The pointer is only compared, never followed.
void TransferChannel::detach(const URLSession* session) {
    std::lock_guard lock(mutex_);
    if (sessionKey_ != session) return;
    session_.reset();
    sessionKey_ = nullptr;
    delegate_.reset();
    invalidating_ = false;
    invalidationQueued_ = false;
    ++epoch_;
}

// False as soon as invalidation begins, although events of the remaining tasks are still delivered
// until the last completion.
bool TransferChannel::isAttached(const URLSession* session) const {
    std::lock_guard lock(mutex_);
    return !dead_ && !invalidating_ && sessionKey_ == session && session != nullptr;
}

bool TransferChannel::isDead() const {
    std::lock_guard lock(mutex_);
    return dead_;
}

// Reserves an identifier under the lock, builds the task without it and then lists it. The list
// keeps the task alive until its completion has been delivered. Callers fill in the remaining
// fields and call persist afterwards, so that the record includes them.
template <class T>
std::shared_ptr<T> TransferChannel::makeTask(URLSessionTask::Kind kind, URLRequestPtr request) {
    makeFolder();
    unsigned long id;
    {
        std::lock_guard lock(mutex_);
        id = nextIdentifierLocked();
    }
    auto task = std::shared_ptr<T>(new T(kind, id, request ? request->copy() : nullptr, shared_from_this()));
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(task);
    }
    return task;
}

URLSessionDownloadTaskPtr TransferChannel::newDownload(URLRequestPtr request) {
    auto task = makeTask<URLSessionDownloadTask>(URLSessionTask::Kind::Download, std::move(request));
    task->persist();
    return task;
}

URLSessionDownloadTaskPtr TransferChannel::newDownloadFromResume(const ResumeRecord& resume) {
    auto request = URLRequest::requestWithURL(URL::URLWithString(resume.url));
    // No task has been made yet, so a bad URL leaves no record and no used-up identifier.
    if (!request->URL()) return nullptr;
    for (const auto& [field, value] : resume.headers) request->setValueForHTTPHeaderField(value, field);
    request->setTimeoutInterval(resume.timeout);
    auto task = makeTask<URLSessionDownloadTask>(URLSessionTask::Kind::Download, request);
    const std::string kept = ResumeRecord::folder() + "/" + resume.file;
    auto files = FileManager::defaultManager();
    // The kept file is moved, not copied, so a resume record can be used once. If it is gone or
    // cannot be moved, the task stays without the received count and validators and starts as a
    // new download.
    if (files->fileExistsAtPath(kept) && files->moveItemAtPath(kept, task->partialPath())) {
        std::lock_guard lock(task->mutex_);
        task->received_ = resume.received;
        task->etag_ = resume.etag;
        task->lastModified_ = resume.lastModified;
        task->resumedFromData_ = true;
    }
    task->persist();
    return task;
}

URLSessionUploadTaskPtr TransferChannel::newUpload(URLRequestPtr request, const std::string& file) {
    auto task = makeTask<URLSessionUploadTask>(URLSessionTask::Kind::Upload, std::move(request));
    {
        std::lock_guard lock(task->mutex_);
        task->uploadFile_ = file;
    }
    task->persist();
    return task;
}

// A snapshot: a task may complete right after it was collected.
std::vector<URLSessionTaskPtr> TransferChannel::liveTasks() const {
    std::vector<URLSessionTaskPtr> live;
    std::lock_guard lock(mutex_);
    for (const auto& task : tasks_)
        if (task->state() != URLSessionTask::State::Completed) live.push_back(task);
    return live;
}

void TransferChannel::cancelAll() {
    // Iterates over the snapshot without mutex_, which the tasks need when they report back to the
    // channel.
    for (auto& task : liveTasks()) task->cancel();
}

// Closes the channel to the session in two steps: the flag first, then the final event once tasks_
// is empty. That is at once if there are no tasks; otherwise each delivered completion tries
// again.
void TransferChannel::invalidate(const URLSession* session, bool cancel) {
    {
        std::lock_guard lock(mutex_);
        if (sessionKey_ != session || invalidating_) return;
        invalidating_ = true;
    }
    // Outside the lock, since cancelAll takes it to collect the tasks.
    if (cancel) cancelAll();
    std::lock_guard lock(mutex_);
    finishInvalidationLocked();
}

void TransferChannel::finishInvalidationLocked() {
    // Only once every task's completion has been delivered.
    if (!invalidating_ || invalidationQueued_ || !tasks_.empty()) return;
    invalidationQueued_ = true;
    Item item;
    item.epoch = epoch_;
    auto self = shared_from_this();
    item.run = [self](URLSession& s, URLSessionDelegate& d) {
        // Detached before the delegate hears of it, so the callback already finds the channel
        // free. runOne holds the session and the delegate, so both stay valid for the call below.
        self->detach(&s);
        d.didBecomeInvalidWithError(s, nullptr);
    };
    outbox_.push_back(std::move(item));
    pumpLocked();
    // Once delivered, the session lets go; a background identifier's channel stays for the next one.
}

// With no session attached the event is lost. Events that must survive go through postReplyData or
// the completion, which have a way back.
void TransferChannel::post(Event event) {
    std::lock_guard lock(mutex_);
    if (!sessionKey_) return;
    Item item;
    item.run = std::move(event);
    item.epoch = epoch_;
    outbox_.push_back(std::move(item));
    pumpLocked();
}

void TransferChannel::postReplyData(const std::shared_ptr<URLSessionTask>& task, const Data& data) {
    std::lock_guard lock(mutex_);
    if (!sessionKey_) {
        task->keepUndeliveredReply(data);
        return;
    }
    Item item;
    item.epoch = epoch_;
    item.run = [task, data](URLSession& s, URLSessionDelegate& d) { d.didReceiveData(s, *task, data); };
    // Dropped with a detached session: the next one hears it before the task's end.
    item.onDrop = [task, data] { task->keepUndeliveredReply(data); };
    outbox_.push_back(std::move(item));
    pumpLocked();
}

void TransferChannel::postProgress(const std::shared_ptr<URLSessionTask>& task, std::int64_t written,
                                   std::int64_t total, std::int64_t expected) {
    std::lock_guard lock(mutex_);
    if (!sessionKey_) return;
    // While the delegate is busy, counts of one task add up in one report.
    if (!outbox_.empty() && outbox_.back().progressTask == task && outbox_.back().epoch == epoch_) {
        Item& last = outbox_.back();
        last.written += written;
        last.total = total;
        last.expected = expected;
        return;
    }
    Item item;
    item.progressTask = task;
    item.written = written;
    item.total = total;
    item.expected = expected;
    item.epoch = epoch_;
    outbox_.push_back(std::move(item));
    pumpLocked();
}

// Queues the task's last event. mutex_ must be held, and the caller has set deliveryQueued_.
void TransferChannel::queueCompletionLocked(const std::shared_ptr<URLSessionTask>& task) {
    Item item;
    item.epoch = epoch_;
    auto self = shared_from_this();
    item.run = [self, task](URLSession& s, URLSessionDelegate& d) {
        bool hasFile;
        ErrorPtr error;
        URLSessionTask::Completion completion;
        std::shared_ptr<URLSession> hold;
        HTTPURLResponsePtr response;
        Data body;
        Data unheard;
        {
            // Everything is taken out in one go, so the callbacks below run without the task's
            // lock and may use the task.
            std::lock_guard lock(task->mutex_);
            hasFile = task->hasFile_;
            error = task->error_;
            completion = std::move(task->completion_);
            // Moved into a local, so the task's hold on its session ends when this delivery does.
            hold = std::move(task->sessionHold_);
            response = task->response_;
            body = std::move(task->uploadResponseBody_);
            unheard = std::move(task->undeliveredReply_);
            task->undeliveredReply_.clear();
        }
        const std::string file = task->finishedPath();
        const bool download = task->kind() == URLSessionTask::Kind::Download;
        // A completion handler replaces the delegate calls for the file, the data and the end;
        // with an error it gets no response.
        if (completion) {
            completion(download && hasFile ? URL::fileURLWithPath(file) : nullptr, body, error ? nullptr : response,
                       error);
            // The file is gone once the handler returns, so the handler has to move or read it
            // before then. The same holds for the delegate below.
            if (download && hasFile) FileManager::defaultManager()->removeItemAtPath(file);
        } else {
            if (download && hasFile) {
                d.didFinishDownloadingToURL(s, static_cast<URLSessionDownloadTask&>(*task), URL::fileURLWithPath(file));
                FileManager::defaultManager()->removeItemAtPath(file);
            }
            if (!unheard.empty()) d.didReceiveData(s, *task, unheard);
            d.didCompleteWithError(s, *task, error);
        }
        // After the callbacks: if the process ends before this, the record is still on disk and
        // the next load offers the completion again.
        self->removeRecord(task->taskIdentifier());
        std::lock_guard lock(self->mutex_);
        // Leaving the list is what lets a pending invalidation finish, so the check follows under
        // the same lock.
        std::erase(self->tasks_, task);
        self->finishInvalidationLocked();
        self->changed_.notify_all();
    };
    item.onDrop = [task] {
        // Kept for the next session of the identifier.
        std::lock_guard lock(task->mutex_);
        task->deliveryQueued_ = false;
    };
    outbox_.push_back(std::move(item));
    pumpLocked();
}

// Without a session the task simply stays in tasks_ with deliveryQueued_ unset, which is how
// attach finds it later.
void TransferChannel::taskCompleted(const std::shared_ptr<URLSessionTask>& task) {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
    if (!sessionKey_) return;
    {
        std::lock_guard taskLock(task->mutex_);
        if (task->deliveryQueued_) return;
        task->deliveryQueued_ = true;
    }
    queueCompletionLocked(task);
}

void TransferChannel::loadStateChanged() {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

// Schedules at most one runOne at a time, so events keep their order even on a queue that runs
// several operations at once. Every push into the outbox is followed by this call.
void TransferChannel::pumpLocked() {
    if (inFlight_ || outbox_.empty()) return;
    inFlight_ = true;
    auto self = shared_from_this();
    if (queue_)
        queue_->addOperationWithBlock([self] { self->runOne(); });
    else
        DispatchQueue::global().async([self] { self->runOne(); });
}

void TransferChannel::runOne() {
    Item item;
    std::shared_ptr<URLSession> session;
    std::shared_ptr<URLSessionDelegate> delegate;
    bool reachable;
    {
        std::lock_guard lock(mutex_);
        if (outbox_.empty()) {
            // attach may have cleared the outbox after this run was scheduled; without the reset
            // no later event would be pumped.
            inFlight_ = false;
            return;
        }
        item = std::move(outbox_.front());
        outbox_.pop_front();
        // Strong references for the length of the call, so neither object can go away while its
        // callback runs.
        session = session_.lock();
        delegate = delegate_.lock();
        reachable = session && item.epoch == epoch_;
    }
    if (reachable) {
        // Without a delegate the events go nowhere; challenges then get default handling.
        URLSessionDelegate silent;
        URLSessionDelegate& d = delegate ? *delegate : silent;
        if (item.progressTask)
            d.didWriteData(*session, static_cast<URLSessionDownloadTask&>(*item.progressTask), item.written, item.total,
                           item.expected);
        else if (item.run)
            item.run(*session, d);
    } else if (item.onDrop) {
        item.onDrop();
    }
    // Cleared only after the callback returned, then the next item is scheduled. `item` is
    // declared before this lock and so is destroyed after its release, which lets an unanswered
    // challenge reply without mutex_ held.
    std::lock_guard lock(mutex_);
    inFlight_ = false;
    pumpLocked();
}

void TransferChannel::askChallenge(const URLAuthenticationChallenge& challenge,
                                   URLSessionChallengeCompletion completion) {
    // Answered exactly once: a completion that is dropped unanswered answers default handling.
    struct Once {
        URLSessionChallengeCompletion completion;
        std::mutex mutex;
        bool called = false;
        void answer(URLSessionAuthChallengeDisposition d, const std::optional<URLCredential>& c) {
            {
                std::lock_guard lock(mutex);
                if (called) return;
                called = true;
            }
            // Outside the lock, so the completion may take its time or call back. A second answer
            // has already returned above.
            completion(d, c);
        }
        ~Once() {
            // Needs no lock: the last reference is going, so no answer can be running.
            if (!called) completion(URLSessionAuthChallengeDisposition::PerformDefaultHandling, std::nullopt);
        }
    };
    auto once = std::make_shared<Once>();
    once->completion = std::move(completion);
    std::lock_guard lock(mutex_);
    if (!sessionKey_) return;  // `once` answers as it goes
    Item item;
    item.epoch = epoch_;
    item.run = [once, challenge](URLSession& s, URLSessionDelegate& d) {
        d.didReceiveChallenge(
            s, challenge,
            [once](URLSessionAuthChallengeDisposition disposition, const std::optional<URLCredential>& credential) {
                once->answer(disposition, credential);
            });
    };
    outbox_.push_back(std::move(item));
    pumpLocked();
}

// Asks for one of the host's slots. The load starts at once if one is free; otherwise the task
// waits in line and release starts it.
void TransferChannel::acquire(const std::shared_ptr<URLSessionTask>& task, unsigned long generation) {
    const URLRequest& request = *task->request_;
    const URLPtr& url = request.URL();
    const std::string key = url ? url->scheme().value_or("") + "://" + url->host().value_or("") + ":" +
                                      std::to_string(url->port().value_or(0))
                                : std::string();
    const long limit = configuration_.HTTPMaximumConnectionsPerHost;
    {
        std::lock_guard lock(mutex_);
        if (dead_) return;
        // A limit of 0 or less means none, but the loads are still counted. With a limit of 2, the
        // third load for a key waits.
        if (limit > 0 && active_[key] >= limit) {
            waiting_[key].push_back(Waiting{task, generation});
            return;
        }
        ++active_[key];
        std::lock_guard taskLock(task->mutex_);
        task->slotGeneration_ = generation;
    }
    task->work_->async([task, generation] { task->startLoad(generation); });
}

// Gives a slot back and passes it to the first waiter that still wants it. With a limit of 2 and
// both taken, the count goes to 1 and back to 2 when a waiter is found.
void TransferChannel::release(const std::string& hostKey) {
    std::shared_ptr<URLSessionTask> next;
    unsigned long generation = 0;
    {
        std::lock_guard lock(mutex_);
        if (active_[hostKey] > 0) --active_[hostKey];
        auto& queue = waiting_[hostKey];
        while (!queue.empty()) {
            Waiting w = queue.front();
            queue.pop_front();
            auto task = w.task.lock();
            if (!task) continue;
            std::lock_guard taskLock(task->mutex_);
            // The task was cancelled, suspended or started anew since it queued, so its place is
            // void and the next one gets a turn.
            if (task->generation_ != w.generation || task->state_ != URLSessionTask::State::Running) continue;
            next = task;
            generation = w.generation;
            task->slotGeneration_ = generation;
            ++active_[hostKey];
            break;
        }
        changed_.notify_all();
    }
    if (next) next->work_->async([next, generation] { next->startLoad(generation); });
}

// The file name is the one load checks against the identifier. If the record cannot be turned into
// JSON, the previous file stays as it was.
void TransferChannel::writeRecord(const TaskRecord& record) {
    auto data = JSON::dataWithJSONObject(record.toValue());
    if (!data) return;
    FileManager::defaultManager()->createFileAtPath(folder_ + "/" + std::to_string(record.identifier) + ".json", data);
}

void TransferChannel::removeRecord(unsigned long identifier) {
    // A local channel's records go with its whole folder in the destructor.
    if (!identifier_) return;
    FileManager::defaultManager()->removeItemAtPath(folder_ + "/" + std::to_string(identifier) + ".json");
}

}  // namespace pf::detail
