/*
 * Answers the preview's questions by querying the host document for its interfaces and calling
 * them. The range and its compression come from the document's view and data object. A channel's
 * formula takes a longer path: a calculation is created and loaded, packed with the unit and
 * channel into a message record, and sent to the document's message handler.
 */
#include "hostbinding/util/PreviewHelpers.h"

#include <cstddef>
#include <cstring>

#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/messages/EventHandlers.h"

namespace {

// The width the preview range is fitted to, in pixels.
constexpr double kPreviewPixels = 400;
constexpr double kCompressions[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
constexpr double kLargestCompression = 2000;
constexpr ZEF::SamplePosition kNoPosition = {ZEF::kNoPosition, ZEF::kNoPosition};

// The high half is widened before the shift; shifted as 32 bits it would be lost.
LONGLONG TimeValue(const ZEF::HostTime& time) { return static_cast<LONGLONG>((ULONGLONG(time.high) << 32) | time.low); }

}  // namespace

// A length of 6000 needs 15 units a pixel and gets 20; 500000 needs 1250, past the table, and gets
// 2000.
double PreviewCompression(LONGLONG length) {
  double perPixel = static_cast<double>(length) / kPreviewPixels;
  for (double compression : kCompressions)
    if (compression >= perPixel) return compression;
  return kLargestCompression;
}

bool GetPreviewRange(IUnknown* hostDocument, ZEF::SamplePosition* start, ZEF::SamplePosition* end,
                     double* compression) {
  *start = *end = kNoPosition;
  *compression = 1;
  // The outputs already hold their defaults here, so these early returns leave no position and
  // compression 1.
  auto document = MVN::COMPtr<ZEF::IHostDocument>::Query(hostDocument);
  if (!document) return false;
  MVN::COMPtr<IUnknown> view, data;
  document->GetHostView(view.Out());
  document->GetDataObject(data.Out());
  auto selection = MVN::COMPtr<ZEF::IHostSelection>::Query(view.get());
  auto recording = MVN::COMPtr<ZEF::IHostDataObject>::Query(data.get());
  if (!selection || !recording || FAILED(selection->GetSelection(0, start, end))) return false;
  ZEF::HostTime first = {}, last = {};
  recording->PositionToTime(start, &first);
  recording->PositionToTime(end, &last);
  // The positions are converted to times first, since the compression is chosen from a time
  // difference.
  LONGLONG length = TimeValue(last) - TimeValue(first);
  if (length > 0) {
    *compression = PreviewCompression(length);
  } else {
    // An empty or reversed range has no length to fit, so the view's own compression is used, if
    // it is above 0.
    double reported = 0;
    if (selection->GetCompression(&reported) == S_OK && reported > 0) *compression = reported;
  }
  return true;
}

bool GetChannelDisplayRange(ZEF::IHostChannelData* data, LONG channel, LONG record, double* top, double* bottom) {
  constexpr LONG kSampledRecord = -2;
  if (!data) return false;
  // Only S_OK counts, so another success code for the requested record also leads to the second
  // try.
  return data->GetDisplayRange(channel, record, top, bottom) == S_OK ||
         data->GetDisplayRange(channel, kSampledRecord, top, bottom) == S_OK;
}

bool CreatePreviewCalculation(IUnknown* hostDocument, MVN::IMVNString* formula, ZEF::ICalcEnum** out) {
  static ZEF::IPreviewCalculationService* service = nullptr;
  *out = nullptr;
  using PreviewService = MsgIdClass<&ZEF::GUID_HostPreviewServices, ZEF::kHostPreviewCalculationService>;
  if (!GetCachedFrameworkService(service, PreviewService::Id())) return false;
  // A success code without an object counts as failure too.
  if (FAILED(service->CreateCalculation(hostDocument, out)) || !*out) return false;
  ULONG flags = 0;
  // When loading fails, *out still holds the calculation, and the caller must release it.
  return SUCCEEDED((*out)->Load(formula, &flags));
}

bool SetChannelFormula(IUnknown* hostDocument, ULONG messageId, const MVN::String& formula, const MVN::String& unit,
                       const ZEF::TraceChannel& channel) {
  auto handler = MVN::COMPtr<ZEF::IMessageHandler>::Query(hostDocument);
  if (!handler) return false;
  MVN::COMPtr<ZEF::ICalcEnum> calculation;
  if (!CreatePreviewCalculation(hostDocument, formula.Interface(), calculation.Out())) return false;
  // The record carries plain pointers; the local calculation keeps its reference until after the
  // send.
  const ZEF::PreviewMessageData data = {calculation.get(), unit.Interface(), channel.index, channel.selector};
  // {id, flags, byte count, the record}: the record as the message's data words.
  constexpr std::size_t kDataWords = (sizeof data + sizeof(ULONG) - 1) / sizeof(ULONG);
  // The word count is rounded up, so 22 bytes would take 6 words, and unused bytes stay zero.
  ULONG descriptor[3 + kDataWords] = {messageId, 0, static_cast<ULONG>(sizeof data)};
  // Copied as bytes because the data starts 12 bytes in, which need not suit the alignment of the
  // record's pointers.
  std::memcpy(descriptor + 3, &data, sizeof data);
  ZEFMessageSender sender;
  return SendMsgIdMessage(descriptor, sender, handler.get(), 0) == S_OK;
}
