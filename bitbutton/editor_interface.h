#pragma once
/* The dialog-editor interface of libavinedll.so: plain C functions with the
 * platform's calling convention, so that a dialog editor written in anything
 * can list the library's control class, describe it, edit one control and
 * spell its style flags.
 *
 * How the layout maps: the structs keep the fields of the original blocks in
 * their order, with every non-pointer field at its width and value and every
 * text at its length; native pointers stand where the original held 32-bit
 * far pointers or handles, so no byte offsets are promised. Texts are UTF-8
 * and zero-terminated inside their fields.
 *
 * Ownership: every block the library hands out is the caller's and goes back
 * through the matching avineFree* function. Every buffer the caller hands in
 * comes with its size and is never written past it. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef AVINE_EXPORT
#define AVINE_EXPORT __attribute__((visibility("default")))
#endif

enum {
  AVINE_CLASS_NAME_SIZE = 20,
  AVINE_TITLE_SIZE = 94,
  AVINE_DESCRIPTION_SIZE = 22,
  AVINE_CONTROL_TYPES = 12,
  AVINE_CONTROL_TEXT_SIZE = 94,
  AVINE_ID_TEXT_SIZE = 81, /* the buffer handed to the identifier-to-text function */
};

/* A picture of the library: width x height pixels, rows top-down, each pixel
 * 0xAARRGGBB. The hot spot is a cursor's; (0, 0) for a bitmap. */
typedef struct AvinePicture {
  uint16_t width;
  uint16_t height;
  uint16_t hotSpotX;
  uint16_t hotSpotY;
  const uint32_t* pixels;
} AvinePicture;

typedef struct AvineControlType {
  uint16_t type;                            /* 0 */
  uint16_t defaultWidth;                    /* 0x803F: 63, top bit set */
  uint16_t defaultHeight;                   /* 0x8027: 39, top bit set */
  uint32_t defaultStyle;                    /* 5 (BS_3STATE) */
  char description[AVINE_DESCRIPTION_SIZE]; /* "Push Button" */
  const AvinePicture* paletteBitmap;        /* picture 100, for the tool palette */
  const AvinePicture* dropCursor;           /* cursor 100 */
} AvineControlType;

typedef struct AvineClassInfo {
  uint16_t version;                        /* 0x0100 */
  uint16_t controlTypeCount;               /* 1 */
  char className[AVINE_CLASS_NAME_SIZE];   /* "BitButton" */
  char title[AVINE_TITLE_SIZE];            /* "Button" */
  uint8_t reserved[10];                    /* zero */
  AvineControlType types[AVINE_CONTROL_TYPES]; /* only the first is filled */
} AvineClassInfo;

/* The fields of the editor's own control record that the style dialog reads
 * and writes; the editor may keep it inside a larger record of its own. */
typedef struct AvineControlStyle {
  uint16_t id;                           /* the control identifier */
  char text[AVINE_CONTROL_TEXT_SIZE];    /* the control text */
} AvineControlStyle;

/* The editor's conversions. Text to identifier: the high word of the result
 * is the identifier; the low word is non-zero when the text named one and 0
 * when it could not be converted. Identifier to text: writes at most size
 * bytes, the terminating zero included, into buffer. */
typedef uint32_t (*AvineTextToId)(const char* text);
typedef void (*AvineIdToText)(uint16_t id, char* buffer, uint16_t size);

/* The editor's resource loader: the resource of the given type ("BITMAP")
 * and name of the project being edited, a numbered one written "#N" (so
 * picture 1008 is "#1008"). Returns a block allocated with malloc and sets
 * *size to its length, or returns NULL when the project has none; the
 * library frees the block with free. A BITMAP is a device-independent
 * bitmap: its 40-byte header, colour table and pixel bits. */
typedef void* (*AvineResourceLoader)(const char* type, const char* name, uint32_t* size);
/* Handed over by the editor; the library does not use it. */
typedef void (*AvineEditorFunction)(void);

/* A new class-information block, or NULL when it cannot be made. */
typedef AvineClassInfo* (*AvineInfoFunction)(void);
/* Runs the style dialog for one control, owned by parent (a QWidget*, may be
 * NULL). 1 when the user confirmed it (record updated), 0 when cancelled
 * (record unchanged) or when the dialog cannot be made. */
typedef int (*AvineStyleFunction)(void* parent, AvineControlStyle* record, AvineTextToId textToId,
                                  AvineIdToText idToText);
/* Writes "BS_3STATE", whatever the style, as far as it fits: at most size - 1
 * characters and the terminating zero (nothing when size is 0). Returns 0. */
typedef int (*AvineFlagsFunction)(uint32_t style, char* buffer, uint16_t size);

typedef struct AvineClassList {
  uint16_t classCount;                   /* 1 */
  AvineInfoFunction info;
  AvineStyleFunction style;
  AvineFlagsFunction flags;
  char className[AVINE_CLASS_NAME_SIZE]; /* "BitButton" */
} AvineClassList;

/* Records the loader (kept for the library's lifetime, NULL for none), then
 * returns a new class list, or NULL when it cannot be made. The application
 * name, version and editor function are not used. */
AVINE_EXPORT AvineClassList* LISTCLASSES(const char* applicationName, uint16_t version,
                                      AvineResourceLoader loader, AvineEditorFunction editor);

AVINE_EXPORT void avineFreeClassList(AvineClassList* list);
AVINE_EXPORT void avineFreeClassInfo(AvineClassInfo* info);

/* Set by the editor side: non-zero while the library's controls are shown
 * inside a dialog editor. Then pictures the library lacks come from the
 * recorded loader instead of the application's own resources. */
AVINE_EXPORT void avineSetInEditor(int inEditor);

#ifdef __cplusplus
}
#endif
