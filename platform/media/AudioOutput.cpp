/*
 * Passes played audio on to registered listeners, and offers a listener that records it as a WAV
 * file. Listeners are copied under the mutex and called without it, so one may add or remove
 * listeners from inside a call; one being removed on another thread may still receive a call
 * already under way. The WAV listener appends the samples and then rewrites its header, so the
 * file is complete after each successful block.
 */
#include "platform/media/AudioOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/system/SystemLog.h"

namespace pf {

AudioOutput& AudioOutput::shared() {
    // Never deleted, so it stays usable by code that runs while the process exits.
    static AudioOutput* output = new AudioOutput();
    return *output;
}

void AudioOutput::addListener(std::shared_ptr<AudioListener> listener) {
    if (!listener) return;
    std::lock_guard lock(mutex_);
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(std::move(listener));
}

void AudioOutput::removeListener(const std::shared_ptr<AudioListener>& listener) {
    std::lock_guard lock(mutex_);
    std::erase(listeners_, listener);
}

bool AudioOutput::active() const {
    std::lock_guard lock(mutex_);
    return !listeners_.empty();
}

std::vector<std::shared_ptr<AudioListener>> AudioOutput::listeners() const {
    std::lock_guard lock(mutex_);
    return listeners_;
}

long AudioOutput::openStream() {
    std::lock_guard lock(mutex_);
    // Numbers only go up, so a closed stream's number is not given out again.
    return nextStream_++;
}

void AudioOutput::write(long stream, const std::int16_t* samples, std::size_t frames, double mediaTime) {
    if (frames == 0) return;
    for (const auto& l : listeners()) l->audioPlayed(stream, samples, frames, mediaTime);
}

void AudioOutput::flush(long stream) {
    for (const auto& l : listeners()) l->audioFlushed(stream);
}

void AudioOutput::close(long stream) {
    for (const auto& l : listeners()) l->audioEnded(stream);
}

// MARK: - WAV file

namespace {

constexpr std::size_t kWavHeaderBytes = 44;
constexpr std::uint32_t kWavBytesPerFrame = AudioOutput::kChannels * 2;

// Stores the low byte first: 0x1234 in 2 bytes becomes 34 12.
void putLE(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool writeAllAt(int fd, const void* data, std::size_t size, off_t offset) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // pwrite may take only part of the data, so the loop goes on from where it stopped, and
        // repeats a call that a signal interrupted.
        const ssize_t n = ::pwrite(fd, p, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

}  // namespace

std::shared_ptr<WAVFileListener> WAVFileListener::create(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    auto listener = std::shared_ptr<WAVFileListener>(new WAVFileListener(fd));
    // writeHeader() relies on its caller holding this mutex.
    std::lock_guard lock(listener->mutex_);
    listener->writeHeader();
    if (listener->failed_) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return listener;
}

WAVFileListener::~WAVFileListener() {
    ::close(fd_);
}

void WAVFileListener::writeHeader() {
    // A file past what the header can count keeps the largest count it can say.
    const std::uint64_t data = std::min<std::uint64_t>(frames_ * kWavBytesPerFrame,
                                                       std::numeric_limits<std::uint32_t>::max() - kWavHeaderBytes);
    std::uint8_t h[kWavHeaderBytes] = {};
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out the file's first 8 bytes, hence 44 - 8 = 36 plus the data: 4000
    // data bytes give 4036. The limit above also keeps this sum within 32 bits.
    putLE(h + 4, static_cast<std::uint32_t>(36 + data), 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putLE(h + 16, 16, 4);
    putLE(h + 20, 1, 2);  // PCM
    putLE(h + 22, AudioOutput::kChannels, 2);
    putLE(h + 24, AudioOutput::kSampleRate, 4);
    putLE(h + 28, AudioOutput::kSampleRate * kWavBytesPerFrame, 4);
    putLE(h + 32, kWavBytesPerFrame, 2);
    putLE(h + 34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    putLE(h + 40, static_cast<std::uint32_t>(data), 4);
    if (!writeAllAt(fd_, h, sizeof h, 0)) failed_ = true;
}

// The stream number is ignored, so blocks of all streams follow one another in order of arrival,
// unmixed. After the first failure every later block is dropped.
void WAVFileListener::audioPlayed(long, const std::int16_t* samples, std::size_t frames, double) {
    std::lock_guard lock(mutex_);
    if (failed_) return;
    // The file is little-endian, as this machine is.
    const off_t at = static_cast<off_t>(kWavHeaderBytes + frames_ * kWavBytesPerFrame);
    if (!writeAllAt(fd_, samples, frames * kWavBytesPerFrame, at)) {
        failed_ = true;
        SystemLog::log(std::string("audio out: the WAV file cannot be written: ") + std::strerror(errno));
        return;
    }
    // Raised only once the samples are written, and before the header, so the header does not
    // count frames the file lacks.
    frames_ += frames;
    writeHeader();
}

std::uint64_t WAVFileListener::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

}  // namespace pf
