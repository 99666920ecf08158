/*
 * Runs convert in a fixed order. ParseRequest turns the words into a CConvertRequest, OUT's
 * lower-cased extension picks a row of OUTPUT_KINDS, and CheckOptions refuses any option that row
 * does not take. All of this happens before any file is opened, so a wrong command line reads and
 * writes nothing. Then the document opens IN, a --sound file replaces its sound, --sound-start or
 * --volume adjust whichever sound it then has, and the extension picks the save or export call.
 * Usage errors end with CLI_USAGE; open, read and write failures end with CLI_FAILED and name the
 * file.
 */
#include "ConvertCommand.h"

#include "CliCommands.h"
#include "CliReport.h"
#include "ExportOptions.h"
#include "SoundSidecar.h"
#include "TavimoroDoc.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>

namespace {

// Upper bound for --scale; the usage message in ParseRequest spells out the 8 itself, so the two
// must change together.
constexpr int MAX_SCALE = 8;
// Used only as the upper bound of --sound-start.
constexpr int MAX_FRAMES = 65535; // an animation's most frames

// Maps a save or export result to the exit status, naming OUT in the message on failure.
int Finish(const CFileResult& result, const std::string& path, std::ostream& err) {
    return result.IsOk() ? CLI_OK : ReportFile(err, path, result.m_strMessage);
}

// Lower-cases bytes one by one through unsigned char, so "Walk.MP4" gives ".mp4". A name with no
// extension gives "", which matches no output kind and is refused.
std::string GetLowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Each optional stays empty unless its option was given, so later code can tell "not given" from a
// value and keep the document's or the exporter's own default. A repeated option overwrites the
// earlier one.
struct CConvertRequest {
    std::vector<std::string> m_files;
    std::optional<std::string> m_sound;
    std::optional<int> m_soundStart;
    std::optional<int> m_volume;
    std::optional<int> m_scale;
    std::optional<std::uint32_t> m_ink;
    std::optional<std::uint32_t> m_paper;
    bool m_bLossless = false;
    bool m_bOptimise = false;
};

// Which options each kind of output takes.
struct COutputKind {
    // The extension this row matches, compared with the lower-cased extension of OUT.
    const char* m_pszExtension;
    // Which options the kind accepts: --ink and --paper; --scale; --sound, --sound-start, --volume
    // and --lossless; and --optimise.
    bool m_bColours, m_bScale, m_bVideo, m_bOptimise;
};
// Looked up by exact extension. Only .mp4 and .webm allow the sound options and --lossless, and
// only .gif allows --optimise.
constexpr COutputKind OUTPUT_KINDS[] = {
    {".tvm", false, false, false, false}, {".gif", true, false, false, true},
    {".bmp", false, false, false, false}, {".png", true, false, false, false},
    {".mp4", true, true, true, false},    {".webm", true, true, true, false},
    {".webp", true, true, false, false},
};

// The whole of text as a decimal integer in [low, high], else nothing.
std::optional<int> ParseInteger(const std::string& text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading '+' or whitespace, so " 3", "+3" and "3x" are all refused, while
    // "08" reads as 8. A number too big for int gives an error rather than a wrapped value.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || stop != end || error != std::errc() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Fills request from the words after "convert"; the message for a usage error otherwise.
std::optional<std::string> ParseRequest(const std::vector<std::string>& args,
                                        CConvertRequest& request) {
    // Starts at 1 to skip the word "convert".
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        // Only words that begin with "--" are options; "-", "-x" and every other word count as
        // file names, in order.
        if (word.size() < 2 || word.compare(0, 2, "--") != 0) {
            request.m_files.push_back(word);
            continue;
        }
        if (word == "--lossless") {
            request.m_bLossless = true;
            continue;
        }
        if (word == "--optimise" || word == "--optimize") {
            request.m_bOptimise = true;
            continue;
        }
        // Every option left after these checks takes the next word as its value.
        if (word != "--sound" && word != "--sound-start" && word != "--volume" &&
            word != "--scale" && word != "--ink" && word != "--paper")
            return "Unknown option '" + word + "'.";
        // An option that is the last word has no value to take.
        if (i + 1 >= args.size())
            return word + " needs a value.";
        // The next word is taken whatever it looks like, so in "--sound --volume 5" the sound file
        // is "--volume" and "5" becomes a file.
        const std::string& value = args[++i];
        if (word == "--sound") {
            request.m_sound = value;
        } else if (word == "--scale") {
            request.m_scale = ParseInteger(value, 1, MAX_SCALE);
            if (!request.m_scale)
                return "The scale must be an integer from 1 to 8, not '" + value + "'.";
        } else if (word == "--sound-start") {
            request.m_soundStart = ParseInteger(value, 1, MAX_FRAMES);
            if (!request.m_soundStart)
                return "The sound's start must be a frame number from 1, not '" + value + "'.";
        } else if (word == "--volume") {
            request.m_volume = ParseInteger(value, 0, 100);
            if (!request.m_volume)
                return "The volume must be an integer from 0 to 100, not '" + value + "'.";
        } else {
            std::uint32_t rgb = 0;
            if (!ParseRgbHex(value, rgb))
                return word + " takes a colour as RRGGBB (hexadecimal), not '" + value + "'.";
            (word == "--ink" ? request.m_ink : request.m_paper) = rgb;
        }
    }
    // Checked after every option is read, so options may come before, between or after IN and OUT.
    if (request.m_files.size() != 2)
        return std::string("convert takes IN and OUT.");
    return std::nullopt;
}

// The options OUT's kind does not take; the message for the first, or none.
std::optional<std::string> CheckOptions(const CConvertRequest& request, const COutputKind& kind) {
    // Only the first refused option is reported, in the order of the checks; when both --ink and
    // --paper are given, --ink is the one named. For example, "convert a.tvm b.gif --scale 2"
    // gives "--scale is for .mp4, .webm and .webp output, not .gif."
    const std::string type = kind.m_pszExtension;
    auto refuse = [&type](const char* option, const char* kinds) {
        return std::string(option) + " is for " + kinds + " output, not " + type + ".";
    };
    if ((request.m_ink || request.m_paper) && !kind.m_bColours)
        return refuse(request.m_ink ? "--ink" : "--paper", ".gif, .png, .mp4, .webm and .webp");
    if (request.m_scale && !kind.m_bScale)
        return refuse("--scale", ".mp4, .webm and .webp");
    if (request.m_sound && !kind.m_bVideo)
        return refuse("--sound", ".mp4 and .webm");
    if (request.m_soundStart && !kind.m_bVideo)
        return refuse("--sound-start", ".mp4 and .webm");
    if (request.m_volume && !kind.m_bVideo)
        return refuse("--volume", ".mp4 and .webm");
    if (request.m_bLossless && !kind.m_bVideo)
        return refuse("--lossless", ".mp4 and .webm");
    if (request.m_bOptimise && !kind.m_bOptimise)
        return refuse("--optimise", ".gif");
    return std::nullopt;
}

} // namespace

