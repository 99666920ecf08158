// The sound's files beside an animation and beside a recovery copy: reading a sound file,
// the settings lines, and where each file goes.
#include "SoundSidecar.h"

#include "DocumentErrors.h"
#include "SoundDecoder.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Looked for in this order, each in lower and then upper case.
constexpr std::array<const char*, 5> SOUND_EXTENSIONS = {"wav", "flac", "ogg", "opus", "mp3"};
// Reading stops once the text holds this many bytes; the check comes before each read, so a text
// may end up to one buffer (4096 bytes) longer.
constexpr std::size_t MAX_SETTINGS_BYTES = 64 * 1024;
// A start line outside 1..65535 is not taken, and the settings file then does not count as one of
// ours.
constexpr int MAX_START_FRAME = 65535; // an animation's most frames

// Owns one descriptor and closes it when destroyed or reset; a negative value holds none. Copying
// is deleted so that each descriptor is closed once.
class CFd {
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    // Closes the held descriptor before taking the new one; ReadSoundFile uses this to swap a
    // FIFO's non-blocking descriptor for a blocking one.
    void Reset(int fd) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Takes the error number as an argument, so callers pass errno straight after the failing call,
// before anything else can change it.
CFileResult ReadFailure(int error, const std::string& path) {
    return FileFailure(error,
                       DescribeReadError(std::system_error(error, std::generic_category()), path));
}

// Maps only the ASCII letters, so the result does not depend on the locale; every other byte
// passes unchanged.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// An exact, case-sensitive match against the lower-case names, so callers lower the text first.
bool IsSoundExtension(const std::string& extension) {
    for (const char* known : SOUND_EXTENSIONS)
        if (extension == known)
            return true;
    return false;
}

// walk.tvm → walk (the folder kept).
std::string BaseOf(const std::string& animationPath) {
    // replace_extension drops only the last extension: "walk.old.tvm" gives "walk.old".
    fs::path base(animationPath);
    base.replace_extension();
    return base.string();
}

// stat follows links, so a link to a regular file counts as one.
bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The sound file of that extension beside the base, lower case first; empty when neither is.
std::string ExistingSoundFile(const std::string& base, const std::string& extension) {
    // For base "walk" and "wav", this tries "walk.wav" and then "walk.WAV".
    for (const std::string& name : {base + "." + extension, base + "." + Upper(extension)})
        if (IsRegularFile(name))
            return name;
    return {};
}

// The first sound file beside the base in the order they are looked for.
std::string FirstSoundFile(const std::string& base) {
    // With both walk.ogg and walk.mp3 present, walk.ogg is returned, because ogg comes first in
    // SOUND_EXTENSIONS.
    for (const char* extension : SOUND_EXTENSIONS)
        if (std::string found = ExistingSoundFile(base, extension); !found.empty())
            return found;
    return {};
}

// A small text file's content; nothing when it is not a regular file (of the user's own when
// bOwnOnly, and then never through a link).
std::optional<std::string> ReadSmallText(const std::string& path, bool bOwnOnly) {
    // O_NONBLOCK keeps the open of a FIFO from waiting, and fstat then refuses it. With bOwnOnly,
    // O_NOFOLLOW makes the open fail on a final link, and the owner must be the effective user.
    const CFd fd(
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (bOwnOnly ? O_NOFOLLOW : 0)));
    struct stat info {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        (bOwnOnly && info.st_uid != ::geteuid()))
        return std::nullopt;
    std::string text;
    char buffer[4096];
    ssize_t n;
    // A read of zero or an error ends the loop, and the text read so far is returned.
    while (text.size() < MAX_SETTINGS_BYTES && (n = ::read(fd.Get(), buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// Whether the regular file at path holds exactly bytes.
bool FileHolds(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The length is compared first, so a file of another size is never read.
    const CFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) != bytes.size())
        return false;
    std::vector<std::uint8_t> buffer(1 << 16);
    std::size_t at = 0;
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means end of file: true only when every expected byte was matched. The at + got
        // check also catches a file that grew since fstat.
        if (n <= 0)
            return n == 0 && at == bytes.size();
        const auto got = static_cast<std::size_t>(n);
        if (at + got > bytes.size() || std::memcmp(buffer.data(), bytes.data() + at, got) != 0)
            return false;
        at += got;
    }
}

// from_chars must consume the whole text, so " 5", "+5" and "5x" are refused. value is written
// only on success; for example, "volume=150" leaves the volume as it was.
bool ParseInt(const std::string& text, int low, int high, int& value) {
    int parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// Removes the settings file when it is one of ours; a stranger's file of that name stays.
void RemoveOurSettings(const std::string& path) {
    // The file is read without the ownership check, and it is removed only when every non-blank
    // line is a known setting. An empty file counts as ours; a missing one does nothing.
    const std::optional<std::string> text = ReadSmallText(path, false);
    bool bOurs = false;
    if (text)
        ParseSoundSettings(*text, &bOurs);
    if (bOurs)
        ::unlink(path.c_str());
}

// A path the one-line note can carry back unchanged: a line break inside it would end the
// line there and let the rest read as settings of its own.
bool IsNotePath(const std::string& path) {
    return !path.empty() && path.find_first_of("\r\n") == std::string::npos;
}

} // namespace

// Writes only the fields that differ from a plain sound, so start 5 with volume 100 gives
// "start=5\n". Settings that are all default give an empty text.
std::string FormatSoundSettings(const CSoundSettings& settings) {
    std::string text;
    if (settings.m_bNone)
        text += "sound=none\n";
    if (!settings.m_strExtension.empty())
        text += "extension=" + settings.m_strExtension + "\n";
    if (settings.m_nStartFrame != 1)
        text += "start=" + std::to_string(settings.m_nStartFrame) + "\n";
    if (settings.m_nVolume != 100)
        text += "volume=" + std::to_string(settings.m_nVolume) + "\n";
    if (IsNotePath(settings.m_strPath))
        text += "path=" + settings.m_strPath + "\n";
    return text;
}

// Splits on '\n' and drops a trailing '\r'. The key is what comes before the first '=', and a line
// without '=' has an empty value. An unknown or out-of-range line clears bOurs but parsing goes
// on, and a later line of the same key overwrites an earlier one.
CSoundSettings ParseSoundSettings(const std::string& text, bool* bOurs) {
    CSoundSettings settings;
    bool bAllKnown = true;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        bool bKnown = true;
        if (key == "start") {
            bKnown = ParseInt(value, 1, MAX_START_FRAME, settings.m_nStartFrame);
        } else if (key == "volume") {
            bKnown = ParseInt(value, 0, 100, settings.m_nVolume);
        } else if (key == "sound" && value == "none") {
            settings.m_bNone = true;
        } else if (key == "extension" && IsSoundExtension(Lower(value))) {
            settings.m_strExtension = Lower(value);
        } else if (key == "path" && IsNotePath(value)) {
            settings.m_strPath = value;
        } else {
            bKnown = false;
        }
        bAllKnown = bAllKnown && bKnown;
    }
    if (bOurs)
        *bOurs = bAllKnown;
    return settings;
}

