#include "kestrant/IncomingMessage.h"

IncomingMessage::IncomingMessage(const uint8_t *bytes, size_t size) {
    if (size == 0)
        return;
    code_ = bytes[0];
    for (size_t word = 0; word < 3; ++word) {
        const size_t at = 4 + 4 * word;
        uint32_t value = 0;
        for (size_t byte = 0; byte < 4 && at + byte < size; ++byte)
            value |= uint32_t{bytes[at + byte]} << (8 * byte);
        words_[word] = value;
    }
}
