// Moving a dialog's variables into its controls and back.
#pragma once

#include <cstddef>

class CXUIElement;

enum DataBindingKind {
    kBindInt = 0,          // int
    kBindOwnedString = 1,  // wchar_t*, allocated with malloc, owned by the program
    kBindStringBuffer = 2, // wchar_t[capacity]
    kBindUInt16 = 3,       // unsigned short
    kBindUInt8 = 4,        // unsigned char
    kBindBitMask = 5,      // int; onValue is the mask
    kBindMaskedField = 6,  // int; onValue is the mask
    kBindScaled = 7,       // int; onValue is the factor
};

struct DataBinding {
    const wchar_t* elementId;
    int kind;
    int check;        // kinds 0, 3, 4: the control shows whether the value equals onValue
    void* variable;   // null bindings are skipped
    int onValue;      // also the mask (5, 6) or the factor (7)
    int offValue;
    size_t capacity;  // characters of the kind-2 buffer, its terminating 0 included
};

// Both do nothing for a null element or variable.
void BindingToControl(const DataBinding& binding, CXUIElement* element);
void BindingFromControl(const DataBinding& binding, CXUIElement* element);
