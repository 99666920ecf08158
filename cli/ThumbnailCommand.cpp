/*
 * Makes a PNG thumbnail of the input's cover frame. It reads the optional -s size and exactly two
 * file names, reads the cover frame, shrinks it to fit the size, encodes it as a mono PNG and
 * writes it through WriteFileSafely. Each step's failure ends the command at once with its own
 * message.
 */
#include "ThumbnailCommand.h"

#include "CliCommands.h"
#include "CliReport.h"
#include "CoverFrame.h"
#include "PngWriter.h"

#include <charconv>

namespace {

constexpr int DEFAULT_SIZE = 128;
constexpr int MAX_SIZE = 1024;
} // namespace

int RunThumbnail(const std::vector<std::string>& args, std::ostream& err) {
    int size = DEFAULT_SIZE;
    std::vector<std::string> files;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // A "-s" with no word after it is taken as a file name, so "thumbnail a b -s" fails the
        // two-file check. A repeated -s keeps the last value.
        if (args[i] == "-s" && i + 1 < args.size()) {
            const std::string& text = args[++i];
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
            // The whole word must be a number from 1 to 1024: "64px" or "0" is refused.
            if (error != std::errc() || end != text.data() + text.size() || size < 1 ||
                size > MAX_SIZE)
                return ReportUsage(err, "The size must be an integer from 1 to 1024.");
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2)
        return ReportUsage(err, "thumbnail needs IN and OUT.png.");

    CBitmap cover;
    CFileResult result = ReadCoverFrame(files[0], cover);
    if (!result.IsOk())
        return ReportFile(err, files[0], result.m_strMessage);
    const CBitmap shrunk = ShrinkToFit(cover, size);
    const std::vector<std::uint8_t> png =
        EncodeMonoPng(shrunk.GetBits(), shrunk.GetWidth(), shrunk.GetHeight(), shrunk.GetStride());
    // An empty result from EncodeMonoPng means no picture was made; there is no file to name in
    // the message, so it goes through plain Report.
    if (png.empty())
        return Report(err, "The PNG picture could not be made.");
    result = WriteFileSafely(files[1], png.data(), png.size());
    return result.IsOk() ? CLI_OK : ReportFile(err, files[1], result.m_strMessage);
}
