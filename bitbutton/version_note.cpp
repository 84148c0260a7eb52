// The library's version texts, where Linux keeps such texts: an ELF note of
// the packaging-metadata kind (section .note.package, owner "FDO", type
// 0xcafe1a7e, a JSON object), which `readelf -n libavinedll.so` prints, and
// the same texts through avineVersion() for a program that asks at run time.

#include "bitbutton/avine_factory.h"

#define AVINE_FILE_VERSION "1.00"
#define AVINE_DESCRIPTION "DLL de Sonavine (utilisable sous WorkShop)"
// US English, Windows ANSI code page: the texts' language and character set.
#define AVINE_LANGUAGE "0409"
#define AVINE_CODE_PAGE "04E4"

// The note's JSON, with the quotes escaped once for C and once for the assembler.
#define Q "\\\""
asm(".pushsection .note.package,\"a\",@note\n"
    ".balign 4\n"
    ".long 4\n"                  // owner size, "FDO" and its zero
    ".long 2f - 1f\n"            // description size
    ".long 0xcafe1a7e\n"         // packaging metadata
    ".asciz \"FDO\"\n"
    "1: .asciz \"{" Q "name" Q ":" Q "avinedll" Q "," Q "version" Q ":" Q AVINE_FILE_VERSION Q
    "," Q "description" Q ":" Q AVINE_DESCRIPTION Q "," Q "language" Q ":" Q AVINE_LANGUAGE Q
    "," Q "codePage" Q ":" Q AVINE_CODE_PAGE Q "}\"\n"
    "2: .balign 4\n"
    ".popsection\n");
#undef Q

namespace {
constexpr AvineVersion kVersion{AVINE_FILE_VERSION, AVINE_DESCRIPTION, 0x0409, 0x04E4};
}  // namespace

extern "C" const AvineVersion* avineVersion() { return &kVersion; }
