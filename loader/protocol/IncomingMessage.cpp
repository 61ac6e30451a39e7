/*
 * Decodes a flash loader reply frame and keeps its code and three parameter words.
 */
#include "kestrant/IncomingMessage.h"

#include "vrdn/formats/FlashLoaderFrame.h"

IncomingMessage::IncomingMessage(const uint8_t *bytes, size_t size) {
    const vrdn::formats::FlashLoaderReply reply = vrdn::formats::FlashLoaderReply::Decode({bytes, size});
    code_ = reply.code;
    for (size_t word = 0; word < 3; ++word)
        words_[word] = reply.words[word];
}
