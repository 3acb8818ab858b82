/*
 * Turns a sequence of averaged-cycle objects into a run of floats, one per sample position. Fetch
 * takes one object from the source and works out the window its waveform covers, Locate chooses
 * the window for position_, and Next writes missing values up to that window and samples inside
 * it. Setup must come first, as it obtains the source. Next locates only while positioned_ is
 * false, so code that moves position_ elsewhere has to clear that flag or call Locate itself.
 */
#include "analysis/functions/VSShowAverage.h"

#include <algorithm>

#include "analysis/functions/HostContext.h"
#include "foundation/MissingValue.h"

namespace VSEnums {

VSShowAverage::VSShowAverage(ZEF::IZEFClassObject* classObject, IUnknown* context) : Base(classObject, context) {}

// A copy shares the source, unit and current cycle; it has no variables object.
VSShowAverage::VSShowAverage(const VSShowAverage& other)
    : Base(other),
      source_(other.source_),
      unit_(other.unit_),
      current_(other.current_),
      hasCurrent_(other.hasCurrent_),
      ended_(other.ended_),
      position_(other.position_),
      positioned_(other.positioned_) {}

HRESULT STDMETHODCALLTYPE VSShowAverage::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IMVNSetCalcVariables)) {
    *out = static_cast<ZEF::IMVNSetCalcVariables*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT result = Base::QueryInterface(iid, out);
  // Asked last, so the variables object cannot take over an interface this object answers itself.
  if (result == E_NOINTERFACE && variables_) return variables_->QueryInterface(iid, out);
  return result;
}

HRESULT STDMETHODCALLTYPE VSShowAverage::Load(MVN::IMVNString*, ULONG* flags) {
  // There are no parameters to read, so the text is ignored.
  if (flags) *flags = kLoadedFlags;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSShowAverage::Save(MVN::IMVNString** text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  return MVN::GuardedCall([&] { return MVN::String().CopyTo(text); });
}

HRESULT STDMETHODCALLTYPE VSShowAverage::Clone(ZEF::ICalcEnum** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] {
    MVN::COMPtr<VSShowAverage> copy(new VSShowAverage(*this));
    *out = static_cast<ZEF::ICalcEnum*>(copy.Detach());
  });
}

HRESULT STDMETHODCALLTYPE VSShowAverage::Clone(ZEF::IEnumFloatEx** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] {
    MVN::COMPtr<VSShowAverage> copy(new VSShowAverage(*this));
    *out = static_cast<ZEF::IEnumFloatEx*>(copy.Detach());
  });
}

HRESULT STDMETHODCALLTYPE VSShowAverage::Setup(LONG record, ULONG count, IUnknown** sources, ZEF::IUnitName** units,
                                               double timeStep, ULONG) {
  return MVN::GuardedCall([&]() -> HRESULT {
    KeepSetup(count, units, timeStep);
    unit_ = MVN::COMPtr<ZEF::IUnitName>(count && units ? units[0] : nullptr);
    source_ = MVN::COMPtr<ZEF::IEnumEventObjectEx>::Query(SourceAt(count, sources, 0));
    current_ = Window();
    hasCurrent_ = false;
    ended_ = false;
    positioned_ = false;
    // The output starts at the record's start as the data object reports it: record-relative 0.
    position_ = 0;
    if (auto data = Vasora::FromHostContext<ZEF::IHostDataObject>(Context())) {
      ZEF::HostTime start{};
      LONG sample = 0;
      // Both calls must succeed; otherwise the output starts at 0.
      if (SUCCEEDED(data->GetRecordStartTime(record, &start)) &&
          SUCCEEDED(data->TimeToSample(ZEF::kRecordRelative, &start, &sample)))
        position_ = sample;
    }
    // A source 0 without the event object interface is reported only here, after the old state has
    // been reset.
    return source_ ? S_OK : E_FAIL;
  });
}

