// Whole reads and writes at a file offset: short transfers are carried on and interruptions
// retried, so a false means the file ended early or the system refused.
#pragma once

#include <cstddef>
#include <cstdint>

bool ReadFileAt(int fd, void* data, std::size_t size, std::uint64_t offset);
bool WriteFileAt(int fd, const void* data, std::size_t size, std::uint64_t offset);
