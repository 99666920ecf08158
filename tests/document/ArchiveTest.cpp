// The archive's reading: blocks of every size around its buffer, read straight through or
// buffered, from a file (one read for a block and what follows it), from a FIFO fed in small
// writes (reads that come back short) and from memory, keep their bytes, positions and end
// of data.
#include "Archive.h"
#include "DocumentErrors.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t KiB = 1024;

// Block sizes read one after another, each followed by a 6-byte field as a record header is.
const std::vector<std::vector<std::size_t>> SEQUENCES = {
    {64 * KiB, 64 * KiB, 64 * KiB},
    {128 * KiB, 3, 128 * KiB + 1},
    {64 * KiB - 1, 64 * KiB + 4 * KiB, 4 * KiB - 6, 200 * KiB},
    {10, 300 * KiB, 4 * KiB},
};

enum ESource { MEMORY, FILE, FIFO };

class ArchiveReading : public ::testing::TestWithParam<ESource> {
protected:
    void SetUp() override {
        m_path = (std::filesystem::temp_directory_path() /
                  ("tvm-archive-" + std::to_string(::getpid()) + ".bin"))
                     .string();
    }
    void TearDown() override {
        if (m_writer.joinable())
            m_writer.join();
        std::filesystem::remove(m_path);
    }

    // A source over bytes, of the kind the test runs with.
    std::unique_ptr<CByteSource> Open(const Bytes& bytes) {
        if (m_writer.joinable())
            m_writer.join();
        std::filesystem::remove(m_path);
        m_bytes = bytes;
        switch (GetParam()) {
        case MEMORY:
            return std::make_unique<CMemorySource>(m_bytes);
        case FILE:
            std::ofstream(m_path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            return std::make_unique<CFileSource>(m_path);
        case FIFO:
            break;
        }
        EXPECT_EQ(::mkfifo(m_path.c_str(), 0600), 0);
        m_writer = std::thread([this] {
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
            for (std::size_t at = 0; fd >= 0 && at < m_bytes.size(); at += 1000) {
                const std::size_t n = std::min<std::size_t>(1000, m_bytes.size() - at);
                if (::write(fd, m_bytes.data() + at, n) != static_cast<ssize_t>(n))
                    break;
            }
            if (fd >= 0)
                ::close(fd);
        });
        return std::make_unique<CFileSource>(m_path);
    }

    std::string m_path;
    Bytes m_bytes;
    std::thread m_writer;
};

Bytes RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(rng());
    return bytes;
}

TEST_P(ArchiveReading, BlocksAndFieldsComeBackInOrderWithTheirPositions) {
    unsigned seed = 1;
    for (const auto& sizes : SEQUENCES) {
        std::size_t total = 0;
        for (std::size_t size : sizes)
            total += size + 6;
        const Bytes file = RandomBytes(total, seed++);
        auto source = Open(file);
        CArchive ar(*source);
        std::size_t at = 0;
        for (std::size_t size : sizes) {
            SCOPED_TRACE("block of " + std::to_string(size) + " at " + std::to_string(at));
            Bytes block(size);
            ar.Read(block.data(), size);
            ASSERT_TRUE(std::equal(block.begin(), block.end(), file.begin() + at));
            at += size;
            ASSERT_EQ(ar.GetPosition(), at);
            EXPECT_EQ(ar.ReadWord(), file[at] | file[at + 1] << 8);
            EXPECT_EQ(ar.ReadDword(),
                      static_cast<std::uint32_t>(file[at + 2] | file[at + 3] << 8 |
                                                 file[at + 4] << 16 | file[at + 5] << 24));
            at += 6;
            ASSERT_EQ(ar.GetPosition(), at);
        }
        std::uint8_t extra = 0;
        EXPECT_EQ(ar.ReadSome(&extra, 1), 0u);
        EXPECT_THROW(ar.ReadByte(), CArchiveException);
    }
}

// A block longer than what is left: everything there is taken, then the end of data.
TEST_P(ArchiveReading, ABlockPastTheEndFailsAsTheEndOfData) {
    for (std::size_t size : {64 * KiB, 64 * KiB + 100, 300 * KiB}) {
        SCOPED_TRACE(size);
        const Bytes file = RandomBytes(10 + size - 1, 7);
        auto source = Open(file);
        CArchive ar(*source);
        Bytes head(10), block(size);
        ar.Read(head.data(), head.size());
        EXPECT_THROW(ar.Read(block.data(), size), CArchiveException);
        EXPECT_EQ(ar.GetPosition(), file.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ArchiveReading, ::testing::Values(MEMORY, FILE, FIFO), [](const auto& info) {
        return std::string(info.param == MEMORY ? "Memory" : info.param == FILE ? "File" : "Fifo");
    });

} // namespace
