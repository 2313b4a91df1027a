// The band's persisted state: a zero-terminated UTF-16 text in a block of 520 bytes
// going in, and whatever the band wrote to its stream coming out.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <wrl/client.h>
#include <string>

namespace qlnhost {

// A memory stream holding exactly the 520-byte block for the text, positioned at its
// start. Text beyond 259 characters is cut so that the terminator still fits.
Microsoft::WRL::ComPtr<IStream> MakeBandStateStream(const std::wstring& text);

// Whether an XML 1.0 file can hold every character: one it cannot makes the whole store
// unloadable.
bool IsXmlText(const std::wstring& text);

// Lets the band save itself (clearing its dirty flag); true only when both GetClassID
// and Save succeeded and the text is one the store file can hold. The text is read from
// the bytes the band wrote, never past them.
bool SaveBandState(IPersistStream* band, CLSID* bandClass, std::wstring* text);

// Registry form of a class identifier ("{xxxxxxxx-xxxx-...}") and back.
std::wstring GuidToString(const GUID& guid);
bool StringToGuid(const wchar_t* text, GUID* guid);

}  // namespace qlnhost
