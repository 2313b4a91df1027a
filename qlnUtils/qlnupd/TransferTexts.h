// The texts of a running download on the installing page: sizes, speed and time left, in
// the user's language as the shell writes them.
#pragma once

#include <cstdint>
#include <string>

std::wstring ByteSizeText(uint64_t bytes);
// The size of one second's transfer, "/" and the shell's word for a second ("2.00 KB/sec").
std::wstring SpeedText(uint32_t bytesPerSecond);
// Empty while the time is not known (negative), else the time with one significant digit.
std::wstring TimeLeftText(int32_t seconds);