HRESULT STDMETHODCALLTYPE VSShowAverage::Start(LONG position) {
  position_ = position;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSShowAverage::Stop() {
  // Without a source, Next fills the caller's buffer with missing values.
  source_.Release();
  hasCurrent_ = false;
  current_ = Window();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSShowAverage::GetDescription(double* sampleInterval, ZEF::IUnitName** unit) {
  if (sampleInterval) *sampleInterval = TimeStep();
  if (unit) unit_.CopyTo(unit);
  return S_OK;
}

bool VSShowAverage::Fetch(Window& window) {
  window = Window();
  if (!source_) {
    ended_ = true;
    return false;
  }
  ZEF::EventObjectRecord record{};
  ULONG count = 0;
  LONG next = 0;
  HRESULT result = source_->Next(1, kNoLimit, &record, &count, &next);
  // Set even when an object came along, so the last cycle can arrive with ended_ already true.
  ended_ = result != S_OK;
  if (count == 0 || !record.object) return false;
  // Adopt takes over the reference the source handed out, so it is released on every return below.
  MVN::COMPtr<ZEF::IEventObject> object = MVN::COMPtr<ZEF::IEventObject>::Adopt(record.object);
  ULONG type = 0;
  // An empty window at the event's sample is the fallback. Next writes missing values up to it and
  // then fetches the following cycle.
  window.start = window.end = record.sample;
  // Only the module's own averaged cycles have samples to show; others show as empty windows.
  if (FAILED(object->GetTypeId(&type)) || type != VSAverageEvent::TypeId()) return true;
  window.event = MVN::COMPtr<VSAverageEvent>(static_cast<VSAverageEvent*>(object.get()));
  const VSAverageEvent& average = *window.event.get();
  // Event 0 precedes the group, so placing the waveform needs at least event 1, the group's first
  // cycle.
  if (average.events.size() < 2 || average.samples.empty()) return true;
  // Lines the common alignment point up with that of the first cycle: with the cycle at 1000,
  // referenceIndex 200 and 600 samples, the window is [800, 1400).
  window.start = average.events[1].sample - average.referenceIndex;
  window.end = window.start + static_cast<std::int32_t>(average.samples.size());
  return true;
}

void VSShowAverage::Locate() {
  hasCurrent_ = false;
  if (!source_) return;
  source_->Seek(0, position_, position_, kNoLimit);
  // A cycle that begins before the position may still cover it: look one back.
  LONG back = 0;
  if (position_ > 0) source_->Skip(-1, &back);
  if (back == -1) {
    Window previous;
    // The end is exclusive, so at position 900 a window [300, 900) is refused and [300, 950) is
    // kept. After a refusal the source has already moved on, and the fetch below gives the
    // following cycle.
    if (Fetch(previous) && previous.end > position_) {
      current_ = previous;
      hasCurrent_ = true;
      return;
    }
  }
  hasCurrent_ = Fetch(current_);
}

HRESULT STDMETHODCALLTYPE VSShowAverage::Next(ULONG count, float* values, ULONG* written) {
  if (!written) return E_POINTER;
  *written = 0;
  // Checked before values, so a request for nothing succeeds even with a null buffer.
  if (count == 0) return S_OK;
  if (!values) return E_POINTER;
  return MVN::GuardedCall([&] {
    if (!positioned_) {
      Locate();
      positioned_ = true;
    }
    auto put = [&](float value) {
      // Storing and advancing go together, so position_ is always that of the next value to write.
      values[(*written)++] = value;
      ++position_;
    };
    auto fillRest = [&] {
      while (*written < count) put(MVN::MissingFloat());
    };
    while (*written < count) {
      if (!hasCurrent_) {
        // Once the source has ended, the buffer is filled to its full count; otherwise the call
        // stops with what it has written.
        if (ended_ || !source_) fillRest();
        return;
      }
      const Window& w = current_;
      while (*written < count && position_ < w.start) put(MVN::MissingFloat());
      // From position 790 with window [800, 1400) and count 20, ten missing values are followed by
      // samples 0 to 9. A window that began before position_ is entered partway, at position_ -
      // w.start.
      while (*written < count && position_ < w.end)
        put(w.event.get()->samples[static_cast<size_t>(position_ - w.start)]);
      if (position_ >= w.end) hasCurrent_ = Fetch(current_);
    }
  });
}

HRESULT STDMETHODCALLTYPE VSShowAverage::Skip(LONG count, LONG* skipped) {
  if (skipped) *skipped = 0;
  // Cleared before the zero check, so even Skip(0) makes the next read locate its cycle again.
  positioned_ = false;
  if (count == 0) return S_OK;
  return MVN::GuardedCall([&]() -> HRESULT {
    position_ += count;
    Locate();
    positioned_ = true;
    // No cycle covers or follows the new position. position_ has moved all the same, while skipped
    // stays 0.
    if (!hasCurrent_) return E_FAIL;
    if (skipped) *skipped = count;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE VSShowAverage::Reset() {
  // Goes to 0, not to the start position Setup got from the data object.
  position_ = 0;
  positioned_ = false;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSShowAverage::GetPosition(LONG* position) {
  if (!position) return E_POINTER;
  *position = position_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSShowAverage::MoreAvailable(VARIANT_BOOL* more) {
  if (!more) return E_POINTER;
  *more = hasCurrent_ || !ended_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSShowAverage::SetVariables(ULONG, IUnknown* variables) {
  variables_ = MVN::COMPtr<IUnknown>(variables);
  return S_OK;
}

}  // namespace VSEnums
