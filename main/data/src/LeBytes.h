#pragma once
// Little-endian fields of the data core's own binary files, assembled byte by
// byte at a given offset. Writers and readers check the bounds: a field that
// does not fit the buffer is not written, and reads as 0.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace kel::le {

template <typename T>
using Bits = std::conditional_t<sizeof(T) == 8, uint64_t,
                                std::conditional_t<sizeof(T) == 4, uint32_t, uint16_t>>;

template <typename T>
void put(std::span<uint8_t> bytes, std::size_t offset, T value)
{
    static_assert(sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return;
    const auto bits = std::bit_cast<Bits<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

template <typename T>
T get(std::span<const uint8_t> bytes, std::size_t offset)
{
    static_assert(sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return T{};
    Bits<T> bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bits = static_cast<Bits<T>>(bits | (static_cast<Bits<T>>(bytes[offset + i]) << (8 * i)));
    return std::bit_cast<T>(bits);
}

} // namespace kel::le
