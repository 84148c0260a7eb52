#pragma once
// The texts of a loop record (its name, its formula line) are code page 1252
// bytes in fixed fields that need not end with a zero; these turn them into
// what the windows and message boxes show.

#include <string>

#include <QString>

namespace sonavine {

// At most the field's 10 bytes, up to the first zero.
QString loopNameText(const char (&name)[10]);
std::string loopNameUtf8(const char (&name)[10]);
// At most the field's 77 bytes, up to the first zero.
QString formulaLineText(const char (&formulaText)[77]);

}  // namespace sonavine
