#include "loop_editing/loop_names.h"

#include <cstring>
#include <string_view>

namespace sonavine {

namespace {

std::string_view field(const char* bytes, size_t size) { return {bytes, strnlen(bytes, size)}; }

QString fromCodePage(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

QString loopNameText(const char (&name)[10]) { return fromCodePage(field(name, sizeof name)); }

std::string loopNameUtf8(const char (&name)[10]) { return loopNameText(name).toStdString(); }

QString formulaLineText(const char (&formulaText)[77]) { return fromCodePage(field(formulaText, sizeof formulaText)); }

}  // namespace sonavine