int RunConvert(const std::vector<std::string>& args, std::ostream& err) {
    CConvertRequest request;
    if (const auto message = ParseRequest(args, request))
        return ReportUsage(err, *message);
    // Indexing is sound here because ParseRequest returns no message only when there are exactly
    // two files.
    const std::string& input = request.m_files[0];
    const std::string& output = request.m_files[1];
    const std::string type = GetLowerExtension(output);
    const auto kind =
        std::find_if(std::begin(OUTPUT_KINDS), std::end(OUTPUT_KINDS),
                     [&type](const COutputKind& k) { return type == k.m_pszExtension; });
    if (kind == std::end(OUTPUT_KINDS))
        return ReportUsage(err, "OUT must end in .tvm, .gif, .bmp, .png, .mp4, .webm or .webp: '" +
                                    output + "'.");
    if (const auto message = CheckOptions(request, *kind))
        return ReportUsage(err, *message);

    CTavimoroDoc doc;
    // The input is opened only after the whole command line has passed, so a usage error never
    // reads IN.
    const CFileResult opened = doc.OnOpenDocument(input);
    if (!opened.IsOk())
        return ReportFile(err, input, opened.m_strMessage);
    // The sound file is read after IN has opened, and it replaces any sound that came with IN.
    if (request.m_sound) {
        auto sound = std::make_unique<CSoundTrack>();
        const CFileResult read = ReadSoundFile(*request.m_sound, *sound);
        if (!read.IsOk())
            return ReportFile(err, *request.m_sound, read.m_strMessage);
        doc.SetSound(std::move(sound));
    }
    // Applies to the sound just read or to the one IN already had. When there is no sound at all,
    // these options are dropped without a message.
    if ((request.m_soundStart || request.m_volume) && doc.GetSound()) {
        // The adjusted values go into a copy that replaces the track through SetSound, rather than
        // into the document's own track in place. Any field not given keeps its value from the
        // current track.
        auto sound = std::make_unique<CSoundTrack>(*doc.GetSound());
        sound->m_nStartFrame = request.m_soundStart.value_or(sound->m_nStartFrame);
        sound->m_nVolume = request.m_volume.value_or(sound->m_nVolume);
        doc.SetSound(std::move(sound));
    }

    // Ink and paper keep the CExportColours defaults unless given.
    CExportColours colours;
    colours.m_ink = request.m_ink.value_or(colours.m_ink);
    colours.m_paper = request.m_paper.value_or(colours.m_paper);
    // 1 unless given; only .webp and video use it.
    const int scale = request.m_scale.value_or(1);
    if (type == ".tvm")
        return Finish(doc.OnSaveDocument(output), output, err);
    if (type == ".gif")
        return Finish(doc.ExportGif(output, CGifExportOptions{colours, request.m_bOptimise}),
                      output, err);
    if (type == ".png")
        return Finish(doc.ExportPngs(output, colours), output, err);
    if (type == ".bmp")
        return Finish(doc.ExportBitmaps(output), output, err);
    if (type == ".webp")
        return Finish(doc.ExportWebp(output, colours, scale), output, err);
    // After the lookup in OUTPUT_KINDS and the branches above, only .mp4 and .webm can reach this
    // point, so anything other than .mp4 is WebM.
    const CVideoOptions options{type == ".mp4" ? EVideoFormat::Mp4 : EVideoFormat::Webm, scale,
                                colours, request.m_bLossless};
    return Finish(doc.ExportVideo(output, options), output, err);
}
