/*
 * Moves groups of five coefficients between token lines, the independent image and answer buffers.
 * All addressing goes through CoefficientBlock::WordAt, so the reversed order inside each group is
 * handled in one place.
 */
#include "CoefficientBlock.h"

namespace vrdn::sysparm {

void StoreGroup(ImageView image, const CoefficientBlock &block, int mode, int group, LineValues &values,
                int first) {
    // With k counted from 0, token first + k lands in word 4 - k of the group. For example, group
    // 1 with k 0 is word 9, which is base + 18.
    for (int k = 0; k < kGroupCoefficients; ++k) {
        image.PutU16(block.WordAt(mode, group, k),
                     static_cast<uint16_t>(values.Unsigned(first + k, 0, 65535)));
    }
}

std::size_t AnswerGroups(ParmTextBuffer &buffer, std::size_t at, const ImageView &image,
                         const CoefficientBlock &block) {
    for (int mode = 0; mode < block.modes; ++mode) {
        for (int group = 0; group < block.groups; ++group) {
            for (int k = 0; k < kGroupCoefficients; ++k) {
                buffer.PutU16(at, image.GetU16(block.WordAt(mode, group, k)).value_or(0));
                // Each word takes two bytes, so 2 modes of 3 groups move at on by 30 words, which
                // is 60 bytes.
                at += 2;
            }
        }
    }
    return at;
}

void PrintGroupLines(std::FILE *out, const char *keyword, const ImageView &image,
                     const CoefficientBlock &block, const char *rule) {
    std::fprintf(out, "\n%s", "//\t\tmode\tgroup\tcoefficients");
    std::fprintf(out, "\n%s\n", rule);
    for (int mode = 0; mode < block.modes; ++mode) {
        for (int group = 0; group < block.groups; ++group) {
            // Mode prints from 0 but group from 1.
            std::fprintf(out, "%s%8d%8d", keyword, mode, group + 1);
            for (int k = 0; k < kGroupCoefficients; ++k) {
                std::fprintf(out, "\t0x%04x", image.GetU16(block.WordAt(mode, group, k)).value_or(0));
            }
            std::fputs("\n", out);
        }
        std::fputs("\n", out);
    }
}

} // namespace vrdn::sysparm
