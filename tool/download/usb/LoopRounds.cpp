#include "sorvind/usb/LoopRounds.h"

#include <cstdio>

#include "sorvind/BlockTransfer.h"
#include "sorvind_result.h"

namespace sorvind::usb {

int RunLoopRounds(ComPortRecord *record, uint8_t *buffer, uint32_t size, int count, TOOL_ProgressCb progress,
                  bool printCount) {
    // Rounds of no bytes move nothing: a phone asking for billions of them
    // would keep the host spinning without a read or a write to time out.
    if (size == 0)
        return TOOL_RESULT_OK;
    for (; count > 0; --count) {
        if (printCount)
            std::printf("count = %d\n", count);
        uint8_t sum = 0;
        int result = _SendSectorEx(record, buffer, size, &sum, progress);
        if (result == TOOL_RESULT_OK)
            result = ReceiveDataChunks(record, buffer, size, &sum, progress);
        if (result != TOOL_RESULT_OK)
            return result;
    }
    return TOOL_RESULT_OK;
}

} // namespace sorvind::usb
