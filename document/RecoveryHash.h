// The hash by which a recovery copy tells its pictures apart: a picture whose hash matches a
// record already in the copy is taken from the copy rather than from the document.
#pragma once

#include <cstddef>
#include <cstdint>

// The round of XXH64 on four independent lanes over size bytes.
std::uint64_t HashRecoveryPicture(const std::uint8_t* bits, std::size_t size);
