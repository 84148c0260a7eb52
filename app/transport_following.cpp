#include "app/transport_following.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSettings>

#include "app/composition_window.h"
#include "engine/composition_model.h"
#include "engine/midi_output.h"
#include "engine/shell.h"
#include "engine/track_event.h"
#include "platform/midi/jack_port_device.h"
#include "platform/midi/jack_transport.h"
#include "platform/midi/transport_clock.h"

namespace sonavine {

namespace {

constexpr const char* kSetting = "transport/follow";
// How often the idle program looks for a start of the transport: well within
// the fifth of a second a start waits for a taker.
constexpr int kLookMs = 10;
// Looks between two tries to reach a server that went away.
constexpr int kReconnectLooks = 200;

}  // namespace

TransportFollowing::TransportFollowing(CompositionModel& model, TCompo& compo, MidiOutput* output, Shell& shell)
    : model_(model), compo_(compo), output_(output), shell_(shell) {
  timer_.setInterval(kLookMs);
  connect(&timer_, &QTimer::timeout, this, [this] { look(); });
  setOn(QSettings().value(kSetting, false).toBool());
}

TransportFollowing::~TransportFollowing() = default;

void TransportFollowing::addTo(QMenu& menu, std::function<void()> cancelPlacing) {
  action_ = menu.addAction(QStringLiteral("Follow JACK transport"));
  action_->setCheckable(true);
  action_->setChecked(on_);
  connect(action_, &QAction::triggered, this, [this, cancelPlacing](bool checked) {
    if (cancelPlacing) cancelPlacing();
    setOn(checked);
    QSettings().setValue(kSetting, on_);
  });
  connect(&menu, &QMenu::aboutToShow, this, [this] { action_->setEnabled(connected() || JackPortDevice::serverRunning()); });
}

void TransportFollowing::setOn(bool on) {
  on_ = on;
  if (action_) action_->setChecked(on);
  if (on) {
    reconnectIn_ = 0;
    timer_.start();
  } else {
    timer_.stop();
    transport_.reset();
  }
}

bool TransportFollowing::connected() { return transport_ && !transport_->lost(); }

bool TransportFollowing::startThroughTransport() {
  if (!on_ || !connected()) return false;
  transport_->locate(transport_->frameOfTenths(timeToTenths(model_.playPosition)));
  transport_->start();
  return true;
}

void TransportFollowing::userStopped() {
  if (connected()) transport_->stop();
}

void TransportFollowing::look() {
  if (playing_) return;
  if (!connected()) {
    if (reconnectIn_-- > 0) return;
    reconnectIn_ = kReconnectLooks;
    transport_ = JackTransport::open();
    if (transport_) seen_ = transport_->request().serial;
    return;
  }
  const JackTransport::Request request = transport_->request();
  if (request.serial == seen_) return;
  seen_ = request.serial;
  // Only an idle program plays: no dialog open, nothing playing already.
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || model_.playingComposition) return;
  playing_ = true;
  {
    TransportClock clock(*transport_, request, output_);
    if (clock.tenths() < model_.totalTenths) compo_.playFollowing(clock, clock.tenths());
    seen_ = transport_->request().serial;
  }
  playing_ = false;
  // A lost server took the JACK port too: the output has said so already.
  if (transport_->lost() && !(output_ && output_->wasLost()))
    shell_.message({"The JACK transport is not available !", kAppTitle, MessageIcon::Warning, MessageButtons::Ok,
                    MessageOwner::ActiveWindow});
}

}  // namespace sonavine
