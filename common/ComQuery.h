// Asking an object for one of its interfaces into an owned reference.
#pragma once

#include <unknwn.h>
#include <wrl/client.h>

namespace qln {

// Empty when the source is null or does not offer the interface. The id is passed
// because not every interface asked for has a __uuidof.
template <class T>
Microsoft::WRL::ComPtr<T> QueryAs(IUnknown* source, REFIID iid) {
    Microsoft::WRL::ComPtr<T> result;
    if (source) source->QueryInterface(iid, reinterpret_cast<void**>(result.GetAddressOf()));
    return result;
}

}  // namespace qln