// The file is opened non-blocking so that it can be checked before any read; a FIFO is taken only
// when bAllowStream is set. The sound is changed only after the bytes decode, so on any failure it
// keeps what it held.
CFileResult ReadSoundFile(const std::string& path, CSoundTrack& sound, bool bAllowStream) {
    // Opened without waiting, so a FIFO planted under a sound's name cannot hang an open.
    CFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0)
        return ReadFailure(errno, path);
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0)
        return ReadFailure(errno, path);
    const bool bStream = S_ISFIFO(info.st_mode);
    if (!S_ISREG(info.st_mode) && !(bStream && bAllowStream))
        return FileFailure(EINVAL, FormatWithPath("%1 is not a file.", path));
    // Reopened without O_NONBLOCK so that reads wait for the writer instead of returning EAGAIN.
    if (bStream) {
        fd.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.Get() < 0)
            return ReadFailure(errno, path);
    }
    const CFileResult tooLarge =
        FileFailure(EFBIG, FormatWithPath("%1 is too large to be kept with an animation.", path));
    // A FIFO reports size zero, so for a stream the limit is enforced only inside the read loop.
    if (static_cast<std::uint64_t>(info.st_size) > MAX_SOUND_FILE_BYTES)
        return tooLarge;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    try {
        if (!bStream)
            bytes->reserve(static_cast<std::size_t>(info.st_size));
        std::uint8_t buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return ReadFailure(errno, path);
            if (n == 0)
                break;
            // Checked before appending, so no more than MAX_SOUND_FILE_BYTES bytes are ever held.
            if (bytes->size() + static_cast<std::size_t>(n) > MAX_SOUND_FILE_BYTES)
                return tooLarge;
            bytes->insert(bytes->end(), buffer, buffer + n);
        }
        auto pcm = std::make_shared<CSoundPcm>();
        std::string extension;
        const CFileResult decoded = DecodeSound(*bytes, path, *pcm, &extension);
        if (!decoded.IsOk())
            return decoded;
        sound.m_pBytes = std::move(bytes);
        sound.m_pPcm = std::move(pcm);
        sound.m_strExtension = extension;
        sound.m_strSourcePath = path;
    } catch (const std::bad_alloc&) {
        return FileFailure(ENOMEM, FormatWithPath("There is not enough memory to read %1.", path));
    }
    return {};
}

