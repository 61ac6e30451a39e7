#pragma once
// Image data read from an open file, with 64-bit lengths.

#include <cstdint>
#include <cstdio>

namespace sorvind {

// Reads the next count bytes; on a short read prints the index of the first
// missing byte, clears the bytes not read and gives false.
bool GetSector(FILE *file, void *buffer, uint32_t count);
// Length of the file, its position kept; 0 on failure or for no file.
uint64_t GetStreamLength(FILE *file);
// Flushes and closes an output file. A failed flush or close turns a
// result of 0 into 204: buffered bytes that never reached the file are lost.
int CloseOutputFile(FILE *file, int result);

} // namespace sorvind
