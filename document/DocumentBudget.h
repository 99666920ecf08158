// What a document read from outside may cost, decided before any frame is allocated.
//
// Our own files carry every frame in full, and LZW shrinks a frame at most about a hundred
// times, so a document that needs more than 1 GiB and more than 256 times its file's size
// was never written by this program: it is refused as a bad format. A document the machine
// cannot hold is refused as too large for memory (std::bad_alloc, which every open and
// import reports as "There is not enough memory to ...").
#pragma once

#include "Archive.h"

#include <cstdint>
#include <optional>

constexpr std::uint64_t DOCUMENT_PLAIN_LIMIT = std::uint64_t{1} << 30;
constexpr std::uint64_t DOCUMENT_EXPANSION_LIMIT = 256;

// Bytes the machine can still give the program: available memory and swap, within the
// control group's limit. UINT64_MAX when it cannot be told.
std::uint64_t GetAvailableMemory();

// Replaces how the available memory is found (for tests and fuzzing); returns the query in
// force before. nullptr restores the real one.
using AvailableMemoryQuery = std::uint64_t (*)();
AvailableMemoryQuery SetAvailableMemoryQuery(AvailableMemoryQuery query);

// The whole document needs need bytes and comes from fileBytes of input (nothing when the
// size is not known): throws CArchiveException(badFormat) with "Unexpected file format." or
// std::bad_alloc as above.
void CheckDocumentNeed(std::uint64_t need, std::optional<std::uint64_t> fileBytes);
// For an archive over a source whose length is known beforehand, the whole check; for a
// pipe or FIFO only the memory check, and CheckStreamNeed as the bytes arrive.
void CheckDocumentNeed(const CArchive& ar, std::uint64_t need);
// As a stream of unknown length is read: the bytes read so far stand for the file's size.
// A document whose whole need (claimed by its header, else what is allocated so far) passes
// 1 GiB may cost at each step no more than 256 times the bytes read so far, each part
// counted as it is allocated; so a header that promises much from a few bytes is refused
// after one frame, not after a gigabyte. Does nothing when the length is known.
void CheckStreamNeed(const CArchive& ar, std::uint64_t needSoFar, std::uint64_t needWhole = 0);
// A stream that cannot be read twice and is kept in memory to be walked again: bytes kept so
// far. Past 1 GiB it is no file of ours (CArchiveException(badFormat)); past the available
// memory, std::bad_alloc.
void CheckKeptStream(std::uint64_t bytes);
