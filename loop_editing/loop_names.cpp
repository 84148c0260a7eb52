/*
 * Cuts each fixed field at its first zero or its full size with strnlen, converts that to UTF-8,
 * then to QString; a name filling all 10 bytes is read whole.
 */
#include "loop_editing/loop_names.h"

#include <cstring>
#include <string_view>

#include "engine/code_page_1252.h"

namespace sonavine {

namespace {

std::string field(const char* bytes, size_t size) { return cp1252ToUtf8({bytes, strnlen(bytes, size)}); }

}  // namespace

QString loopNameText(const char (&name)[10]) { return QString::fromStdString(loopNameUtf8(name)); }

std::string loopNameUtf8(const char (&name)[10]) { return field(name, sizeof name); }

QString formulaLineText(const char (&formulaText)[77]) {
  return QString::fromStdString(field(formulaText, sizeof formulaText));
}

}  // namespace sonavine
