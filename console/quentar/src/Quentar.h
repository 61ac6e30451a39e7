#pragma once

namespace vrdn::console {

// quentar port speed crc image: uploads an application image with the
// uploader's own exchange; the exit code (0 done, 1 any failure).
int RunQuentar(int argc, char **argv);

} // namespace vrdn::console
