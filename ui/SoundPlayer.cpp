/*
 * Streams decoded 16-bit PCM to an audio output from a module loaded on demand. CPcmStretchDevice
 * is a read-only sequential QIODevice that builds samples as they are read, for a window of the
 * sound scaled by the volume, and wraps around when looping. CSoundPlayer opens an output for the
 * PCM's channels, hands it the device, and Stop tears both down, the output first. The output's
 * state callback drives OnStateChanged, which either releases a played-out stretch after a tail
 * delay or records a failure and stops through a queued call. m_nPlays tags each Play so that
 * delayed work from an earlier one does nothing.
 */
#include "SoundPlayer.h"

#include "AudioOutput.h"
#include "SoundDecoder.h"

#include <QTimer>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// At a rate of 48000 this gives 480 sample frames per hundredth.
constexpr int FRAMES_PER_HUNDREDTH = CSoundPcm::SAMPLE_RATE / 100;

// Longer than any buffer the sound server keeps for a stream.
constexpr int TAIL_MS = 2000;

const char* const NO_DEVICE_TEXT = "No sound device: playing the pictures without sound";
const char* const OPEN_FAILED_TEXT =
    "The sound device could not be opened: playing the pictures without sound";
const char* const FAILED_TEXT = "The sound device failed: playing the pictures without sound";
const char* const FORMAT_TEXT =
    "The sound device cannot play 48 kHz 16-bit sound: playing the pictures without sound";
const char* const NO_MODULE_TEXT =
    "The sound output could not be loaded (%1): playing the pictures without sound";

} // namespace

// --- the samples as a device ----------------------------------------------------------------

CPcmStretchDevice::CPcmStretchDevice(std::shared_ptr<const CSoundPcm> pcm, std::int64_t first,
                                     std::int64_t length, int volume, bool bLoop, QObject* parent)
    : QIODevice(parent), m_pPcm(std::move(pcm)), m_nFirst(first),
      m_nLength(std::max<std::int64_t>(0, length)), m_nVolume(std::clamp(volume, 0, 100)),
      m_bLoop(bLoop) {}

// A looping device never ends.
bool CPcmStretchDevice::atEnd() const {
    // What QIODevice read ahead into its buffer is still to come.
    return !m_bLoop && m_nPosition >= m_nLength && QIODevice::bytesAvailable() == 0;
}

// A looping device reports a large fixed amount, so its reader never sees a shortage. Otherwise
// the amount is the frames left times 2 bytes times the channel count: stereo with 480 frames left
// gives 1920.
qint64 CPcmStretchDevice::bytesAvailable() const {
    const qint64 frameBytes = 2 * m_pPcm->m_nChannels;
    const qint64 left = m_bLoop && m_nLength > 0 ? std::numeric_limits<qint32>::max()
                                                 : (m_nLength - m_nPosition) * frameBytes;
    return left + QIODevice::bytesAvailable();
}

qint64 CPcmStretchDevice::readData(char* data, qint64 maxSize) {
    const int channels = m_pPcm->m_nChannels;
    const qint64 frameBytes = 2 * channels;
    // Zero channels would make frameBytes 0, and an empty stretch has nothing to give.
    if (channels <= 0 || m_nLength == 0)
        return 0;
    // Only whole frames are handed out: 1001 bytes in stereo give 250 frames.
    qint64 frames = maxSize / frameBytes;
    if (!m_bLoop)
        frames = std::min<qint64>(frames, m_nLength - m_nPosition);
    const auto soundFrames = static_cast<std::int64_t>(m_pPcm->GetFrameCount());
    std::int16_t* out = reinterpret_cast<std::int16_t*>(data);
    // Writing through an int16 pointer into a buffer that is not 2-byte aligned would be
    // misaligned, so such a buffer is filled by memcpy, one sample at a time.
    const bool bAligned = reinterpret_cast<std::uintptr_t>(data) % alignof(std::int16_t) == 0;
    for (qint64 i = 0; i < frames; ++i, ++m_nPosition) {
        // The position wraps at m_nLength, so a loop starts again at m_nFirst. Without looping,
        // the frame count is capped so it never wraps.
        const std::int64_t source = m_nFirst + m_nPosition % m_nLength;
        for (int c = 0; c < channels; ++c) {
            std::int16_t sample = 0;
            // Frames before the sound's start (a negative first) or past its end stay 0, which is
            // silence.
            if (source >= 0 && source < soundFrames)
                sample = static_cast<std::int16_t>(
                    m_pPcm->m_samples[static_cast<std::size_t>(source * channels + c)] * m_nVolume /
                    100);
            if (bAligned)
                out[i * channels + c] = sample;
            else
                std::memcpy(data + (i * channels + c) * 2, &sample, 2);
        }
    }
    return frames * frameBytes;
}

