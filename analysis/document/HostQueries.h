#pragma once
// Small questions the analysis asks of the host's channel data (a channel's units, a
// measurement's unit), and the text of a value as the Table View shows it.
#include <cstdint>

#include "analysis/document/TableViewData.h"
#include "foundation/String.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/include/Zef.h"

namespace Vasora {

// 0 <= record < the record count and 0 <= sample <= the record's length (an end may equal it).
bool IsValidEndPosition(ZEF::IHostChannelData* data, LONG sample, LONG record);
// The channel's unit text in the record (code 0x80002001 with the flag, else 0xC0002000),
// asked of the record being sampled (-2) when the record has none; false when neither answers
// (an answer without a text is the empty unit of a channel that has none).
bool GetChannelUnits(ZEF::IHostChannelData* data, LONG channel, LONG record, bool flag, MVN::String& text);
// The same with code 0xC0001000, record 0, then -2.
bool GetChannelUnitsAnyRecord(ZEF::IHostChannelData* data, LONG channel, MVN::String& text);
// The measurement index of the other pressure type; false (index unchanged) when it has none.
bool MapMeasurementIndex(std::int32_t& index, bool toVentricular);

// The unit text of a measurement: the source channel's unit for the record (asked of the data
// object), or the measurement's own ("BPM", "s", "1/s", ...); "?" for an index without one.
MVN::String MeasurementUnitText(IUnknown* dataObject, std::int32_t channel, std::int32_t record,
                                std::int32_t index, bool arterial);
// A value in the user's number format: " " when it is not finite; a whole number (rounded half
// away from zero) for the cycle-count columns; otherwise the general notation at the column's
// significant figures (at most 17, the most a double holds) with trailing zeros kept and no
// final decimal point.
MVN::String FormatTableValue(double value, const ColumnFormat& format);
// The same text into text, without a string; its length.
std::size_t WriteTableValueText(double value, const ColumnFormat& format, wchar_t (&text)[kTableValueCharacters]);
// The number that text reads as in the user's number format (ParseUserNumber), NaN for " ",
// made without the cell's string; false (read untouched) when the user's decimal point is
// neither "." nor ",", where only the text says how it reads.
bool ReadTableValue(double value, const ColumnFormat& format, double& read);
// What ParseUserNumber reads in a text that starts with a number of at most 17 significant
// figures in the user's decimal format (an optional sign, figures with at most one decimal
// separator, and no exponent), made without the C run-time's wcstod and its lock; false (read
// untouched) for any other text, which only ParseUserNumber reads.
bool ReadUserNumber(const wchar_t* text, double& read);

}  // namespace Vasora
