#include "platform/midi/pulse_synth_output.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <cstdlib>

#include "platform/midi/diagnostic_log.h"
#include "platform/midi/monotonic_clock.h"

namespace sonavine {

namespace {

// The stream's whole latency the server is asked for, and how little it may
// ask at a time: short enough to play along with, long enough that a busy
// machine's render thread (not real time) keeps it filled.
constexpr pa_usec_t kTargetLatencyUs = 40'000;
constexpr pa_usec_t kLeastRequestUs = 5'000;
constexpr int kWaitSeconds = 5;
constexpr size_t kFrameBytes = 2 * sizeof(float);

pa_proplist* properties() {
  pa_proplist* p = pa_proplist_new();
  pa_proplist_sets(p, PA_PROP_APPLICATION_NAME, "Sonavine");
  pa_proplist_sets(p, PA_PROP_APPLICATION_ID, "sonavine");
  pa_proplist_sets(p, PA_PROP_MEDIA_ROLE, "music");
  return p;
}

struct Wakeup {
  pa_threaded_mainloop* loop;
  bool fired = false;
};

void wake(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* w) {
  auto* wakeup = static_cast<Wakeup*>(w);
  wakeup->fired = true;
  pa_threaded_mainloop_signal(wakeup->loop, 0);
}

}  // namespace

template <typename Done>
bool PulseSynthOutput::waitFor(Done done, int seconds) {
  Wakeup wakeup{loop_};
  pa_time_event* timer =
      pa_context_rttime_new(context_, pa_rtclock_now() + pa_usec_t(seconds) * PA_USEC_PER_SEC, &wake, &wakeup);
  while (!done() && !lost() && !wakeup.fired) pa_threaded_mainloop_wait(loop_);
  if (timer) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
  return done();
}

std::unique_ptr<PulseSynthOutput> PulseSynthOutput::open(const char* clientName) {
  std::unique_ptr<PulseSynthOutput> out(new PulseSynthOutput);
  out->loop_ = pa_threaded_mainloop_new();
  if (!out->loop_) return nullptr;
  pa_proplist* props = properties();
  out->context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(out->loop_), clientName, props);
  pa_proplist_free(props);
  if (!out->context_) return nullptr;
  pa_context_set_state_callback(out->context_, &PulseSynthOutput::contextChanged, out.get());
  // Never start a server behind the user's back.
  if (pa_context_connect(out->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    logFormat("synthesiser", "no PulseAudio server: %s", pa_strerror(pa_context_errno(out->context_)));
    return nullptr;
  }
  pa_threaded_mainloop_lock(out->loop_);
  if (pa_threaded_mainloop_start(out->loop_) < 0) {
    pa_threaded_mainloop_unlock(out->loop_);
    return nullptr;
  }
  pa_context* context = out->context_;
  const bool ready =
      out->waitFor([context] { return pa_context_get_state(context) == PA_CONTEXT_READY; }, kWaitSeconds);
  if (ready) {
    // The rate of the sink the stream goes to, not the server's default:
    // the stream then plays without resampling.
    struct Query {
      uint32_t rate = 0;
      bool done = false;
      pa_threaded_mainloop* loop;
    } query{0, false, out->loop_};
    auto answered = [](pa_context*, const pa_sink_info* info, int eol, void* q) {
      auto* query = static_cast<Query*>(q);
      if (info && pa_sample_spec_valid(&info->sample_spec)) query->rate = info->sample_spec.rate;
      if (eol != 0) {
        query->done = true;
        pa_threaded_mainloop_signal(query->loop, 0);
      }
    };
    const char* sink = std::getenv("PULSE_SINK");  // where libpulse sends the stream
    if (pa_operation* op =
            pa_context_get_sink_info_by_name(context, sink && *sink ? sink : "@DEFAULT_SINK@", answered, &query)) {
      out->waitFor([&query] { return query.done; }, kWaitSeconds);
      pa_operation_unref(op);
    }
    if (query.rate >= 8000 && query.rate <= 192000) out->rate_ = query.rate;
  } else {
    logFormat("synthesiser", "no PulseAudio server: %s", pa_strerror(pa_context_errno(context)));
  }
  pa_threaded_mainloop_unlock(out->loop_);
  if (!ready) return nullptr;
  return out;
}

PulseSynthOutput::~PulseSynthOutput() {
  if (!loop_) return;
  pa_threaded_mainloop_lock(loop_);
  if (stream_) {
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
  }
  if (context_) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
  }
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  if (stream_) pa_stream_unref(stream_);
  if (context_) pa_context_unref(context_);
  pa_threaded_mainloop_free(loop_);
}

