// Errors the document layer raises; the shell turns each into its message box text.
#pragma once

#include "SafeFileWriter.h"

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

// An index that names no frame or memory entry.
class CInvalidArgException : public std::invalid_argument {
public:
    CInvalidArgException() : std::invalid_argument("Encountered an improper argument.") {}
};

// A file that ends early or does not hold what its header promises.
class CArchiveException : public std::runtime_error {
public:
    // refused: the program's own check turned the file down; its message goes under the
    // caption "Error" rather than the application's.
    // needsConversion: a picture of more than two colours, which comes in only through a
    // conversion the user accepts (refused otherwise, with the same caption).
    enum Cause { endOfFile, badFormat, writeFailed, tooLarge, cancelled, refused, needsConversion };
    CArchiveException(Cause cause, const std::string& what)
        : std::runtime_error(what), m_cause(cause) {}
    Cause GetCause() const { return m_cause; }

private:
    Cause m_cause;
};

constexpr const char* MSG_UNEXPECTED_FORMAT = "Unexpected file format.";
// Goes with ECANCELED; the shell shows no message for work the user stopped.
constexpr const char* MSG_CANCELLED = "The operation was cancelled.";

// Frames pasted from the frame clipboard (FrameRanges.cpp), and the clipboard's bytes
// (FrameClip.cpp).
constexpr const char* MSG_PASTE_OTHER_SIZE =
    "The frames are %1 pixels and this animation %2.\nOnly frames of the same size can be "
    "pasted.";
constexpr const char* MSG_PASTE_TOO_MANY =
    "The animation cannot hold that many frames: an animation has at most 65535.";
constexpr const char* MSG_PASTE_NO_MEMORY = "There is not enough memory to paste the frames.";
constexpr const char* MSG_CLIP_NOT_FRAMES = "The clipboard holds no frames of this program.";
constexpr const char* MSG_CLIP_CUT_SHORT = "The frames on the clipboard are incomplete.";
constexpr const char* MSG_CLIP_TOO_LARGE =
    "The frames on the clipboard are larger than an animation can be.";

// The error of a file result whose pictures have more than two colours: the shell may offer
// the conversion instead of the message.
constexpr int ERR_NEEDS_CONVERSION = EMEDIUMTYPE;

// format with its "%1" replaced by the path.
std::string FormatWithPath(const char* format, const std::string& path);

// What the user is told when a file cannot be read: "%1 was not found." and the like.
std::string DescribeReadError(const std::system_error& error, const std::string& path);

// A failed file operation: the errno of the cause and the text for the user.
inline CFileResult FileFailure(int error, std::string text) {
    CFileResult result;
    result.m_nError = error;
    result.m_strMessage = std::move(text);
    return result;
}
