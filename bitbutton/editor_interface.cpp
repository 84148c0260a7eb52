/*
 * Hands a dialog editor two kinds of heap block through C functions: a class list and the class
 * information it leads to. The editor calls LISTCLASSES first, then follows the list's function
 * pointers to describe the control, run its style dialog or spell its flags. Both blocks start out
 * zeroed and go back through their own free function, as their types differ. The loader and the
 * in-editor flag are not kept here but passed on to editor_link.
 */
#include "bitbutton/editor_interface.h"

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "bitbutton/editor_link.h"
#include "bitbutton/library_location.h"
#include "bitbutton/style_dialog.h"

namespace {

constexpr char kClassName[] = "BitButton";
constexpr char kFlagsText[] = "BS_3STATE";
constexpr std::uint32_t kBs3State = 5;
constexpr std::uint16_t kPixelSizeFlag = 0x8000;
constexpr int kPaletteSize = 20;
constexpr int kCursorSize = 32;

// The class information with the pictures it points at, in one block.
struct InfoBlock {
  // Must stay the first member: avineFreeClassInfo turns a pointer to it back into one to the
  // whole block.
  AvineClassInfo info;
  AvinePicture palette;
  AvinePicture cursor;
  std::uint32_t palettePixels[kPaletteSize * kPaletteSize];
  std::uint32_t cursorPixels[kCursorSize * kCursorSize];
};
static_assert(std::is_standard_layout_v<InfoBlock>, "freed through its first member");

// Copies at most N - 1 characters and leaves the last byte alone, so the field must be zeroed
// beforehand to be sure of its ending zero.
template <std::size_t N>
void putText(char (&field)[N], const char* text) {
  std::strncpy(field, text, N - 1);
}

// Picture 100, the tool-palette picture the library carries.
void fillPalette(InfoBlock& block) {
  // A picture that cannot be loaded is null and measures 0 x 0, so the loops copy nothing and the
  // palette picture is empty.
  const QImage picture = QImage(sonavine::libraryPicturesDirectory() + QStringLiteral("/100.png"))
                             .convertToFormat(QImage::Format_ARGB32);
  const int width = std::min(picture.width(), kPaletteSize);
  const int height = std::min(picture.height(), kPaletteSize);
  // Rows are packed at the width in use: at width 16, pixel (0, 1) lands at index 16, not 20.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) block.palettePixels[y * width + x] = picture.pixel(x, y);
  block.palette = {static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0, 0,
                   block.palettePixels};
}

// Cursor 100: the outline of a black rectangle, hot spot at the top-left corner.
void fillCursor(InfoBlock& block) {
  for (int y = 0; y < kCursorSize; ++y)
    for (int x = 0; x < kCursorSize; ++x) {
      const bool edge = x == 0 || y == 0 || x == kCursorSize - 1 || y == kCursorSize - 1;
      block.cursorPixels[y * kCursorSize + x] = edge ? 0xFF000000u : 0x00000000u;
    }
  block.cursor = {kCursorSize, kCursorSize, 0, 0, block.cursorPixels};
}

AvineClassInfo* classInfo() {
  auto* block = new (std::nothrow) InfoBlock{};
  if (block == nullptr) return nullptr;
  AvineClassInfo& info = block->info;
  info.version = 0x0100;
  info.controlTypeCount = 1;
  putText(info.className, kClassName);
  putText(info.title, "Button");
  AvineControlType& type = info.types[0];
  type.type = 0;
  type.defaultWidth = kPixelSizeFlag | 63;
  type.defaultHeight = kPixelSizeFlag | 39;
  type.defaultStyle = kBs3State;
  putText(type.description, "Push Button");
  fillPalette(*block);
  fillCursor(*block);
  type.paletteBitmap = &block->palette;
  type.dropCursor = &block->cursor;
  return &block->info;
}

int styleDialog(void* parent, AvineControlStyle* record, AvineTextToId textToId, AvineIdToText idToText) {
  return sonavine::runStyleDialog(static_cast<QWidget*>(parent), record, textToId, idToText);
}

int flagsText(std::uint32_t, char* buffer, std::uint16_t size) {
  if (buffer == nullptr || size == 0) return 0;
  // With size 5 the length is min(4, 9) = 4, so the buffer gets "BS_3" and a zero.
  const std::size_t length = std::min<std::size_t>(size - 1, sizeof kFlagsText - 1);
  std::memcpy(buffer, kFlagsText, length);
  buffer[length] = '\0';
  return 0;
}

}  // namespace

extern "C" {

AvineClassList* LISTCLASSES(const char*, uint16_t, AvineResourceLoader loader, AvineEditorFunction) {
  sonavine::recordEditorLoader(loader);  // first, whether or not the list can be made
  auto* list = new (std::nothrow) AvineClassList{};
  if (list == nullptr) return nullptr;
  list->classCount = 1;
  list->info = classInfo;
  list->style = styleDialog;
  list->flags = flagsText;
  putText(list->className, kClassName);
  return list;
}

void avineFreeClassList(AvineClassList* list) { delete list; }

// Frees the pictures and their pixels along with the information, so pointers taken from it end
// here too; null is accepted.
void avineFreeClassInfo(AvineClassInfo* info) {
  delete reinterpret_cast<InfoBlock*>(info);  // info is the block's first member
}

void avineSetInEditor(int inEditor) { sonavine::setRunsInEditor(inEditor != 0); }
}
