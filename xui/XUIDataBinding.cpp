/*
 * Copies a bound program variable into its control and back, choosing how to read and write by the
 * binding's kind. BindingToControl reads the variable through its void pointer as the type the
 * kind names, and gives the control a value or a text. BindingFromControl does the reverse and
 * writes the control's value or text into the same storage. Integer kinds with check set only show
 * whether the value equals onValue, and they store onValue or offValue back. A kind not listed in
 * the switch does nothing in either direction.
 */
#include "XUIDataBinding.h"

#include <cstdlib>
#include <cwchar>

#include "XUIElement.h"

namespace {

// With check set, the control gets 1 only on an exact match: with onValue 3, a value of 3 shows 1,
// and a value of 2 or 4 shows 0.
void IntegerToControl(const DataBinding& binding, CXUIElement* element, int value) {
    if (binding.check)
        element->SetValue(value == binding.onValue ? 1 : 0);
    else
        element->SetValue(value);
}

// This is the reverse of IntegerToControl. With check set, any non-zero control value stores
// onValue and zero stores offValue, so the variable only ever takes one of the two.
int IntegerFromControl(const DataBinding& binding, CXUIElement* element) {
    if (binding.check) return element->GetValue() ? binding.onValue : binding.offValue;
    return element->GetValue();
}

}  // namespace

void BindingToControl(const DataBinding& binding, CXUIElement* element) {
    if (!element || !binding.variable) return;
    void* variable = binding.variable;
    switch (binding.kind) {
    case kBindInt:
        IntegerToControl(binding, element, *static_cast<int*>(variable));
        break;
    case kBindOwnedString:
        // A null owned string leaves the control's text as it was; it is not cleared.
        if (const wchar_t* text = *static_cast<wchar_t**>(variable)) element->SetText(text);
        break;
    case kBindStringBuffer:
        element->SetText(static_cast<const wchar_t*>(variable));
        break;
    case kBindUInt16:
        IntegerToControl(binding, element, *static_cast<unsigned short*>(variable));
        break;
    case kBindUInt8:
        IntegerToControl(binding, element, *static_cast<unsigned char*>(variable));
        break;
    case kBindBitMask: {
        const int value = *static_cast<int*>(variable);
        // Every bit of the mask must be set. With mask 6, a value of 2 shows 0 and a value of 7
        // shows 1.
        element->SetValue((value & binding.onValue) == binding.onValue ? 1 : 0);
        break;
    }
    case kBindMaskedField:
        // The masked bits reach the control in place, unshifted: mask 0x30 and value 0x25 give
        // 0x20.
        element->SetValue(*static_cast<int*>(variable) & binding.onValue);
        break;
    case kBindScaled:
        // Integer division drops the remainder: factor 10 and a value of 57 show 5. A factor of 0
        // leaves the control untouched.
        if (binding.onValue) element->SetValue(*static_cast<int*>(variable) / binding.onValue);
        break;
    default:
        break;
    }
}

void BindingFromControl(const DataBinding& binding, CXUIElement* element) {
    if (!element || !binding.variable) return;
    void* variable = binding.variable;
    switch (binding.kind) {
    case kBindInt:
        *static_cast<int*>(variable) = IntegerFromControl(binding, element);
        break;
    case kBindOwnedString: {
        wchar_t** text = static_cast<wchar_t**>(variable);
        // The old string is freed before the new copy is stored, so the variable never keeps two
        // allocations.
        std::free(*text);
        *text = xui::MallocCopy(element->GetText());
        break;
    }
    case kBindStringBuffer:
        // The buffer's capacity travels with the binding: a longer text is cut short.
        xui::CopyBounded(static_cast<wchar_t*>(variable), binding.capacity, element->GetText());
        break;
    case kBindUInt16:
        *static_cast<unsigned short*>(variable) = static_cast<unsigned short>(IntegerFromControl(binding, element));
        break;
    case kBindUInt8:
        *static_cast<unsigned char*>(variable) = static_cast<unsigned char>(IntegerFromControl(binding, element));
        break;
    case kBindBitMask: {
        int* value = static_cast<int*>(variable);
        // Only the mask's bits change; every other bit of the variable keeps its value.
        if (element->GetValue())
            *value |= binding.onValue;
        else
            *value &= ~binding.onValue;
        break;
    }
    case kBindMaskedField: {
        int* value = static_cast<int*>(variable);
        *value = (*value & ~binding.onValue) | (element->GetValue() & binding.onValue);
        break;
    }
    case kBindScaled:
        // A factor of 0 would store 0 for any control value: the variable keeps its value.
        if (binding.onValue) *static_cast<int*>(variable) = element->GetValue() * binding.onValue;
        break;
    default:
        break;
    }
}
