// The one test an address passes before any control hands it to the shell to open.
#pragma once

#include <cstddef>

namespace qln {

// The longest address opened; longer ones come from no real page and have crashed the
// shell's handlers.
constexpr size_t kLongestLink = 2048;

// An http, https or mailto address (scheme in any case, something after it) of at most
// kLongestLink characters without a quote, blank or control character. The shell puts the
// address into the registered handler's command line as "%1": a quote would end that
// argument and let the rest of the address run as further arguments or commands. Other
// schemes (file:, javascript:, a bare program name) would start programs or scripts.
bool MayOpenLink(const wchar_t* address);

}  // namespace qln