qint64 CPcmStretchDevice::writeData(const char*, qint64) {
    // The device is read-only; a write reports an error.
    return -1;
}

// --- the player -----------------------------------------------------------------------------

CSoundPlayer::CSoundPlayer(QObject* parent) : QObject(parent) {}

CSoundPlayer::~CSoundPlayer() {
    // Stopping here removes the output before the device it reads from is destroyed.
    Stop();
}

bool CSoundPlayer::Play(std::shared_ptr<const CSoundPcm> pcm, int startHundredths,
                        int lengthHundredths, int volume, bool bLoop) {
    // m_nPlays and the stretch are updated before any check, so even a Play that fails cancels a
    // pending tail stop and GetStretch reports what was asked.
    Stop();
    ++m_nPlays;
    m_strProblem.clear();
    m_stretch = {startHundredths, lengthHundredths};
    // Nothing to play: false with an empty problem.
    if (!pcm || pcm->m_nChannels <= 0 || lengthHundredths <= 0)
        return false;
    const CAudioModuleLoad& module = GetAudioModule();
    if (!module.m_pTable) {
        m_strProblem = QString::fromLatin1(NO_MODULE_TEXT).arg(module.m_strError);
        return false;
    }
    CAudioOpen open = module.m_pTable->m_pfnOpenAudioOutput(
        CSoundPcm::SAMPLE_RATE, pcm->m_nChannels, [this] { OnStateChanged(); });
    if (open.m_eResult != EAudioOpen::Opened) {
        m_strProblem = QString::fromLatin1(open.m_eResult == EAudioOpen::Format ? FORMAT_TEXT
                                                                                : NO_DEVICE_TEXT);
        return false;
    }
    // The 64-bit multiplication avoids int overflow: a start of 150 hundredths at 480 gives 72000
    // frames.
    m_pDevice = std::make_unique<CPcmStretchDevice>(
        std::move(pcm), std::int64_t{startHundredths} * FRAMES_PER_HUNDREDTH,
        std::int64_t{lengthHundredths} * FRAMES_PER_HUNDREDTH, volume, bLoop);
    m_pDevice->open(QIODevice::ReadOnly);
    m_pOutput = std::move(open.m_pOutput);
    // On failure, Stop releases both objects; the message is set afterwards, and Stop does not
    // clear it.
    if (!m_pOutput->Start(m_pDevice.get())) {
        Stop();
        m_strProblem = QString::fromLatin1(OPEN_FAILED_TEXT);
        return false;
    }
    return true;
}

void CSoundPlayer::Stop() {
    // The output first: it reads from the device until it stops.
    m_pOutput.reset();
    m_pDevice.reset();
}

qint64 CSoundPlayer::GetClockUSecs() const {
    // The clock comes from the output, so it counts what was processed, not what was read.
    return m_pOutput ? m_pOutput->GetProcessedUSecs() : -1;
}

void CSoundPlayer::OnStateChanged() {
    if (!m_pOutput)
        return;
    // Running dry (the window busy, or a stretch played out) is no failure. A stretch played
    // out lets the device go once what the server still holds of it has been heard.
    if (!m_pOutput->HasFailed()) {
        // A device that is idle and at its end gets a stop scheduled after TAIL_MS, tagged with
        // the current Play.
        if (m_pOutput->IsIdle() && m_pDevice && m_pDevice->atEnd())
            QTimer::singleShot(TAIL_MS, this, [this, play = m_nPlays] {
                // A newer Play, or output that is busy again, leaves the later stretch running.
                if (play == m_nPlays && m_pOutput && m_pOutput->IsIdle())
                    Stop();
            });
        return;
    }
    m_strProblem = QString::fromLatin1(FAILED_TEXT);
    // The output is inside its own signal: it goes once that returns.
    QMetaObject::invokeMethod(
        this,
        [this] {
            Stop();
            emit Failed(m_strProblem);
        },
        Qt::QueuedConnection);
}
