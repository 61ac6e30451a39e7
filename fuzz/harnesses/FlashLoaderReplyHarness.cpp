// The flash-loader frame decoders: messages, commands and replies.
#include "vrdn/formats/FlashLoaderFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    // Each decoder gets the same bytes and its result is dropped, so only the decoding itself
    // runs.
    vrdn::formats::FlashLoaderMessage::Decode(bytes);
    vrdn::formats::FlashLoaderCommand::Decode(bytes);
    // The reply decoder sees at most kSize bytes. Longer input is cut to kSize and shorter input
    // passes whole.
    const std::size_t replySize = std::min(size, vrdn::formats::FlashLoaderReply::kSize);
    vrdn::formats::FlashLoaderReply::Decode(bytes.first(replySize));
    return 0;
}