bool PulseSynthOutput::start(Render render, void* data) {
  render_ = render;
  data_ = data;
  const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, rate_, 2};
  pa_threaded_mainloop_lock(loop_);
  pa_proplist* props = properties();
  stream_ = pa_stream_new_with_proplist(context_, "Synthesiser", &format, nullptr, props);
  pa_proplist_free(props);
  if (!stream_) {
    pa_threaded_mainloop_unlock(loop_);
    logFormat("synthesiser", "no PulseAudio stream: %s", pa_strerror(pa_context_errno(context_)));
    return false;
  }
  pa_stream_set_state_callback(stream_, &PulseSynthOutput::streamChanged, this);
  pa_stream_set_write_callback(stream_, &PulseSynthOutput::writeRequested, this);
  pa_buffer_attr attr;
  attr.maxlength = uint32_t(-1);
  attr.tlength = uint32_t(pa_usec_to_bytes(kTargetLatencyUs, &format));
  attr.prebuf = uint32_t(pa_usec_to_bytes(kLeastRequestUs, &format));
  attr.minreq = uint32_t(pa_usec_to_bytes(kLeastRequestUs, &format));
  attr.fragsize = uint32_t(-1);
  const auto flags =
      pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
  pa_stream* stream = stream_;
  bool ready = pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) == 0 &&
               waitFor([stream] { return pa_stream_get_state(stream) == PA_STREAM_READY; }, kWaitSeconds);
  // Until the server plays the stream its clock says nothing; a sink that
  // wakes slowly (an idle null sink takes a second or two) would otherwise
  // hold the first notes and then play them at once. One that never plays
  // (corked by the server's policy) is waited for no longer than this.
  if (ready && !waitFor([this] { return playing_; }, kWaitSeconds))
    logLine("synthesiser", "the PulseAudio server does not play the stream yet");
  ready = ready && !lost();
  if (ready) {
    logFormat("synthesiser", "PulseAudio stream at %u Hz, lead %.1f ms", rate_, double(lead_) / 1e6);
  } else {
    logFormat("synthesiser", "the PulseAudio stream did not start: %s", pa_strerror(pa_context_errno(context_)));
  }
  pa_threaded_mainloop_unlock(loop_);
  return ready;
}

void PulseSynthOutput::contextChanged(pa_context* context, void* self) {
  auto* out = static_cast<PulseSynthOutput*>(self);
  const pa_context_state_t state = pa_context_get_state(context);
  if (state == PA_CONTEXT_READY) out->connected_ = true;
  if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
    if (!out->lost_.exchange(true) && out->connected_) logLine("synthesiser", "the PulseAudio server is gone");
  }
  pa_threaded_mainloop_signal(out->loop_, 0);
}

void PulseSynthOutput::streamChanged(pa_stream* stream, void* self) {
  auto* out = static_cast<PulseSynthOutput*>(self);
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (state == PA_STREAM_READY) {
    // Before the first request: the stream's buffer as granted, the lead
    // until the first timing once it plays adds the sink's own latency.
    const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream);
    out->bufferUs_ = granted ? pa_bytes_to_usec(granted->tlength, pa_stream_get_sample_spec(stream)) : kTargetLatencyUs;
    out->lead_ = MidiMoment(out->bufferUs_) * 1000;
  }
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
    if (!out->lost_.exchange(true)) logLine("synthesiser", "the PulseAudio stream is gone");
  }
  pa_threaded_mainloop_signal(out->loop_, 0);
}

void PulseSynthOutput::writeRequested(pa_stream*, size_t bytes, void* self) {
  static_cast<PulseSynthOutput*>(self)->write(bytes);
}

void PulseSynthOutput::write(size_t bytes) {
  while (bytes >= kFrameBytes) {
    void* buffer = nullptr;
    size_t size = bytes;
    if (pa_stream_begin_write(stream_, &buffer, &size) < 0 || !buffer) return;
    const uint32_t frames = uint32_t(size / kFrameBytes);
    if (frames == 0) {
      pa_stream_cancel_write(stream_);
      return;
    }
    // Where the first frame sits on the stream's clock: the played position
    // read between two monotonic moments. A stream that does not play (not
    // started yet, or run dry) holds its position and plays on once this
    // buffer is in. Before the first timing update nothing has played.
    const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
    if (timing && timing->playing && !playing_) {
      playing_ = true;
      // The whole latency once the server has settled it: the stream's
      // buffer and the sink's own.
      lead_ = MidiMoment(bufferUs_ + timing->configured_sink_usec) * 1000;
      pa_threaded_mainloop_signal(loop_, 0);
    }
    pa_usec_t played = 0;
    const MidiMoment before = monotonicNow();
    const bool known = timing ? pa_stream_get_time(stream_, &played) == 0 : written_ == 0;
    const MidiMoment after = monotonicNow();
    StreamWriteStart start = streamWriteStart(written_, rate_, played, lead_, before, after);
    start.clean = start.clean && known;
    if (start.clean && timing && timing->playing) {
      const MidiMoment endLatency = start.moment + lead_ + MidiMoment(frames) * 1'000'000'000 / rate_ - after;
      const MidiMoment wider = widenedLead(lead_, endLatency);
      if (wider != lead_) {
        start.moment -= wider - lead_;
        lead_ = wider;
        logFormat("synthesiser", "the PulseAudio stream's latency grew: lead %.0f ms", double(lead_) / 1e6);
      }
    }
    render_(data_, static_cast<float*>(buffer), frames, start);
    if (pa_stream_write(stream_, buffer, size_t(frames) * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    written_ += frames;
    bytes -= size_t(frames) * kFrameBytes;
  }
}

}  // namespace sonavine
