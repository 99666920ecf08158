// Exact integer helpers shared by the rasterisers: 128-bit products, rounding divisions and
// integer square roots, so a shape whose coordinates sit anywhere in int range still picks
// exactly the pixels its rule names.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

// Division rounding down and up (b != 0), for any sign of either operand.
template <class T>
constexpr T FloorDiv(T a, T b) {
    const T q = a / b;
    const T r = a % b;
    return r != 0 && ((r < 0) != (b < 0)) ? q - 1 : q;
}

template <class T>
constexpr T CeilDiv(T a, T b) {
    const T q = a / b;
    const T r = a % b;
    return r != 0 && ((r < 0) == (b < 0)) ? q + 1 : q;
}

// floor(sqrt(n)). The floating-point estimate is within a step or two; exact checks settle it.
inline std::uint64_t ISqrt(UInt128 n) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t s;
    if (n < (UInt128{1} << 64)) {
        s = static_cast<std::uint64_t>(
            std::sqrt(static_cast<double>(static_cast<std::uint64_t>(n))));
    } else {
        const long double estimate = std::sqrt(static_cast<long double>(n));
        s = estimate >= 18446744073709551615.0L ? kMax : static_cast<std::uint64_t>(estimate);
    }
    while (static_cast<UInt128>(s) * s > n)
        --s;
    while (s < kMax && static_cast<UInt128>(s + 1) * (s + 1) <= n)
        ++s;
    return s;
}
