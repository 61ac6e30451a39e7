#pragma once

namespace vrdn::console {

// The callback the programs hand to the download operations: 0 after each
// chunk turns a bar every fourth chunk, anything else ends the block with
// ". " and starts the bar over. Marks are flushed so a terminal shows them.
void progressCallback(int blockDone);

} // namespace vrdn::console
