#pragma once
// The C entry points of libavinedll.so. The program resolves them with
// dlsym and never links the library; these declarations only fix the contract.

#include <stdint.h>

class QWidget;

#ifndef AVINE_EXPORT
#define AVINE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// A new BitButton for controlId, captioned (UTF-8; only lights show it), owned
// by parent (may be null: the caller then owns it). Never returns null.
AVINE_EXPORT QWidget* avineCreateBitButton(int controlId, const char* caption, QWidget* parent);

// The library's version texts (also in its ELF note .note.package).
struct AvineVersion {
  const char* fileVersion;  // "1.00"
  const char* description;  // "DLL de Sonavine (utilisable sous WorkShop)"
  uint16_t language;        // 0x0409, US English
  uint16_t codePage;        // 0x04E4, Windows ANSI
};
AVINE_EXPORT const AvineVersion* avineVersion();
}

namespace sonavine {
using AvineCreateBitButton = QWidget* (*)(int controlId, const char* caption, QWidget* parent);
using AvineVersionQuery = const AvineVersion* (*)();
inline constexpr const char* kAvineCreateBitButtonSymbol = "avineCreateBitButton";
inline constexpr const char* kAvineVersionSymbol = "avineVersion";
inline constexpr const char* kAvineLibraryFile = "libavinedll.so";
}  // namespace sonavine
