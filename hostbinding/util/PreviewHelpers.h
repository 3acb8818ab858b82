#pragma once
// What the settings dialog's preview asks of the host document: the range to show with its
// horizontal compression, a channel's displayed range, a calculation for the preview
// channel and the calculation set on a calculation channel. Missing host objects give false
// and the defaults.
#include "foundation/String.h"
#include "platform/zef/include/Zef.h"

// The first of 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000 that is at least length / 400, or
// 2000 beyond that (the range then fits about 400 pixels). length is in the host's 64-bit
// position units.
double PreviewCompression(LONGLONG length);

// The host's selection as the range to preview and its compression; for an empty range the
// compression the host's view reports, or 1.
bool GetPreviewRange(IUnknown* hostDocument, ZEF::SamplePosition* start, ZEF::SamplePosition* end,
                     double* compression);

// The channel's range as the host's trace view shows it in the record (else in the record
// being sampled), in the channel's units.
bool GetChannelDisplayRange(ZEF::IHostChannelData* data, LONG channel, LONG record, double* top, double* bottom);

// A calculation of the host's preview service for the document, given the formula; the
// calculation (one reference) in *out.
bool CreatePreviewCalculation(IUnknown* hostDocument, MVN::IMVNString* formula, ZEF::ICalcEnum** out);

// Sets a calculation of the host's preview service with the formula (its values in unit) on
// a calculation channel of the host document's data, through the host message messageId (the
// preview message, GUID_HostPreviewServices 0) sent to the host document; true when the host
// handled it.
bool SetChannelFormula(IUnknown* hostDocument, ULONG messageId, const MVN::String& formula, const MVN::String& unit,
                       const ZEF::TraceChannel& channel);
