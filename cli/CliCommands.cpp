// The commands of tavimoro-cli on top of the document: each one opens what it needs, does
// one document operation and writes through the document's safe save or export.
#include "CliCommands.h"

#include "CliReport.h"
#include "ConvertCommand.h"
#include "TavimoroDoc.h"
#include "ThumbnailCommand.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <filesystem>

namespace {

// Printed to out for a help request and to err when no command is given.
constexpr const char* USAGE = R"(Usage: tavimoro-cli COMMAND ...

Commands:
  info FILE
      Print one JSON object describing the animation FILE: width, height, frames,
      default_time, times (each frame's own time exposure; 0 means the default), memory
      (entries in the memory store) and version ("000" to "003", or "gif").
  convert IN OUT [OPTIONS]
      Read IN (an animation file, or a GIF when its name ends in "gif") and write OUT as
      its extension says: .tvm (animation file, version 003), .gif (looping GIF), .bmp
      (one 24-bit BMP file a frame, named from OUT: walk.bmp gives walk0000.bmp, ...),
      .png (one PNG file a frame, named the same way), .mp4 (H.264 video with AAC sound),
      .webm (VP9 video with Opus sound) or .webp (lossless animated WebP). Each frame shows
      for its own time exposure. Options, for the kinds of OUT named:
        --ink RRGGBB, --paper RRGGBB   the colours of black and white pixels (hexadecimal;
                                       black and white unless given): .gif, .png, .mp4,
                                       .webm, .webp
        --scale N                      each pixel as an N x N block, 1 to 8 (1 unless
                                       given): .mp4, .webm, .webp
        --sound FILE                   the sound under the pictures from the first frame
                                       (WAV, FLAC, Ogg/Vorbis, Opus or MP3), in place of a
                                       sound kept beside IN: .mp4, .webm
        --sound-start N                the frame, counted from 1, the sound starts on (the
                                       sound's own setting unless given): .mp4, .webm
        --volume N                     the sound's volume in percent, 0 to 100 (the
                                       sound's own setting unless given): .mp4, .webm
        --lossless                     pictures that decode to exactly the painted pixels,
                                       for archives: .mp4, .webm
        --optimise                     each frame stores only what changed since the one
                                       before: .gif
  new WIDTHxHEIGHT OUT.tvm
      Write a new animation of WIDTH x HEIGHT pixels (8 to 1024 each) with one white frame
      and a default time exposure of 10.
  merge BASE.tvm OTHER.tvm AT OUT.tvm
      Bring the frames of OTHER, an animation of the same size, into BASE as the editor's
      import does (versions 000 and 001 go before frame AT, 002 and 003 at the end and
      bring their default time exposure and memory store), and write OUT.
  import-gif BASE.tvm IN.gif AT OUT.tvm
      Insert the frames of the GIF IN, of the same size, before frame AT of BASE, and
      write OUT.
  thumbnail [-s SIZE] IN OUT.png
      Write the first frame of IN, shrunk to fit SIZE x SIZE pixels (128 unless given,
      1 to 1024; never enlarged, black wins where pixels merge), as a black-and-white
      PNG file: the picture file managers show for animation files.
  --help
      Show this text.

Time exposures are in hundredths of a second; frame numbers (AT) count from 0. Every input
is read once, so pipes and FIFOs may stand for files. OUT is replaced only by a complete
file, and merge and import-gif write it only when every frame came in. Errors are printed
on stderr; the exit status is 1 when a file could not be read or written, 2 when the
command line is wrong.
)";

// The same rule as opening a file: the last three characters, exactly "gif".
bool IsGifName(const std::string& path) {
    // Case-sensitive and needs no dot: "walk.gif" and "agif" match, "walk.GIF" does not.
    return path.size() >= 3 && path.compare(path.size() - 3, 3, "gif") == 0;
}

// Lower-cases the extension, dot included, so "OUT.TVM" gives ".tvm" and a name without one gives
// an empty string; each char goes through unsigned char before tolower.
std::string GetLowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Reports a failure against path, then returns whether the open succeeded.
bool Open(CTavimoroDoc& doc, const std::string& path, std::ostream& err) {
    const CFileResult result = doc.OnOpenDocument(path);
    if (!result.IsOk())
        ReportFile(err, path, result.m_strMessage);
    return result.IsOk();
}

// Turns a save or export result into the exit status, reporting the message against path when it
// failed.
int Finish(const CFileResult& result, const std::string& path, std::ostream& err) {
    return result.IsOk() ? CLI_OK : ReportFile(err, path, result.m_strMessage);
}

// The new-animation dialog's checks: an integer, then its range.
bool ParseSide(const std::string& text, int& value, std::string& message) {
    // from_chars takes an optional minus sign but no plus or spaces: "-5" parses and then fails
    // the range, while "+5" and "12a" fail as not integers.
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The empty check and the whole-text check come before the range, so "12a" gets "Enter an
    // integer." rather than a range message.
    if (text.empty() || stop != end || error == std::errc::invalid_argument) {
        message = "Enter an integer.";
        return false;
    }
    // A value too large for int is reported as out of range, the same as 2000 or 7.
    if (error == std::errc::result_out_of_range || value < 8 || value > 1024) {
        message = "Enter an integer between 8 and 1024.";
        return false;
    }
    return true;
}

// A 0-based index of one of count frames.
bool ParseFrameIndex(const std::string& text, int count, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must parse with no error and lie in 0 to count − 1: with 5 frames "4" passes
    // and "5" fails; with no frames nothing passes.
    return !text.empty() && stop == end && error == std::errc() && value >= 0 && value < count;
}

// The bound shown is count − 1, so 12 frames give "from 0 to 11".
int ReportBadIndex(std::ostream& err, const std::string& text, int count) {
    return ReportUsage(err, "AT must be a frame number from 0 to " + std::to_string(count - 1) +
                                ", not '" + text + "'.");
}

// Checked without regard to case; on failure it prints the usage error itself and its callers
// return CLI_USAGE.
bool CheckTvmOutput(const std::string& path, std::ostream& err) {
    if (GetLowerExtension(path) == ".tvm")
        return true;
    ReportUsage(err,
                "The animation is written as an animation file: '" + path + "' must end in .tvm.");
    return false;
}

// Answers the new-animation dialog with the size from the command line.
class CSizeHost : public CDocumentHost {
public:
    CSizeHost(int width, int height) : m_nWidth(width), m_nHeight(height) {}
    bool IsFirstDocument() const override { return false; }
    void ClearFirstDocument() override {}
    // Writes back the size given to the constructor; RunNew has already held both sides to 8–1024.
    void RunNewOptionDlg(int& width, int& height) override {
        width = m_nWidth;
        height = m_nHeight;
    }

private:
    int m_nWidth;
    int m_nHeight;
};

int RunInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2)
        return ReportUsage(err, "info takes one FILE.");
    const std::string& path = args[1];
    CTavimoroDoc doc;
    if (!Open(doc, path, err))
        return CLI_FAILED;
    // Read once, so a pipe describes as well as a file.
    const std::string version =
        IsGifName(path) ? "gif" : "00" + std::to_string(doc.GetFileVersion());
    // The version is "gif" for a GIF name, otherwise "00" followed by the version number, so 3
    // gives "003"; the JSON is built by hand, and none of its values needs escaping.
    out << "{\"width\":" << doc.GetAnimSize().cx << ",\"height\":" << doc.GetAnimSize().cy
        << ",\"frames\":" << doc.GetFrameCount() << ",\"default_time\":" << doc.GetDefaultTime()
        << ",\"times\":[";
    // A comma goes before each time except the first.
    for (int i = 0; i < doc.GetFrameCount(); ++i)
        out << (i ? "," : "") << doc.GetFrameTime(i);
    out << "],\"memory\":" << doc.GetMemoryList().size() << ",\"version\":\"" << version << "\"}\n";
    return CLI_OK;
}

