#include "MappedFile.h"

#include "PositionedIo.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// A slot's life: claimed and filled, live while the lease holds, breaking while the handler
// copies its pages, broken once the lease is gone, closing while its owner lets it go.
enum ESlotState : int {
    SLOT_FREE,
    SLOT_CLAIMED,
    SLOT_LIVE,
    SLOT_BREAKING,
    SLOT_BROKEN,
    SLOT_CLOSING
};

struct CMappingSlot {
    std::atomic<int> state{SLOT_FREE};
    std::atomic<int> fd{-1};
    std::atomic<std::uint8_t*> bytes{nullptr};
    std::atomic<std::size_t> size{0};
};

// Fixed, so that the handler neither allocates nor locks; more open files than this are
// read as usual.
constexpr int SLOT_COUNT = 64;
CMappingSlot g_slots[SLOT_COUNT];

static_assert(std::atomic<int>::is_always_lock_free &&
              std::atomic<std::uint8_t*>::is_always_lock_free &&
              std::atomic<std::size_t>::is_always_lock_free);

int LeaseSignal() {
    return SIGRTMIN + 3;
}

// Our own copy of the mapping's bytes put in its place, a piece at a time. Writing each page
// is not enough: a truncation throws away even the copied pages of a private mapping, and
// the next touch reads the file again. A piece is copied into fresh memory and moved over
// the old pages in one call, so the frames keep their addresses. The handler runs on the
// main thread, the one that draws, so a drawing it interrupts resumes on the copy; only a
// write from another thread into the piece being copied could be lost.
void TakeOverPages(std::uint8_t* bytes, std::size_t size) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    constexpr std::size_t PIECE = std::size_t{2} << 20;
    for (std::size_t at = 0; at < size; at += PIECE) {
        const std::size_t n = std::min(PIECE, size - at);
        const std::size_t pages = (n + page - 1) / page * page;
        void* copy =
            ::mmap(nullptr, pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (copy != MAP_FAILED) {
            std::memcpy(copy, bytes + at, n);
            if (::mremap(copy, pages, pages, MREMAP_MAYMOVE | MREMAP_FIXED, bytes + at) !=
                MAP_FAILED)
                continue;
            ::munmap(copy, pages);
        }
        // No memory for a copy: the pages at least become ours while nobody truncates.
        for (std::size_t p = at; p < at + n; p += page)
            __atomic_fetch_or(bytes + p, std::uint8_t{0}, __ATOMIC_RELAXED);
    }
}

void OnLeaseBreak(int, siginfo_t* info, void*) {
    const int savedErrno = errno;
    for (CMappingSlot& slot : g_slots) {
        if (slot.fd.load() != info->si_fd)
            continue;
        int expected = SLOT_LIVE;
        if (!slot.state.compare_exchange_strong(expected, SLOT_BREAKING))
            continue;
        TakeOverPages(slot.bytes.load(), slot.size.load());
        ::fcntl(info->si_fd, F_SETLEASE, F_UNLCK);
        slot.state.store(SLOT_BROKEN);
    }
    errno = savedErrno;
}

// Installed once; false when someone else already handles the signal.
bool InstallLeaseHandler() {
    static const bool installed = [] {
        struct sigaction previous {};
        if (::sigaction(LeaseSignal(), nullptr, &previous) != 0 ||
            (previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL)
            return false;
        struct sigaction action {};
        action.sa_sigaction = OnLeaseBreak;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        return ::sigaction(LeaseSignal(), &action, nullptr) == 0;
    }();
    return installed;
}

// A lease only hears of writers through this kernel: network and user-space file systems
// are left out.
bool IsLocalFileSystem(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

int ClaimSlot(int fd, std::uint8_t* bytes, std::size_t size) {
    for (int i = 0; i < SLOT_COUNT; ++i) {
        int expected = SLOT_FREE;
        if (g_slots[i].state.compare_exchange_strong(expected, SLOT_CLAIMED)) {
            g_slots[i].fd.store(fd);
            g_slots[i].bytes.store(bytes);
            g_slots[i].size.store(size);
            g_slots[i].state.store(SLOT_LIVE);
            return i;
        }
    }
    return -1;
}

// Waits out a handler busy with the slot, then keeps the handler away from it.
void ReleaseSlot(int index) {
    CMappingSlot& slot = g_slots[index];
    for (;;) {
        int state = slot.state.load();
        if (state == SLOT_BREAKING) {
            ::sched_yield();
            continue;
        }
        if (slot.state.compare_exchange_weak(state, SLOT_CLOSING))
            break;
    }
}

void FreeSlot(int index) {
    g_slots[index].fd.store(-1);
    g_slots[index].state.store(SLOT_FREE);
}

} // namespace

std::shared_ptr<CMappedFile> CMappedFile::Open(const std::string& path, std::uint64_t length) {
    if (length == 0 || length > SIZE_MAX || !InstallLeaseHandler())
        return nullptr;
    std::shared_ptr<CMappedFile> file(new CMappedFile);
    file->m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file->m_fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(file->m_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        static_cast<std::uint64_t>(info.st_size) != length || !IsLocalFileSystem(file->m_fd))
        return nullptr;
    const std::size_t size = static_cast<std::size_t>(length);
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, file->m_fd, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    file->m_pBytes = static_cast<std::uint8_t*>(mapped);
    file->m_nSize = size;
    // Registered before the lease exists, so that no break can find the mapping missing.
    file->m_nSlot = ClaimSlot(file->m_fd, file->m_pBytes, size);
    if (file->m_nSlot < 0)
        return nullptr;
    // The main thread's id is the process's.
    const f_owner_ex owner{F_OWNER_TID, ::getpid()};
    if (::fcntl(file->m_fd, F_SETOWN_EX, &owner) != 0 ||
        ::fcntl(file->m_fd, F_SETSIG, LeaseSignal()) != 0 ||
        ::fcntl(file->m_fd, F_SETLEASE, F_RDLCK) != 0)
        return nullptr;
    // Truncated between the mapping and the lease: its pages past the end would fault.
    if (::fstat(file->m_fd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) != length)
        return nullptr;
    return file;
}

bool CMappedFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) const {
    return ReadFileAt(m_fd, data, size, offset);
}

bool CMappedFile::IsLeaseHeld() const {
    return g_slots[m_nSlot].state.load() == SLOT_LIVE;
}

CMappedFile::~CMappedFile() {
    if (m_nSlot >= 0)
        ReleaseSlot(m_nSlot);
    if (m_pBytes)
        ::munmap(m_pBytes, m_nSize);
    // Closing lets the lease go.
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_nSlot >= 0)
        FreeSlot(m_nSlot);
}
