// The toolbar host's named objects that other programs use: its single-instance mutex,
// which the components manager watches and holds, and the message that asks it to exit.
#pragma once

namespace qln {

constexpr wchar_t kSingleInstanceMutex[] = L"4FF292BB-17C7-4f5e-9B1C-44B23661CC81";
constexpr wchar_t kHostExitMessage[] = L"QLNHOST_EXIT";

}  // namespace qln
