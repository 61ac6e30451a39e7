/*
 * Captures descriptor 2 into memory for the object's lifetime, through DescriptorCapture.
 */
#pragma once
#include <unistd.h>

#include "vrdn/testing/DescriptorCapture.h"

namespace vrdn::testing {

// Captures descriptor 2.
class StderrCapture : public DescriptorCapture {
public:
    StderrCapture() : DescriptorCapture(STDERR_FILENO) {}
};

} // namespace vrdn::testing
