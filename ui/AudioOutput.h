// The sound output the preview plays through. Qt Multimedia, and the sound server's client
// libraries under it, live in libtavimoro-audio.so, loaded the first time a sound is played,
// so the editor starts without them. The module hands back a table of its one function.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

class QIODevice;

// A device that plays 16-bit samples pulled from a source.
class CAudioOutput {
public:
    virtual ~CAudioOutput() = default;
    // Starts pulling from source, which outlives the output. False when the device refused.
    virtual bool Start(QIODevice* source) = 0;
    // Microseconds of sound the device has played since Start.
    virtual std::int64_t GetProcessedUSecs() const = 0;
    // The device stopped with an error it cannot play on after (running dry is none).
    virtual bool HasFailed() const = 0;
    // Nothing left to play for now: the source ran dry.
    virtual bool IsIdle() const = 0;
};

enum class EAudioOpen { Opened, NoDevice, Format };

struct CAudioOpen {
    EAudioOpen m_eResult = EAudioOpen::NoDevice;
    std::unique_ptr<CAudioOutput> m_pOutput; // set when opened
};

// Raised whenever the table or CAudioOutput change shape, so a stale module is refused.
inline constexpr std::uint32_t AUDIO_MODULE_VERSION = 1;
inline constexpr char AUDIO_MODULE_FILE_NAME[] = "libtavimoro-audio.so";
inline constexpr char AUDIO_MODULE_ENTRY[] = "TavimoroAudioModuleTable";

struct CAudioModuleTable {
    std::uint32_t m_nVersion;
    std::uint32_t m_nSize; // sizeof(CAudioModuleTable)
    // The default output for sampleRate and channels, or why there is none. onStateChanged
    // is called on the output's thread whenever its state changes, never once it is destroyed.
    CAudioOpen (*m_pfnOpenAudioOutput)(int sampleRate, int channels,
                                       std::function<void()> onStateChanged);
};

using PfnAudioModuleEntry = const CAudioModuleTable* (*)();

struct CAudioModuleLoad {
    const CAudioModuleTable* m_pTable = nullptr; // null when it could not be loaded
    QString m_strError;                          // why, in words
};

// Loads the module at path (kept loaded for the process's life) and checks its table.
CAudioModuleLoad LoadAudioModule(const std::filesystem::path& path);

// The module of this program, loaded once, where the media module is looked for.
const CAudioModuleLoad& GetAudioModule();
