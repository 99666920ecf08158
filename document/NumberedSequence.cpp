// The numbered-file search: the digits before the extension, then neighbours on the disk.
#include "NumberedSequence.h"

#include <filesystem>
#include <system_error>

namespace {

// Pads number with leading zeros to digits characters but never cuts it: 9 at four digits gives
// "walk0009.png", while 12345 gives "walk12345.png".
std::string Numbered(const std::string& base, long number, std::size_t digits,
                     const std::string& extension) {
    std::string text = std::to_string(number);
    if (text.size() < digits)
        text.insert(0, digits - text.size(), '0');
    return base + text + extension;
}

// Any error from the file system, such as a missing folder or no permission, counts as no file.
bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

std::vector<std::string> FindNumberedSequence(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // A dot that lies in a folder name, or no dot at all, leaves the name without an extension, so
    // the digits are sought up to the end of path.
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        dot = path.size();
    std::size_t first = dot;
    while (first > nameStart && path[first - 1] >= '0' && path[first - 1] <= '9')
        --first;
    // More digits than a long holds are no frame number.
    const std::size_t digits = dot - first;
    if (digits == 0 || digits > 9)
        return {path};
    const std::string base = path.substr(0, first);
    const std::string extension = path.substr(dot);
    // For "walk0012.png": nameStart is 0, dot 8 and first 4, so base is "walk", extension ".png"
    // and number 12; nine digits or fewer always fit in a long.
    const long number = std::stol(path.substr(first, digits));

    long low = number;
    // Walks down while the next lower file exists, stopping at 0 or at 65535 numbers below path's.
    while (low > 0 && number - low < 0xFFFF && Exists(Numbered(base, low - 1, digits, extension)))
        --low;
    std::vector<std::string> run;
    for (long n = low; n < number; ++n)
        run.push_back(Numbered(base, n, digits, extension));
    run.push_back(path);
    // An animation holds at most 65535 frames; the search stops there.
    for (long n = number + 1; run.size() <= 0xFFFF; ++n) {
        const std::string next = Numbered(base, n, digits, extension);
        if (!Exists(next))
            break;
        run.push_back(next);
    }
    return run;
}
