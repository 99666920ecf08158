// A file's pages mapped copy on write, so that frames opened from it can draw in place on
// the bytes they were read from: pages come in only when touched, and a drawing copies just
// the pages it changes.
//
// Another program must not change our frames through the mapping: a read lease on the file
// makes the kernel tell us before anyone opens it for writing or truncates it, and the
// signal handler then copies every page of the mapping into our own memory and lets the
// lease go, after which the writer proceeds. Our own saves write a new file and rename it
// over the name, which breaks nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CMappedFile {
public:
    // The file at path mapped whole, or nullptr when it cannot be (the caller then reads it
    // as usual): it must be a regular file of exactly length bytes, owned by this user, on a
    // local file system, open for writing nowhere, and the lease must be granted.
    static std::shared_ptr<CMappedFile> Open(const std::string& path, std::uint64_t length);

    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    std::uint8_t* GetBytes() const { return m_pBytes; }
    std::size_t GetSize() const { return m_nSize; }
    // Bytes read from the file itself, not through the mapping, so that looking at a few
    // bytes brings no pages in. Only while the lease holds are they the mapping's bytes.
    bool ReadAt(std::uint64_t offset, void* data, std::size_t size) const;
    // False once a writer broke the lease: the file may differ from the mapping since.
    bool IsLeaseHeld() const;

private:
    CMappedFile() = default;

    int m_fd = -1;
    std::uint8_t* m_pBytes = nullptr;
    std::size_t m_nSize = 0;
    int m_nSlot = -1; // in the table the lease-break handler walks
};
