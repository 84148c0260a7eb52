#pragma once
// "Follow JACK transport", the command-menu item after the Part's seven:
// while it is checked the composition plays when JACK transport rolls, from
// the transport's position, and the play button starts the transport (from
// the marker's time) instead of playing by itself; a key release or a click
// that stops the play stops the transport too. The choice is kept in Qt's
// settings; the item is greyed while no JACK server runs. One instance, made
// by the application once the composition window exists; it owns the
// transport client and holds the model, the window and the output by
// reference.

#include <functional>
#include <memory>

#include <QObject>
#include <QTimer>

class QAction;
class QMenu;

namespace sonavine {

class CompositionModel;
class JackTransport;
class MidiOutput;
class Shell;
class TCompo;

class TransportFollowing : public QObject {
 public:
  TransportFollowing(CompositionModel& model, TCompo& compo, MidiOutput* output, Shell& shell);
  ~TransportFollowing() override;

  // Appends the item to the menu; cancelPlacing runs first, as for any command.
  void addTo(QMenu& menu, std::function<void()> cancelPlacing);
  bool on() const { return on_; }
  // The play button: true when the transport was asked to start there (the
  // play then follows it); false when the play is the button's own.
  bool startThroughTransport();
  // A play the user stopped: the transport stops with it.
  void userStopped();

 private:
  void setOn(bool on);
  void look();  // every few milliseconds while on and idle
  bool connected();

  CompositionModel& model_;
  TCompo& compo_;
  MidiOutput* output_;
  Shell& shell_;
  std::unique_ptr<JackTransport> transport_;
  QAction* action_ = nullptr;
  QTimer timer_;
  uint64_t seen_ = 0;
  int reconnectIn_ = 0;
  bool on_ = false;
  bool playing_ = false;
};

}  // namespace sonavine
