#pragma once

// The phone's sound device: what the players render goes here, as 16-bit
// stereo PCM at 44.1 kHz, one stream per playing item, and on to whoever
// listens (the screen's page, a WAV file). With no listener nothing is kept
// or copied, and players render as they would with no device at all. Any
// thread; a listener is called on the thread that renders, so it only hands
// the samples on.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pf {

/// Someone who hears what plays. Calls for one stream come in order.
class AudioListener {
public:
    virtual ~AudioListener() = default;
    /// `frames` interleaved stereo frames (left, right) that play now; `mediaTime`
    /// is where in its item the first of them lies, in seconds.
    virtual void audioPlayed(long stream, const std::int16_t* samples, std::size_t frames, double mediaTime) = 0;
    /// What was handed on for the stream and not yet heard is to be dropped
    /// at once: the item paused, seeked or stopped.
    virtual void audioFlushed(long stream) = 0;
    /// The stream ended: nothing more comes for it.
    virtual void audioEnded(long stream) { audioFlushed(stream); }
};

class AudioOutput {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    static AudioOutput& shared();

    void addListener(std::shared_ptr<AudioListener> listener);
    void removeListener(const std::shared_ptr<AudioListener>& listener);
    /// Whether anyone listens: players keep their samples only then.
    bool active() const;

    /// A new stream's number.
    long openStream();
    void write(long stream, const std::int16_t* samples, std::size_t frames, double mediaTime);
    void flush(long stream);
    void close(long stream);

private:
    std::vector<std::shared_ptr<AudioListener>> listeners() const;

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<AudioListener>> listeners_;
    long nextStream_ = 1;
};

/// Writes what plays into a WAV file (16-bit stereo, 44.1 kHz), every
/// stream's samples in the order they play; pauses leave no silence. The
/// header is brought up to date after each write, so the file is whole
/// whenever the program stops.
class WAVFileListener final : public AudioListener {
public:
    /// Null, with the reason in `error`, when the file cannot be made.
    static std::shared_ptr<WAVFileListener> create(const std::string& path, std::string* error = nullptr);
    ~WAVFileListener() override;

    void audioPlayed(long stream, const std::int16_t* samples, std::size_t frames, double mediaTime) override;
    void audioFlushed(long) override {}
    /// Frames written so far.
    std::uint64_t frames() const;

private:
    explicit WAVFileListener(int fd) : fd_(fd) {}
    void writeHeader();

    mutable std::mutex mutex_;
    int fd_;
    std::uint64_t frames_ = 0;
    bool failed_ = false;
};

}  // namespace pf
