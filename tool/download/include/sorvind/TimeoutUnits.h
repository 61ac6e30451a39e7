#pragma once
// Length of one time-out unit in milliseconds. Defaults are exact; tests
// shorten them through the platform's time-out divisor, as every long wait.

#include <cstdint>

namespace sorvind {

constexpr uint32_t kWriteUnitMs = 600000;
constexpr uint32_t kReadUnitMs = 60000;

uint32_t WriteUnitMs();
uint32_t ReadUnitMs();

} // namespace sorvind
