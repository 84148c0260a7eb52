#include "bitbutton/editor_link.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "bitbutton/dib_picture.h"

namespace sonavine {

namespace {
// The library's only state of its own, set by the editor through the C interface.
std::atomic<AvineResourceLoader> editorLoader{nullptr};
std::atomic<bool> inEditor{false};
}  // namespace

void recordEditorLoader(AvineResourceLoader loader) { editorLoader = loader; }
void setRunsInEditor(bool on) { inEditor = on; }
bool runsInEditor() { return inEditor; }

QPixmap editorPicture(int number) {
  const AvineResourceLoader loader = editorLoader;
  if (loader == nullptr) return {};
  char name[16];
  std::snprintf(name, sizeof name, "#%d", number);
  std::uint32_t size = 0;
  void* block = loader("BITMAP", name, &size);
  if (block == nullptr) return {};
  const QImage image = imageFromDib(static_cast<const unsigned char*>(block), size);
  std::free(block);
  return QPixmap::fromImage(image);
}

}  // namespace sonavine