// With no sound, a "sound=none" note is written only when a file beside the animation would
// otherwise be picked up; if none is there, an earlier note of ours is removed. With a sound, its
// bytes go to an existing file of the same extension (either case), or to base.ext, and are
// rewritten only when they differ.
CFileResult WriteSoundSidecar(const std::string& animationPath, CSoundTrack* sound) {
    const std::string base = BaseOf(animationPath);
    const std::string settingsPath = base + SOUND_SETTINGS_EXTENSION;
    CSoundSettings settings;
    if (sound == nullptr || sound->m_pBytes == nullptr) {
        // Never the user's sound file itself: only the note that it is not this animation's.
        if (FirstSoundFile(base).empty()) {
            RemoveOurSettings(settingsPath);
            return {};
        }
        settings.m_bNone = true;
        const std::string text = FormatSoundSettings(settings);
        return WriteFileSafely(settingsPath, text.data(), text.size());
    }

    const std::string& extension = sound->m_strExtension;
    std::string target = ExistingSoundFile(base, extension);
    if (target.empty())
        target = base + "." + extension;
    const std::vector<std::uint8_t>& bytes = *sound->m_pBytes;
    if (!FileHolds(target, bytes)) {
        const CFileResult written = WriteFileSafely(target, bytes.data(), bytes.size());
        if (!written.IsOk())
            return written;
    }
    // Set only after the file holds the bytes, so the sound now points at the animation's own
    // copy.
    sound->m_strSourcePath = target;

    settings.m_nStartFrame = sound->m_nStartFrame;
    settings.m_nVolume = sound->m_nVolume;
    // A file of an earlier extension would be found first.
    if (FirstSoundFile(base) != target)
        settings.m_strExtension = extension;
    if (settings.IsDefault()) {
        RemoveOurSettings(settingsPath);
        return {};
    }
    const std::string text = FormatSoundSettings(settings);
    return WriteFileSafely(settingsPath, text.data(), text.size());
}

// The settings file is read without the ownership check. "sound=none" returns null without a
// warning; a warning is set only when a sound file is found but cannot be read, and a FIFO is
// refused.
std::unique_ptr<CSoundTrack> FindSoundSidecar(const std::string& animationPath,
                                              std::string& warning) {
    warning.clear();
    const std::string base = BaseOf(animationPath);
    CSoundSettings settings;
    if (const auto text = ReadSmallText(base + SOUND_SETTINGS_EXTENSION, false))
        settings = ParseSoundSettings(*text);
    if (settings.m_bNone)
        return nullptr;
    const std::string path = settings.m_strExtension.empty()
                                 ? FirstSoundFile(base)
                                 : ExistingSoundFile(base, settings.m_strExtension);
    if (path.empty())
        return nullptr;
    auto sound = std::make_unique<CSoundTrack>();
    const CFileResult result = ReadSoundFile(path, *sound, false);
    if (!result.IsOk()) {
        warning = result.m_strMessage + "\nThe animation was opened without its sound.";
        return nullptr;
    }
    sound->m_nStartFrame = settings.m_nStartFrame;
    sound->m_nVolume = settings.m_nVolume;
    return sound;
}

// The note sits beside the copy with the copy's extension replaced. It carries the source path,
// start and volume, is written private, and is unlinked when there is no sound path to note.
CFileResult WriteRecoverySound(const fs::path& copyPath, const CSoundTrack* sound) {
    fs::path notePath = copyPath;
    notePath.replace_extension(SOUND_SETTINGS_EXTENSION);
    // A path that would break the line cannot be noted; the copy then restores without sound.
    if (sound == nullptr || sound->m_strSourcePath.empty() ||
        sound->m_strSourcePath.find_first_of("\r\n") != std::string::npos) {
        ::unlink(notePath.c_str());
        return {};
    }
    CSoundSettings settings;
    settings.m_strPath = sound->m_strSourcePath;
    settings.m_nStartFrame = sound->m_nStartFrame;
    settings.m_nVolume = sound->m_nVolume;
    const std::string text = FormatSoundSettings(settings);
    return WriteFileSafely(notePath, text.data(), text.size(), GetSystemFileCalls(),
                           SAFE_WRITE_PRIVATE);
}

// Read only as a regular file of the user's own, never through a link. A missing note, an empty
// path or an unreadable sound each give null with no message.
std::unique_ptr<CSoundTrack> ReadRecoverySound(const fs::path& copyPath) {
    fs::path notePath = copyPath;
    notePath.replace_extension(SOUND_SETTINGS_EXTENSION);
    const auto text = ReadSmallText(notePath.string(), true);
    if (!text)
        return nullptr;
    const CSoundSettings settings = ParseSoundSettings(*text);
    if (settings.m_strPath.empty())
        return nullptr;
    auto sound = std::make_unique<CSoundTrack>();
    if (!ReadSoundFile(settings.m_strPath, *sound, false).IsOk())
        return nullptr;
    sound->m_nStartFrame = settings.m_nStartFrame;
    sound->m_nVolume = settings.m_nVolume;
    return sound;
}
