// The document size check: the limits against the file's size, and the memory the system
// reports as available.
#include "DocumentBudget.h"

#include "DocumentErrors.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <new>
#include <string>

namespace {

// Taken as the largest value so that std::min in QuerySystem lets any known figure win over an
// unknown one, and so that Product can saturate to it.
constexpr std::uint64_t UNKNOWN = std::numeric_limits<std::uint64_t>::max();

// A "Name: value kB" line of /proc/meminfo, in bytes.
std::uint64_t ReadMemInfo(const std::string& name) {
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::uint64_t value = 0;
    std::string unit;
    // Each pass reads a key and its number, and getline drops the rest of the line (the unit). A
    // file that cannot be opened, or a line whose number does not parse, ends the loop and gives
    // UNKNOWN.
    while (in >> key >> value) {
        std::getline(in, unit);
        if (key == name + ":")
            return value * 1024;
    }
    return UNKNOWN;
}

// The room left under the cgroup (v2) memory limit of this process, if there is one.
std::uint64_t ReadCgroupRoom() {
    std::ifstream self("/proc/self/cgroup");
    std::string line;
    while (std::getline(self, line)) {
        // Only the cgroup v2 line, "0::" followed by the group's path, names a folder with
        // memory.max and memory.current.
        if (line.rfind("0::", 0) != 0)
            continue;
        const std::string folder = "/sys/fs/cgroup" + line.substr(3);
        std::ifstream maxFile(folder + "/memory.max");
        std::ifstream currentFile(folder + "/memory.current");
        std::uint64_t max = 0;
        std::uint64_t current = 0;
        if (!(maxFile >> max) || !(currentFile >> current)) // "max": no limit
            return UNKNOWN;
        // Usage above the limit gives 0 rather than wrapping round to a huge number.
        return max > current ? max - current : 0;
    }
    return UNKNOWN;
}

std::uint64_t QuerySystem() {
    const std::uint64_t available = ReadMemInfo("MemAvailable");
    const std::uint64_t swap = ReadMemInfo("SwapFree");
    // Swap is added only when both figures are known; if MemAvailable is unknown the room stays
    // UNKNOWN. For example, 2 GiB available plus 1 GiB swap under a cgroup with 512 MiB left gives
    // 512 MiB.
    std::uint64_t room = available;
    if (available != UNKNOWN && swap != UNKNOWN)
        room = available + swap;
    return std::min(room, ReadCgroupRoom());
}

AvailableMemoryQuery g_pfnQuery = QuerySystem;

std::uint64_t Product(std::uint64_t a, std::uint64_t b) {
    // A saturating multiply: a product that would overflow becomes UNKNOWN. That never falls below
    // need, so an oversized file length cannot wrongly trigger the expansion refusal.
    return b != 0 && a > UNKNOWN / b ? UNKNOWN : a * b;
}

} // namespace

std::uint64_t GetAvailableMemory() {
    return g_pfnQuery();
}

AvailableMemoryQuery SetAvailableMemoryQuery(AvailableMemoryQuery query) {
    const AvailableMemoryQuery old = g_pfnQuery;
    g_pfnQuery = query ? query : QuerySystem;
    return old;
}

void CheckDocumentNeed(std::uint64_t need, std::optional<std::uint64_t> fileBytes) {
    // Both limits must be passed, and the format check comes before the memory check. For example,
    // a 2 GiB need from a 10 MiB file is under 2.5 GiB and passes, but from a 4 MiB file (1 GiB
    // allowed) it is refused.
    if (fileBytes && need > DOCUMENT_PLAIN_LIMIT &&
        need > Product(*fileBytes, DOCUMENT_EXPANSION_LIMIT))
        throw CArchiveException(CArchiveException::badFormat, MSG_UNEXPECTED_FORMAT);
    if (need > GetAvailableMemory())
        throw std::bad_alloc();
}

void CheckDocumentNeed(const CArchive& ar, std::uint64_t need) {
    CheckDocumentNeed(need, ar.GetLength());
}

void CheckStreamNeed(const CArchive& ar, std::uint64_t needSoFar, std::uint64_t needWhole) {
    // Only when the length is unknown. The position read so far stands in for the file size, and
    // the larger of the two needs decides whether the 1 GiB threshold is passed.
    if (!ar.GetLength() && std::max(needSoFar, needWhole) > DOCUMENT_PLAIN_LIMIT &&
        needSoFar > Product(ar.GetPosition(), DOCUMENT_EXPANSION_LIMIT))
        throw CArchiveException(CArchiveException::badFormat, MSG_UNEXPECTED_FORMAT);
}

void CheckKeptStream(std::uint64_t bytes) {
    // There is no expansion allowance here, since the kept bytes are the input itself.
    if (bytes > DOCUMENT_PLAIN_LIMIT)
        throw CArchiveException(CArchiveException::badFormat, MSG_UNEXPECTED_FORMAT);
    if (bytes > GetAvailableMemory())
        throw std::bad_alloc();
}
