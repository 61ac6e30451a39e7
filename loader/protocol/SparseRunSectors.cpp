/*
 * Feeds a sparse run to the file-based sector reader. FileSectors is given the first piece's start
 * and the run's length, and every read it makes goes through ReadRun, which maps a position inside
 * the run's pieces onto the file.
 */
#include "SparseRunSectors.h"

#include <algorithm>

#include "VrdnKestrantSupport.h"

namespace kestrant {

SparseRunSectors::SparseRunSectors(std::FILE *file, const SparseRun &run, uint32_t largestSector,
                                   const ProtocolLog &log)
    : FileSectors(file, run.pieces.front().start, run.length, largestSector, log), run_(run) {}

bool SparseRunSectors::ReadAt(uint64_t &position, unsigned char *buffer, uint32_t size, bool report) {
    return ReadRun(File(), &run_, position, buffer, size, report, Log());
}

bool SparseRunSectors::ReadRun(std::FILE *file, const SparseRun *run, uint64_t &position,
                               unsigned char *buffer, uint32_t size, bool report, const ProtocolLog &log) {
    // Finds the piece holding position. A piece's end counts as inside, so a position left at the
    // end of one piece by an earlier read is still found.
    size_t index = 0;
    while (run && index < run->pieces.size() &&
           !(run->pieces[index].start <= position && position <= run->pieces[index].end))
        ++index;
    if (!run || index == run->pieces.size()) {
        if (report)
            PROTOCOL_LOG(log, kSeverityError, "ERROR, seek ext4 fp failed.");
        return false;
    }
    uint64_t at = position;
    uint32_t done = 0;
    while (done < size) {
        if (index == run->pieces.size()) {
            if (report)
                PROTOCOL_LOG(log, kSeverityError, "ERROR, read ext4 file failed.");
            return false;
        }
        const SparsePiece &piece = run->pieces[index];
        const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(piece.end - at, size - done));
        if (take > 0) {
            // Quietly, a failed move ends the read; reported, it is only
            // logged and reading goes on from wherever the file stands.
            if (report)
                SeekOrReport(file, at);
            else if (fseeko(file, static_cast<off_t>(at), SEEK_SET) != 0)
                return false;
            if (std::fread(buffer + done, 1, take, file) != take) {
                if (report)
                    PROTOCOL_LOG(log, kSeverityError, "ERROR, read ext4 file failed.");
                return false;
            }
            done += take;
            at += take;
        }
        // Past the end of a piece, reading goes on at the next piece's start. With pieces
        // [100,200) and [300,350), 80 bytes read from 150 take 50 and then 30, leaving position at
        // 330.
        if (done < size && ++index < run->pieces.size())
            at = run->pieces[index].start;
    }
    // position is taken from the file itself, so it lands just past the last byte read.
    position = FilePosition(file);
    return true;
}

} // namespace kestrant
