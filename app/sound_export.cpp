/*
 * Asks for a WAV file name and renders the composition into it on a worker thread while a modal
 * progress dialog stays responsive. The worker gets its own copy of the composition and a shell
 * that only stores messages, so it touches no widget. Progress, cancelling and completion pass
 * between the threads through atomics, which a timer on the window's thread polls. After the join
 * that thread shows the stored messages, then reports the outcome.
 */
#include "app/sound_export.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

#include "engine/code_page_1252.h"
#include "engine/composition_model.h"
#include "engine/reports.h"
#include "engine/shell.h"
#include "files/composition_file.h"
#include "platform/midi/fluidsynth_synth.h"
#include "platform/qt/dialog_frame.h"

namespace sonavine {

namespace {

constexpr int kProgressUpdateMs = 100;

// The worker's shell: the render's messages wait for the window's thread,
// which shows them once the worker is done. Answers as a box's Escape does.
class HeldMessages : public Shell {
 public:
  // Called on the worker's thread. It answers at once instead of waiting for a user, so the render
  // cannot block on a question.
  MessageAnswer message(const Message& m) override {
    const std::lock_guard lock(mutex_);
    held_.push_back(m);
    switch (m.buttons) {
      case MessageButtons::Ok: return MessageAnswer::Ok;
      case MessageButtons::YesNo: return MessageAnswer::No;
      default: return MessageAnswer::Cancel;
    }
  }
  void beep() override {}
  void waitCursor() override {}
  void arrowCursor() override {}
  void requestRestart() override {}
  std::vector<Message> taken() {
    const std::lock_guard lock(mutex_);
    return std::move(held_);
  }

 private:
  std::mutex mutex_;
  std::vector<Message> held_;
};

// Hours, minutes and seconds, two digits each: 750 tenths give 00:01:15.
QString clock(int32_t tenths) {
  const EventTime t = tenthsToTime(tenths);
  return QStringLiteral("%1:%2:%3").arg(t.hours, 2, 10, QLatin1Char('0')).arg(t.minutes, 2, 10, QLatin1Char('0'))
      .arg(t.seconds, 2, 10, QLatin1Char('0'));
}

std::string nameOf(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName().toStdString(); }

}  // namespace

std::string askSoundFileName(QWidget* parent, const char* compositionPath) {
  QFileDialog dialog(parent, QStringLiteral("Export sound (WAV)"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setWindowFlags(dialogWindowFlags(true));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("WAV sound (*.wav *.WAV)"));
  dialog.setDefaultSuffix(QStringLiteral("wav"));
  dialog.setDirectory(QDir::current());
  // The length is bounded by kPathBytes, so a path that fills its buffer without a terminating
  // zero is not read past the end.
  const QString composition =
      QString::fromStdString(pathToUtf8({compositionPath, strnlen(compositionPath, kPathBytes)}));
  const QString base = QFileInfo(composition).completeBaseName();
  dialog.selectFile((base.isEmpty() ? QStringLiteral("Sonavine") : base) + QStringLiteral(".wav"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString chosen = dialog.selectedFiles().constFirst();
  const QString relative = QDir::current().relativeFilePath(chosen);
  // A file under the current directory keeps its relative path; one outside, whose relative path
  // would begin with "..", keeps the absolute path.
  return (relative.startsWith(QStringLiteral("..")) ? chosen : relative).toStdString();
}

RenderOutcome exportSound(DialogHost& host, const CompositionModel& model, const std::string& wavPath,
                          QWidget* parent, const std::string& soundfont) {
  // The worker's own composition, as the command-line tool would load it.
  HeldMessages shell;
  CompositionModel copy(shell);
  copy.initComposition();
  // Encoding and restoring gives a snapshot, so the worker never reads the caller's model.
  restoreComposition(copy, encodeComposition(model));

  RenderRequest request;
  request.wavFile = wavPath;
  request.soundfont = soundfont.empty() ? findSoundfont() : soundfont;
  std::atomic<bool> cancel{false};
  std::atomic<int32_t> done{0};
  std::atomic<int32_t> total{copy.totalTenths};
  std::atomic<bool> finished{false};
  // Not atomic: the worker writes it before setting finished, and this thread reads it only after
  // the join.
  RenderOutcome outcome = RenderOutcome::Cancelled;
  std::thread worker([&] {
    outcome = renderComposition(copy, shell, request, [&](const RenderProgress& p) {
      done = p.doneTenths;
      total = p.totalTenths;
    }, &cancel);
    finished = true;
  });

  QProgressDialog progress(parent);
  progress.setWindowTitle(shownCaption(QStringLiteral("Export sound (WAV)")));
  progress.setWindowFlags(dialogWindowFlags(true));
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setMinimumDuration(0);
  // Without these two, reaching the maximum would reset and hide the dialog, though the worker may
  // still be busy after reporting its last tenth.
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  // At least 1, because a range of 0 to 0 would turn the bar into a busy indicator.
  progress.setRange(0, std::max<int32_t>(total, 1));
  const QString target = QString::fromStdString(nameOf(wavPath));
  QEventLoop loop;
  QTimer poll;
  const auto show = [&] {
    const int32_t t = std::max<int32_t>(total, 1);
    progress.setMaximum(t);
    // In a modal dialog setValue processes events, so a cancel can arrive inside this call;
    // testing the flag afterwards keeps the label set by the cancel handler.
    progress.setValue(std::min<int32_t>(done, t));
    // Once cancelled, the dialog says so until the worker has stopped.
    if (!cancel) progress.setLabelText(QStringLiteral("%1\n%2 of %3").arg(target, clock(done), clock(t)));
    if (finished) loop.quit();
  };
  QObject::connect(&poll, &QTimer::timeout, &loop, show);
  QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
    cancel = true;
    progress.setLabelText(QStringLiteral("%1\nCancelling...").arg(target));
  });
  show();
  progress.show();
  poll.start(kProgressUpdateMs);
  // A quit from the first show() has no effect on a loop not yet running, hence the test. If the
  // worker finishes just after it, the next poll ends the loop.
  if (!finished) loop.exec();
  // The loop also ends when the program does (TERM): the rest is not rendered.
  if (!finished) cancel = true;
  // The worker uses this function's locals by reference, so it must end before they go. After a
  // cancel this waits until the render has noticed the flag.
  worker.join();
  poll.stop();
  progress.hide();

  for (const Message& m : shell.taken()) host.shell.message(m);
  switch (outcome) {
    case RenderOutcome::Rendered:
    case RenderOutcome::RenderedWithFault:
    case RenderOutcome::Cancelled:
      break;
    case RenderOutcome::SoundfontNotLoaded:
      host.shell.message({"No soundfont for the sound: " + (request.soundfont.empty() ? std::string("none found")
                                                                                        : request.soundfont),
                          kAppTitle, MessageIcon::Warning, MessageButtons::Ok, MessageOwner::ActiveWindow});
      break;
    case RenderOutcome::MidiNotWritten:
    case RenderOutcome::WavNotWritten:
      reportDiskError(host.shell);
      break;
    case RenderOutcome::WavAtLimit:
      host.shell.message({"The WAV file stops at its limit of 1 GiB.", nameOf(wavPath), MessageIcon::Warning,
                          MessageButtons::Ok, MessageOwner::ActiveWindow});
      break;
  }
  return outcome;
}

}  // namespace sonavine
