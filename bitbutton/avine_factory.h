#pragma once
// The C entry points of libavinedll.so. The program resolves them with
// dlsym and never links the library; these declarations only fix the contract.

class QWidget;

#define AVINE_EXPORT __attribute__((visibility("default")))

extern "C" {

// A new BitButton for controlId, captioned (UTF-8; only lights show it), owned
// by parent (may be null: the caller then owns it). Never returns null.
AVINE_EXPORT QWidget* avineCreateBitButton(int controlId, const char* caption, QWidget* parent);

// The control classes the library offers, as a null-terminated list of names.
AVINE_EXPORT const char* const* avineListClasses();
}

namespace sonavine {
using AvineCreateBitButton = QWidget* (*)(int controlId, const char* caption, QWidget* parent);
using AvineListClasses = const char* const* (*)();
inline constexpr const char* kAvineCreateBitButtonSymbol = "avineCreateBitButton";
inline constexpr const char* kAvineListClassesSymbol = "avineListClasses";
inline constexpr const char* kAvineLibraryFile = "libavinedll.so";
}  // namespace sonavine
