#include "prompts/name_prompt.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <QLineEdit>
#include <QValidator>

#include "engine/code_page_1252.h"
#include "platform/qt/dialog_frame.h"
#include "prompts/prompt_layout.h"
#include "prompts/run_prompt.h"
#include "resources/templates/fen_nom.h"

namespace sonavine {
namespace {

// Leaves out, as they are typed or pasted, the characters code page 1252
// cannot store, so the field shows what the name will be.
class StorableText : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& pos) const override {
    QString kept;
    kept.reserve(input.size());
    int keptBeforePos = 0;
    for (int i = 0; i < input.size(); ++i) {
      if (!inCodePage1252(input[i].unicode())) continue;  // a surrogate half is never stored
      kept += input[i];
      if (i < pos) ++keptBeforePos;
    }
    if (kept.size() != input.size()) {
      input = kept;
      pos = keptBeforePos;
    }
    return Acceptable;
  }
};

}  // namespace

TQuesnom::TQuesnom(DialogHost& h, char* buffer, const char* caption, int maxLen)
    : TemplateDialog(h, templates::kFenNom), buffer_(buffer), caption_(QString::fromUtf8(caption)), maxLen_(maxLen) {
  // Names travel in the program's files as one code page 1252 byte per
  // character, and every such character is one UTF-16 unit.
  auto* field = static_cast<QLineEdit*>(control(102));
  field->setMaxLength(maxLen);
  field->setValidator(new StorableText(field));
}

void TQuesnom::SetupWindow() {
  const PromptLayout l = namePromptLayout(static_cast<int>(caption_.size()), maxLen_, promptCaptionWidth(*this, caption_));
  placePromptFrame(*this, l.frame);
  setWindowTitle(shownCaption(caption_));
  control(101)->setGeometry(l.band);
  control(102)->setGeometry(l.field);
  if (QWidget* ok = control(kIdOk)) ok->setGeometry(l.ok);
  if (QWidget* cancel = control(kIdCancel)) cancel->setGeometry(l.cancel);
  auto* field = static_cast<QLineEdit*>(control(102));
  field->setText(QString::fromUtf8(cp1252ToUtf8(buffer_)));
  field->setFocus();
}

void TQuesnom::EvCommand(int id, int notifyCode) {
  if (id == kIdOk && notifyCode == 0) {
    const std::string text = utf8ToCp1252(static_cast<QLineEdit*>(control(102))->text().toStdString());
    const size_t length = std::min<size_t>(text.size(), static_cast<size_t>(std::max(maxLen_, 0)));
    std::memcpy(buffer_, text.data(), length);
    buffer_[length] = '\0';
  }
  TemplateDialog::EvCommand(id, notifyCode);
}

bool QuesNom(DialogHost& host, char* buffer, const char* caption, int maxLen) {
  TQuesnom dialog(host, buffer, caption, maxLen);
  return runPrompt(dialog);
}

}  // namespace sonavine
