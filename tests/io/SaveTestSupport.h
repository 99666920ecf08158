// Helpers of the safe writer's tests: files and folders as bytes and names, and running a
// piece of work as another user.
#pragma once

#include "SafeFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace savetest {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

inline Bytes MakeBytes(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes bytes(size);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(rng());
    return bytes;
}

inline Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFilePlainly(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::string> ListFolder(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The user the permission tests save as: "nobody" when running as root, else ourselves.
constexpr uid_t OTHER_UID = 65534;
constexpr gid_t OTHER_GID = 65534;
inline uid_t GetTestUser() {
    return ::geteuid() == 0 ? OTHER_UID : ::geteuid();
}

// The result of save run as uid: directly when that is who we are, else (as root) in a
// child process that has become uid. Nothing when neither is possible.
inline std::optional<CFileResult> RunAs(uid_t uid, gid_t gid,
                                        const std::function<CFileResult()>& save) {
    if (uid == ::geteuid())
        return save();
    if (::geteuid() != 0)
        return std::nullopt;
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        const CFileResult result = save();
        const std::string report = std::to_string(result.m_nError) + "\n" + result.m_strMessage;
        (void)!::write(channel[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.find('\n') == std::string::npos)
        return std::nullopt;
    CFileResult result;
    result.m_nError = std::stoi(report.substr(0, report.find('\n')));
    result.m_strMessage = report.substr(report.find('\n') + 1);
    return result;
}

} // namespace savetest
