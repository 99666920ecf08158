// libtavimoro-audio.so: the sound output on Qt Multimedia's QAudioSink, and the module's one
// exported symbol.
#include "AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace {

// Wraps one QAudioSink and forwards each of its state changes to the given callback until
// destruction disconnects it.
class CSinkOutput final : public CAudioOutput {
public:
    CSinkOutput(const QAudioDevice& device, const QAudioFormat& format,
                std::function<void()> onStateChanged)
        : m_sink(device, format) {
        // The sink is also the connection's context, so the lambda holding the moved callback
        // lives no longer than the sink.
        QObject::connect(&m_sink, &QAudioSink::stateChanged, &m_sink,
                         [notify = std::move(onStateChanged)] { notify(); });
    }

    ~CSinkOutput() override {
        // Stopping changes the state: nobody is listening any more.
        m_sink.disconnect();
        m_sink.stop();
    }

    bool Start(QIODevice* source) override {
        m_sink.start(source);
        // The start call itself reports nothing, so success is read afterwards: any error, or a
        // sink already stopped, counts as failure.
        return m_sink.error() == QAudio::NoError && m_sink.state() != QAudio::StoppedState;
    }

    std::int64_t GetProcessedUSecs() const override { return m_sink.processedUSecs(); }

    // Only open, I/O and fatal errors mean the output is lost; any other error, such as an
    // underrun, is not a failure here.
    bool HasFailed() const override {
        const QAudio::Error error = m_sink.error();
        return error == QAudio::OpenError || error == QAudio::IOError ||
               error == QAudio::FatalError;
    }

    bool IsIdle() const override { return m_sink.state() == QAudio::IdleState; }

private:
    QAudioSink m_sink;
};

// Gives no output, with the reason, when there is no default device or it cannot play 16-bit
// integer samples at this rate and channel count.
CAudioOpen OpenAudioOutput(int sampleRate, int channels, std::function<void()> onStateChanged) {
    CAudioOpen open;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        open.m_eResult = EAudioOpen::NoDevice;
        return open;
    }
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        open.m_eResult = EAudioOpen::Format;
        return open;
    }
    open.m_eResult = EAudioOpen::Opened;
    open.m_pOutput = std::make_unique<CSinkOutput>(device, format, std::move(onStateChanged));
    return open;
}

// Static storage, so the pointer handed out below stays valid for as long as the module is loaded.
const CAudioModuleTable g_table = {AUDIO_MODULE_VERSION, sizeof(CAudioModuleTable),
                                   OpenAudioOutput};

} // namespace

// C linkage and default visibility keep the exported symbol findable by this plain name.
extern "C" __attribute__((visibility("default"))) const CAudioModuleTable*
TavimoroAudioModuleTable() {
    return &g_table;
}