// Exactly the command word, the size and OUT, checked in that order: size shape, output extension,
// then the two numbers.
int RunNew(const std::vector<std::string>& args, std::ostream& err) {
    if (args.size() != 3)
        return ReportUsage(err, "new takes WIDTHxHEIGHT and OUT.tvm.");
    const std::string& size = args[1];
    // The size splits at its first lowercase 'x': "160x120" is width 160, height 120; "160X120"
    // has no 'x' and is a usage error.
    const auto x = size.find('x');
    if (x == std::string::npos)
        return ReportUsage(err, "The size is WIDTHxHEIGHT, as in 160x120, not '" + size + "'.");
    if (!CheckTvmOutput(args[2], err))
        return CLI_USAGE;
    // The dialog checks the height first.
    int width = 0;
    int height = 0;
    std::string message;
    // Both sides share one message, and || stops at the first failure, so the error shown is the
    // first side found wrong.
    if (!ParseSide(size.substr(x + 1), height, message) ||
        !ParseSide(size.substr(0, x), width, message))
        return ReportUsage(err, message);
    CSizeHost host(width, height);
    CTavimoroDoc doc;
    // The host has to be set before OnNewDocument, which asks it for the size.
    doc.SetHost(&host);
    doc.OnNewDocument();
    return Finish(doc.OnSaveDocument(args[2]), args[2], err);
}

