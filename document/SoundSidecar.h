// The files that keep an animation's sound beside it, so the animation file stays as it is:
// for walk.tvm, the sound's own bytes as walk.wav (or .flac, .ogg, .opus, .mp3) and, only when
// something is not the default, a settings file walk.sound of "key=value" lines:
//
//   start=N        the frame, counted from 1, the sound starts on (default 1)
//   volume=N       percent, 0..100 (default 100)
//   sound=none     the sound was removed: a sound file of the same base name is not attached
//   extension=EXT  the sound is walk.EXT even though a file of an earlier extension is there
//   path=PATH      recovery copies only: where the sound was read from
//
// Opening looks for walk.wav, walk.flac, walk.ogg, walk.opus and walk.mp3 in that order, each
// in lower and then upper case; unknown lines and values out of range are ignored.
#pragma once

#include "SafeFileWriter.h"
#include "SoundTrack.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

constexpr const char* SOUND_SETTINGS_EXTENSION = ".sound";
// Far more than half an hour of CD-quality stereo in any of the formats.
constexpr std::uint64_t MAX_SOUND_FILE_BYTES = std::uint64_t{512} << 20;

struct CSoundSettings {
    int m_nStartFrame = 1;
    int m_nVolume = 100;
    bool m_bNone = false;
    std::string m_strExtension;
    std::string m_strPath;

    bool IsDefault() const {
        return m_nStartFrame == 1 && m_nVolume == 100 && !m_bNone && m_strExtension.empty() &&
               m_strPath.empty();
    }
};

std::string FormatSoundSettings(const CSoundSettings& settings);
// bOurs, when given, tells whether every line was one of ours (a file we may remove).
CSoundSettings ParseSoundSettings(const std::string& text, bool* bOurs = nullptr);

// The sound file at path read once (a FIFO only when bAllowStream; never a device or a
// folder) and decoded: bytes, extension, pcm and source path set, start and volume left as
// they are. Refused with the reason for the user, naming the file.
CFileResult ReadSoundFile(const std::string& path, CSoundTrack& sound, bool bAllowStream = true);

// After the animation itself was saved at animationPath: the sound's bytes beside it (not
// written when the file there holds them already) and its settings when they are not the
// defaults; without a sound, "sound=none" when a sound file of that base name is there, so
// a removed sound does not come back. A settings file of ours that is no longer needed goes.
// Sets the sound's source path to the file beside the animation.
CFileResult WriteSoundSidecar(const std::string& animationPath, CSoundTrack* sound);

// The sound kept beside the animation at animationPath, or null when there is none. One that
// is there but cannot be read gives null and the reason in warning.
std::unique_ptr<CSoundTrack> FindSoundSidecar(const std::string& animationPath,
                                              std::string& warning);

// A recovery copy's note of its sound: copyPath's base name + ".sound", a private file
// holding path, start and volume; removed when there is no sound or it has no path.
CFileResult WriteRecoverySound(const std::filesystem::path& copyPath, const CSoundTrack* sound);
// The sound read again from the path the note names; null when there is no note or the
// sound cannot be read any more.
std::unique_ptr<CSoundTrack> ReadRecoverySound(const std::filesystem::path& copyPath);
