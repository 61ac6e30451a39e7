#pragma once
// The flash loader's sector and record checksum: the bytes added up, kept to
// the low 8 bits.

#include <cstddef>
#include <cstdint>

namespace kestrant {

uint32_t Sum8(const unsigned char *data, size_t size);

} // namespace kestrant
