#include "views/CyclePreview.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "analysis/document/HostDisplaySettings.h"
#include "analysis/document/HostQueries.h"
#include "analysis/functions/CommentCoordinator.h"
#include "analysis/functions/FormulaText.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/util/PreviewHelpers.h"
#include "tracepane/EventCommentDrawer.h"
#include "tracepane/GraticuleDrawer.h"
#include "tracepane/PreviewDataWin.h"
#include "tracepane/TraceDrawers.h"

namespace Vasora {
namespace {

// Above this smoothing width (seconds) the smoothed signal is drawn over the raw one.
constexpr double kSmoothedTraceWidth = 0.0001;
constexpr LONG kDefaultDisplayMode = 2;
constexpr LONG kTraceAxis = 1;
constexpr ULONG kTraceStyle = 0;
constexpr COLORREF kDefaultGridColour = RGB(255, 255, 255);
constexpr ULONG kAllDrawerKinds = 0;
// The recording setup's preparation of the host's sampling for a preview.
constexpr ULONG kPrepareForPreview = 0x80000000;

// The host message that sets a calculation on a calculation channel.
using PreviewMessage = MsgIdClass<&ZEF::GUID_HostPreviewServices, ZEF::kHostPreviewMessage>;

// The pane's horizontal scale for a compression in samples per pixel: below 1 as 1 over the
// nearest whole number of its inverse, else its integer part over 1; none for a compression
// that is not a positive number.
std::optional<std::pair<LONGLONG, LONGLONG>> ScaleOfCompression(double compression) {
  constexpr double kLargestTerm = 1e15;  // well inside 64 bits
  if (!(compression > 0) || !std::isfinite(compression)) return std::nullopt;
  if (compression < 1) return std::make_pair(1LL, std::llround(std::min(1 / compression, kLargestTerm)));
  return std::make_pair(static_cast<LONGLONG>(std::min(std::floor(compression), kLargestTerm)), 1LL);
}

ZEF::TraceChannel RecordingChannel(std::int32_t channel) {
  return {static_cast<ULONG>(channel), ZEF::kRecordingChannelSelector};
}

}  // namespace

bool CyclePreviewState::operator==(const CyclePreviewState& other) const {
  return valid == other.valid && smoothed == other.smoothed && channel == other.channel &&
         sourceFormula == other.sourceFormula && commentFormula == other.commentFormula &&
         unitText == other.unitText;
}

CyclePreviewState MakeCyclePreviewState(const AnalysisSettings& settings, LONG commentChannelIndex,
                                        const MVN::String& unitText) {
  CyclePreviewState state;
  state.valid = true;
  state.smoothed = settings.smoothingWidth > kSmoothedTraceWidth;
  state.channel = settings.channel;
  state.sourceFormula = BuildSourceFormula(settings);
  state.commentFormula = BuildCommentFormula(settings, settings.channel, commentChannelIndex);
  state.unitText = unitText;
  return state;
}

CyclePreviewDefinitions DefinitionsToMake(const CyclePreviewState& stored, const CyclePreviewState& next) {
  CyclePreviewDefinitions definitions;
  const bool unitChanged = stored.unitText != next.unitText;
  definitions.source =
      !stored.valid || stored.smoothed != next.smoothed || stored.sourceFormula != next.sourceFormula || unitChanged;
  definitions.comment = !stored.valid || stored.commentFormula != next.commentFormula || unitChanged;
  return definitions;
}

CyclePreview::CyclePreview(const AnalysisSettings& settings, IUnknown* hostDocument, OWL::TWindow* parent)
    : parent_(parent), settings_(settings), hostDocument_(hostDocument), unitText_(L"?") {
  MVN::COMPtr<IUnknown> data;
  if (auto document = MVN::COMPtr<ZEF::IHostDocument>::Query(hostDocument)) document->GetDataObject(data.Out());
  dataInterface_ = MVN::COMPtr<ZEF::IHostChannelData>::Query(data.get());
  dataObject_ = MVN::COMPtr<ZEF::IHostDataObject>::Query(data.get());
  window_ = std::make_unique<KymoDraw::PreviewDataWin>(parent_, dataObject_.get());
  // Made with its parent's children, or now when the parent's window exists already.
  if (parent_ && parent_->GetHandle()) static_cast<OWL::TWindow&>(*window_).Create();
  KymoDraw::PreviewDataPane& pane = Pane();
  LONG mode = kDefaultDisplayMode;
  auto traceDocument = MVN::COMPtr<ZEF::IHostTraceDocument>::Query(hostDocument);
  if (!traceDocument || traceDocument->GetIntegerDisplayMode(&mode) != S_OK) mode = kDefaultDisplayMode;
  pane.displayMode = mode;
  pane.NotifyInteractiveObjects(mode);
  if (pane.ZoomControlWindow()) pane.ZoomControlWindow()->Invalidate();
  if (pane.ScrollBarControl()) pane.ScrollBarControl()->Invalidate();
  pane.InvalidatePanes();
  UseSamplingSource();
  MakeCalculationChannels();
  // The comment function works with the document's comment coordinator: it must exist before
  // the comment calculation first runs.
  if (dataObject_) Comments::VSCoordinator::GetOrCreate(dataObject_.get());
  FetchUnits();
  Rebuild();
}

KymoDraw::PreviewDataPane& CyclePreview::Pane() const { return *window_; }

CyclePreview::~CyclePreview() {
  // The drawers go with the window before their channels do.
  window_.reset();
  GiveCalculationChannelsBack();
}

void CyclePreview::UseSamplingSource() {
  auto setup = MVN::COMPtr<ZEF::IHostRecordingSetup>::Query(hostDocument_.get());
  if (!setup) return;
  VARIANT_BOOL sampling = VARIANT_FALSE;
  LONG devices = 0;
  if (FAILED(setup->IsSampling(&sampling)) || sampling || FAILED(setup->GetDeviceCount(0, &devices)) || devices <= 0)
    return;
  MVN::COMPtr<ZEF::ISamplingSource> source;
  if (FAILED(setup->GetSamplingSource(source.Out())) || !source) return;
  setup->Prepare(0, kPrepareForPreview);
  Pane().SetSamplingSource(source.get());
}

void CyclePreview::MakeCalculationChannels() {
  auto channels = MVN::COMPtr<ZEF::IHostCalculationChannels>::Query(dataObject_.get());
  if (!channels) return;
  for (ZEF::TraceChannel* channel : {&sourceChannel_, &commentChannel_}) {
    BSTR name = nullptr;  // the host's name of the channel; the preview shows none
    ZEF::TraceChannel made = kNoChannel;
    if (SUCCEEDED(channels->CreateCalculationChannel(0, VARIANT_FALSE, 0, &name, &made.index, &made.selector)))
      *channel = made;
    SysFreeString(name);
  }
}

void CyclePreview::GiveCalculationChannelsBack() {
  auto channels = MVN::COMPtr<ZEF::IHostCalculationChannels>::Query(dataObject_.get());
  if (!channels) return;
  for (ZEF::TraceChannel* channel : {&sourceChannel_, &commentChannel_}) {
    if (channel->index == kNoChannel.index && channel->selector == kNoChannel.selector) continue;
    channels->ReleaseCalculationChannel(channel->index, channel->selector);
    *channel = kNoChannel;
  }
}

void CyclePreview::Place(const RECT& rect) {
  Pane().SetDisplayRect(rect);
  AddPendingDrawers();
}

void CyclePreview::FetchUnits() {
  MVN::String text;
  // A channel without a unit (the empty text) shows its trace all the same; only a host that
  // gives no answer leaves the preview to its grid.
  unitsFound_ = GetChannelUnits(dataInterface_.get(), settings_.channel, settings_.previewRecord, false, text);
  unitText_ = unitsFound_ ? text : MVN::String(L"?");
}

void CyclePreview::ApplyScaling(bool horizontal, bool vertical) {
  if (!unitsFound_) return;
  KymoDraw::PreviewDataPane& pane = Pane();
  if (horizontal) {
    if (auto scale = ScaleOfCompression(settings_.previewCompression)) pane.PutScale(scale->first, scale->second, nullptr);
    pane.ScrollToSample(settings_.previewStart.sample, settings_.previewStart.record);
  }
  if (vertical && pane.PaneCount()) {
    double top = 0, bottom = 0;
    if (GetChannelDisplayRange(dataInterface_.get(), settings_.channel, settings_.previewRecord, &top, &bottom) &&
        top != bottom)
      pane.SetChannelRange(bottom, top);
    pane.Pane(0)->SetUnitPrefix(settings_.unitFlag);
    pane.RefreshChannelPanes();
  }
}

void CyclePreview::Rebuild() {
  AddPendingDrawers();
  const CyclePreviewState next = MakeCyclePreviewState(settings_, static_cast<LONG>(commentChannel_.index), unitText_);
  if (next == state_) return;
  if (unitsFound_) {
    const CyclePreviewDefinitions definitions = DefinitionsToMake(state_, next);
    DefineCalculations(hostDocument_.get(), definitions, next);
    // The live source answers a host document of its own data, which knows the same
    // calculation channels.
    if (auto live = MVN::COMPtr<ZEF::IHostDocument>::Query(Pane().LiveSource())) {
      const bool paused = PauseSampling();
      DefineCalculations(live.get(), definitions, next);
      if (paused) Pane().StartSampling();
    }
  }
  const bool rebuilt = state_.valid;
  state_ = next;
  KymoDraw::PreviewDataPane& pane = Pane();
  if (rebuilt && pane.PaneCount()) {
    pane.Pane(0)->RemoveDrawers(kAllDrawerKinds, KymoDraw::kIdentityOfChannel1, KymoDraw::kIdentityOfChannel2);
    pane.pendingRedraw |= KymoDraw::kRedrawEverything;
    pane.Invalidate(true);
  }
  drawersPending_ = true;
  AddPendingDrawers();
}

bool CyclePreview::PauseSampling() {
  VARIANT_BOOL sampling = VARIANT_FALSE;
  ZEF::ISamplingSource* source = Pane().SamplingSource();
  if (!source || FAILED(source->IsSampling(0, &sampling)) || !sampling) return false;
  Pane().StopSampling();
  return true;
}

void CyclePreview::AddPendingDrawers() {
  // Drawers go to the first channel pane, which the pane makes with its window.
  if (!drawersPending_ || !Pane().PaneCount()) return;
  drawersPending_ = false;
  AddDrawers();
}

void CyclePreview::AddDrawers() {
  KymoDraw::PreviewDataPane& pane = Pane();
  const ZEF::TraceChannel channel = RecordingChannel(state_.channel);
  HostDisplaySettings preferences;
  MVN::COMPtr<IUnknown> services;
  if (auto document = MVN::COMPtr<ZEF::IHostDocument>::Query(hostDocument_.get())) document->GetServices(services.Out());
  preferences.Read(MVN::COMPtr<ZEF::IHostDisplayPreferences>::Query(services.get()).get());
  const COLORREF grid = preferences.setting09 ? preferences.secondColor : kDefaultGridColour;
  auto add = [&](KymoDraw::IKymoRecordDrawer* drawer) {
    MVN::COMPtr<KymoDraw::IKymoRecordDrawer> held(drawer);
    pane.AddChannelDrawer(drawer);
  };
  add(new KymoDraw::GraticuleDrawer(OWL::TColor(grid), channel.index, channel.selector));
  if (!unitsFound_) return;
  add(new KymoDraw::PolyLineTraceDrawer(std::nullopt, kTraceAxis, kTraceStyle, KymoDraw::kTraceOrder, channel.index,
                                        channel.selector, KymoDraw::kIdentityOfChannel1,
                                        KymoDraw::kIdentityOfChannel2));
  if (state_.smoothed)
    add(new KymoDraw::IgnoreUnitsPolyLineTraceDrawer(kTraceAxis, OWL::TColor(RGB(0, 0, 0)), sourceChannel_.index,
                                                     sourceChannel_.selector, KymoDraw::kIdentityOfChannel1,
                                                     KymoDraw::kIdentityOfChannel2));
  // The comment calculation's marks show on the recording channel; the null trace walks the
  // comment channel so that the host evaluates that calculation whenever the pane draws.
  add(new KymoDraw::EventCommentDrawer(Comments::VSCoordinator::CommentTag(), static_cast<LONG>(channel.index),
                                       channel.selector));
  add(new KymoDraw::NullTraceDrawer(commentChannel_.index, commentChannel_.selector));
}

void CyclePreview::DefineCalculations(IUnknown* hostDocument, const CyclePreviewDefinitions& definitions,
                                      const CyclePreviewState& next) {
  // A failed definition is not reported: the pane shows what the host evaluates.
  if (definitions.source)
    SetChannelFormula(hostDocument, PreviewMessage::Id(), next.sourceFormula, next.unitText, sourceChannel_);
  if (definitions.comment)
    SetChannelFormula(hostDocument, PreviewMessage::Id(), next.commentFormula, next.unitText, commentChannel_);
}

}  // namespace Vasora
