#pragma once
// The flash image file's 15-byte header as the USB image download reads it.

#include <cstdint>
#include <cstdio>

namespace sorvind {

constexpr int kImageWinMobile = 0;
constexpr int kImageNucleus = 1;
constexpr int kImagePlain = 2;
constexpr int kImageNucleusFfs = 4;
constexpr int kImageUnreadable = 8;

// The image type; word 1 and word 2 of the header (a plain image: 0 and the
// file's length, the file rewound). 8 when the header cannot be read.
int imgReadImageHeader(FILE *file, uint32_t *word1, uint32_t *word2);

} // namespace sorvind