int RunMerge(const std::vector<std::string>& args, std::ostream& err) {
    if (args.size() != 5)
        return ReportUsage(err, "merge takes BASE.tvm, OTHER.tvm, AT and OUT.tvm.");
    const std::string& other = args[2];
    // A GIF OTHER is refused before any file is opened or any frame number parsed.
    if (IsGifName(other))
        return ReportUsage(err, "'" + other + "' is read as a GIF; use import-gif for it.");
    if (!CheckTvmOutput(args[4], err))
        return CLI_USAGE;
    CTavimoroDoc doc;
    if (!Open(doc, args[1], err))
        return CLI_FAILED;
    int at = 0;
    // AT's range comes from BASE's frame count, so BASE must open before AT can be checked.
    if (!ParseFrameIndex(args[3], doc.GetFrameCount(), at))
        return ReportBadIndex(err, args[3], doc.GetFrameCount());
    // All or nothing: OUT is written only when every frame of OTHER came in.
    const CFileResult result = doc.ImportAnimation(other, at, nullptr, true);
    // The failure is reported against OTHER, and OUT is never saved.
    if (!result.IsOk())
        return ReportFile(err, other, result.m_strMessage);
    return Finish(doc.OnSaveDocument(args[4]), args[4], err);
}

int RunImportGif(const std::vector<std::string>& args, std::ostream& err) {
    if (args.size() != 5)
        return ReportUsage(err, "import-gif takes BASE.tvm, IN.gif, AT and OUT.tvm.");
    if (!CheckTvmOutput(args[4], err))
        return CLI_USAGE;
    CTavimoroDoc doc;
    if (!Open(doc, args[1], err))
        return CLI_FAILED;
    int at = 0;
    if (!ParseFrameIndex(args[3], doc.GetFrameCount(), at))
        return ReportBadIndex(err, args[3], doc.GetFrameCount());
    // Errors are reported against IN.gif; OUT is saved only when the import succeeds.
    const CFileResult result = doc.ImportGif(args[2], at);
    if (!result.IsOk())
        return ReportFile(err, args[2], result.m_strMessage);
    return Finish(doc.OnSaveDocument(args[4]), args[4], err);
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // With no arguments the usage goes to err and the exit status is CLI_USAGE.
    if (args.empty()) {
        err << USAGE;
        return CLI_USAGE;
    }
    const std::string& command = args[0];
    // Only std::bad_alloc is caught here; every other exception leaves RunCli.
    try {
        if (command == "--help" || command == "-h" || command == "help") {
            out << USAGE;
            return CLI_OK;
        }
        if (command == "info")
            return RunInfo(args, out, err);
        if (command == "convert")
            return RunConvert(args, err);
        if (command == "new")
            return RunNew(args, err);
        if (command == "merge")
            return RunMerge(args, err);
        if (command == "import-gif")
            return RunImportGif(args, err);
        if (command == "thumbnail")
            return RunThumbnail(args, err);
    } catch (const std::bad_alloc&) {
        // An allocation failure in any command becomes one message and Report's exit status.
        return Report(err, "There is not enough memory for this command.");
    }
    // Reached only when no command word matched.
    return ReportUsage(err, "Unknown command '" + command + "'.");
}
