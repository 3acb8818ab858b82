// The slot of every named operation after a reserved gap (tests/support/SlotOf.h), so that
// the headers' slot numbers are checked, not restated.
#include <gtest/gtest.h>

#include "hostbinding/docview/ITableViewManager.h"
#include "platform/zef/include/Zef.h"
#include "tests/support/SlotOf.h"

namespace {

using namespace ZEF;

// A slot is an operation's zero-based place in its interface's function table, inherited
// operations included. IUnknown takes 0 to 2, so an interface's own operations begin at 3, and
// GetService at 5 means two more slots stand before it. Compiled callers reach an operation by
// this place and not by its name, so one added, removed or moved in a header shifts those behind
// it. The number tells where an operation sits and nothing about its parameters.
TEST(SlotOrder, FrameworkAndRegistry) {
  EXPECT_SLOT(IZEFFrameWork::GetService, 5);
  EXPECT_SLOT(IZEFFrameWork::RegisterClassObject, 6);
  EXPECT_SLOT(IGuidIdMap::GetGuid, 4);
  EXPECT_SLOT(IGuidIdMap::IdToText, 6);
  EXPECT_SLOT(IGuidIdMap::TextToId, 7);
  // The same name does not mean the same slot: RegisterObserver is at 8 here, at 6 in ISubject and
  // at 3 in ITraceRecordSource. A number holds for the interface named beside it and must not be
  // carried over to another.
  EXPECT_SLOT(ISubjectService::RegisterObserver, 8);
  EXPECT_SLOT(ISubjectService::ForgetObserver, 10);
  EXPECT_SLOT(ISubject::RegisterObserver, 6);
  EXPECT_SLOT(ICommandFactory::CreateMenuEntry, 7);
  EXPECT_SLOT(ICommandFactory::CreateCommand, 8);
  EXPECT_SLOT(ICommandBindingService::Bind, 7);
  // IMessage is named from 3 to 14 except for 7 and 10. GetPersistKind is at 8 only while exactly
  // one slot stands between it and GetId at 6, and IsSentBy at 11 needs one more after
  // GetParameters at 9.
  EXPECT_SLOT(IMessage::Load, 3);
  EXPECT_SLOT(IMessage::Save, 4);
  EXPECT_SLOT(IMessage::GetTypeId, 5);
  EXPECT_SLOT(IMessage::GetId, 6);
  EXPECT_SLOT(IMessage::GetPersistKind, 8);
  EXPECT_SLOT(IMessage::GetParameters, 9);
  EXPECT_SLOT(IMessage::IsSentBy, 11);
  EXPECT_SLOT(IMessage::Clone, 12);
  EXPECT_SLOT(IMessage::SetFlags, 13);
  EXPECT_SLOT(IMessage::TestFlags, 14);
  EXPECT_SLOT(IMessageHandler::HandleMessage, 3);
  EXPECT_SLOT(IMessageHandler::Accept, 8);
  EXPECT_SLOT(IMessageFactoryService::CreateMessage, 9);
  // The far slots depend on the length of each gap before them: four slots (23 to 26) lie between
  // ShowMessageBox and GetOptionStore. With three there, GetOptionStore would come out at 26,
  // GetLanguage at 32 and QueryPreReleaseNotice at 42, while the operations up to 22 still
  // matched. The lowest slot that mismatches therefore points to the place where the header
  // differs.
  EXPECT_SLOT(IHostApplication::GetMainWindow, 10);
  EXPECT_SLOT(IHostApplication::GetPrintService, 20);
  EXPECT_SLOT(IHostApplication::ShowHelp, 21);
  EXPECT_SLOT(IHostApplication::ShowMessageBox, 22);
  EXPECT_SLOT(IHostApplication::GetOptionStore, 27);
  EXPECT_SLOT(IHostApplication::GetLanguage, 33);
  EXPECT_SLOT(IHostOptionStore::QueryBoolOption, 3);
  EXPECT_SLOT(IHostApplication::QueryPreReleaseNotice, 43);
  EXPECT_SLOT(IHostSaveFileChoice::ChooseSaveFile, 3);
  EXPECT_SLOT(IModuleHost::GetHostInterface, 32);
  EXPECT_SLOT(IUnitTest::GetValue, 9);
  EXPECT_SLOT(IUnitName::GetDescription, 4);
  EXPECT_SLOT(IUnitName::GetConversionFactor, 16);
  EXPECT_SLOT(IUnitsService::LookupUnit, 3);
}

TEST(SlotOrder, AutomationDocumentsAndViews) {
  EXPECT_SLOT(IAutomationWriter::GetCallBuilder, 20);
  EXPECT_SLOT(IAutomationWriter::GetObjectName, 23);
  EXPECT_SLOT(ILineSink::WriteLine, 5);
  EXPECT_SLOT(IMsgIdMessageClassObject::Describe, 12);
  // The name carries its own slot number, as do Slot41, Slot22, Slot27, Slot35, Slot10, Slot14,
  // GetObject50 and GetObject65 below. Name and number have to stay in step, or the name misleads
  // whoever calls it.
  EXPECT_SLOT(ICustomDocument2::Slot17, 17);
  EXPECT_SLOT(ICustomDocClass::GetClassGuid, 13);
  // Slots are counted for each interface by itself, so RegisterDocument, RegisterDocumentClass and
  // RegisterViewClass can all be at 7 without a clash.
  EXPECT_SLOT(IDocumentRegistration::RegisterDocument, 7);
  EXPECT_SLOT(IDocumentClassRegistration::RegisterDocumentClass, 7);
  EXPECT_SLOT(IFrameworkObjectFactory::CreateObject, 10);
  EXPECT_SLOT(IFrameworkObjectFactory::CreateObjectFor, 11);
  EXPECT_SLOT(IDocViewClass::GetInstanceCount, 15);
  EXPECT_SLOT(IViewClassRegistration::RegisterViewClass, 7);
  EXPECT_SLOT(IViewManager::AddViewClass, 5);
  EXPECT_SLOT(IHostWindow::QueryClose, 5);
  EXPECT_SLOT(IDocView2::SetValue2, 14);
  EXPECT_SLOT(IViewFrame::GetViewInterface, 7);
  EXPECT_SLOT(IViewFrame::QueryViewClose, 13);
  EXPECT_SLOT(IViewFrame::ViewClosed, 15);
  EXPECT_SLOT(IViewFrame::ViewActivated, 21);
  EXPECT_SLOT(IHostDocumentView::GetPrintDocument, 20);
  EXPECT_SLOT(IHostPrintDocument::Print, 3);
  EXPECT_SLOT(IHostPrintDocument::PrintOther, 5);
  EXPECT_SLOT(IHostPrintDocument::PrintDocument, 7);
  // This shows where the count starts: QueryInterface is 0, AddRef 1 and Release 2.
  EXPECT_SLOT(IHostPrintoutOwner::Release, 2);  // opaque: IUnknown's operations alone
  EXPECT_SLOT(IZEFPrintoutEx::GetHeldInterface, 14);
  // The other two checks of this interface are in the TableViewInterfaces test, with Create at 3
  // and Reserved at 14. A change to its header has to be held against both places.
  EXPECT_SLOT(ITableViewManager::ExportCsv, 17);
}

// The two lists below belong to one table and have to be read together: they name 3 to 18, 20 to
// 27, 32 to 35 and 41. Slots 19, 28 to 31 and 36 to 40 are not named, so an exchange among those
// goes unnoticed, but a change in their number shows at the next named slot. With three slots
// instead of four after Slot27, RelaySinkEvent would be at 31.
TEST(SlotOrder, RecordMap) {
  EXPECT_SLOT(IRecordDataPixMap::SetParameter, 3);
  EXPECT_SLOT(IRecordDataPixMap::SetGap, 6);
  EXPECT_SLOT(IRecordDataPixMap::SetRatio, 8);
  EXPECT_SLOT(IRecordDataPixMap::Recompute, 12);
  EXPECT_SLOT(IRecordDataPixMap::GetScanPosition, 16);
  EXPECT_SLOT(IRecordDataPixMap::GetTotalLength, 18);
  EXPECT_SLOT(IRecordDataPixMap::PositionToRecord, 21);
  EXPECT_SLOT(IRecordDataPixMap::GetRecordRange, 23);
  EXPECT_SLOT(IRecordDataPixMap::SnapPosition, 24);
  EXPECT_SLOT(IRecordDataPixMap::Slot41, 41);
  // The slots typed for the trace panes (ZefRecordMap.h).
  EXPECT_SLOT(IRecordDataPixMap::RecordToPosition, 4);
  EXPECT_SLOT(IRecordDataPixMap::GetSampleInterval, 5);
  EXPECT_SLOT(IRecordDataPixMap::GetPendingWork, 7);
  EXPECT_SLOT(IRecordDataPixMap::GetRatio, 9);
  EXPECT_SLOT(IRecordDataPixMap::SampleToPosition, 10);
  EXPECT_SLOT(IRecordDataPixMap::AttachSource, 11);
  // The scan operations at 13 to 15 fit between Recompute at 12 and GetScanPosition at 16 from the
  // list above, so adding or dropping one here also moves slots checked there.
  EXPECT_SLOT(IRecordDataPixMap::BeginScan, 13);
  EXPECT_SLOT(IRecordDataPixMap::TakeNewData, 14);
  EXPECT_SLOT(IRecordDataPixMap::EndScan, 15);
  EXPECT_SLOT(IRecordDataPixMap::GetChannelSettings, 17);
  EXPECT_SLOT(IRecordDataPixMap::PositionToDataPosition, 20);
  EXPECT_SLOT(IRecordDataPixMap::Slot22, 22);
  EXPECT_SLOT(IRecordDataPixMap::AcknowledgePending, 25);
  EXPECT_SLOT(IRecordDataPixMap::TimeToPosition, 26);
  EXPECT_SLOT(IRecordDataPixMap::Slot27, 27);
  EXPECT_SLOT(IRecordDataPixMap::RelaySinkEvent, 32);
  // ITraceDataSink has a SamplingStarted too, at 3 in a table of its own. A map pointer
  // reinterpreted as a sink would therefore reach SetParameter, the map's slot 3; the two
  // interfaces are not interchangeable.
  EXPECT_SLOT(IRecordDataPixMap::SamplingStarted, 33);
  EXPECT_SLOT(IRecordDataPixMap::SamplingStopped, 34);
  EXPECT_SLOT(IRecordDataPixMap::Slot35, 35);
}

// The interfaces in this test are checked from 3 onwards without a gap, so an operation put
// between two others shifts the rest of its interface. An exchange of neighbours shows as well:
// with GetRecordMap and FindFirstBlock swapped, they would come out at 5 and 4.
TEST(SlotOrder, TraceData) {
  EXPECT_SLOT(ITraceRecordSource::RegisterObserver, 3);
  EXPECT_SLOT(ITraceRecordSource::GetRecordMap, 4);
  EXPECT_SLOT(ITraceRecordSource::FindFirstBlock, 5);
  EXPECT_SLOT(ITraceRecordSource::FindNextBlock, 6);
  EXPECT_SLOT(ITraceRecordSource::GetRecordingBlock, 7);
  EXPECT_SLOT(ITraceRecordSource::DescribeBlock, 8);
  EXPECT_SLOT(ITraceRecordSource::PositionsToSamples, 9);
  EXPECT_SLOT(ITraceLiveRecord::CreateLiveSource, 3);
  EXPECT_SLOT(IHostTraceDocument::GetIntegerDisplayMode, 3);
  EXPECT_SLOT(IHostTraceRecord::GetDataObject, 3);
  EXPECT_SLOT(IHostTraceRecord::Register, 4);
  EXPECT_SLOT(IHostTraceRecord::GetLength, 5);
  EXPECT_SLOT(IHostTraceRecord::GetBlockDescription, 6);
  EXPECT_SLOT(IHostTraceRecord::SelectBlockTiming, 7);
  EXPECT_SLOT(IHostTraceRecord::GetTimingRange, 8);
  EXPECT_SLOT(IHostTraceRecord::CommentToPosition, 9);
  EXPECT_SLOT(IHostTraceRecord::GetTimeDescription, 10);
  EXPECT_SLOT(IHostTraceRecord::GetBlockExtent, 11);
  EXPECT_SLOT(ITracePointSource::GetPointCount, 3);
  EXPECT_SLOT(ITracePointSource::GetTiming, 4);
  EXPECT_SLOT(ITracePointSource::GetRange, 5);
  EXPECT_SLOT(ITraceChannelObject::GetConversion, 3);
  EXPECT_SLOT(ITraceChannelObject::GetRange, 4);
  EXPECT_SLOT(IHostTraceData::GetCurrentBlock, 3);
  EXPECT_SLOT(IHostTraceData::GetChannelObject, 4);
  EXPECT_SLOT(IHostTraceData::GetText, 5);
  EXPECT_SLOT(IHostTraceData::GetExtent, 6);
  EXPECT_SLOT(IHostTraceData::CreatePointEnumerator, 7);
  EXPECT_SLOT(IHostTraceData::GetChannelTitle, 8);
  EXPECT_SLOT(ITracePointEnumerator::GetPosition, 3);
  EXPECT_SLOT(ITracePointEnumerator::Skip, 4);
  EXPECT_SLOT(ITracePointEnumerator::Fill, 5);
  EXPECT_SLOT(IHostCommentEnumerator::Next, 3);
  EXPECT_SLOT(IHostCommentService::CreateEnumerator, 3);
  EXPECT_SLOT(IKymoComment::GetPosition, 3);
  EXPECT_SLOT(IKymoComment::GetChannel, 4);
  EXPECT_SLOT(IKymoComment::GetId, 5);
  EXPECT_SLOT(IKymoComment::GetInfo, 6);
  EXPECT_SLOT(IKymoComment::Draw, 7);
  EXPECT_SLOT(ICommentsObserver::CommentsChanged, 3);
  EXPECT_SLOT(ISamplingSource::IsSampling, 3);
  EXPECT_SLOT(ISamplingSource::GetReady, 4);
  EXPECT_SLOT(ISamplingSource::Start, 5);
  EXPECT_SLOT(ISamplingSource::ContinueStart, 6);
  EXPECT_SLOT(ISamplingSource::Stop, 7);
  // AddDataSink and RemoveDataSink are called with the same arguments, a number and a sink, so the
  // compiler would accept them in either order. Only their slots tell a caller's add from its
  // remove.
  EXPECT_SLOT(ISamplingSource::AddDataSink, 8);
  EXPECT_SLOT(ISamplingSource::RemoveDataSink, 9);
  // ISamplingSource::IsSampling is at 3 too but is called with a number before the answer, while
  // this one takes the answer alone. Equal name and equal slot still do not make the two calls
  // interchangeable.
  EXPECT_SLOT(IHostRecordingSetup::IsSampling, 3);
  EXPECT_SLOT(IHostRecordingSetup::GetDeviceCount, 4);
  EXPECT_SLOT(IHostRecordingSetup::GetSamplingSource, 5);
  EXPECT_SLOT(IHostRecordingSetup::Prepare, 6);
  EXPECT_SLOT(ITraceDataSink::SamplingStarted, 3);
  EXPECT_SLOT(ITraceDataSink::DataArrived, 4);
  EXPECT_SLOT(ITraceDataSink::SamplingStopped, 5);
  EXPECT_SLOT(ITraceChannelSettings::GetScaling, 3);
  EXPECT_SLOT(ITraceDisplaySettings::GetBackgroundColour, 3);
  EXPECT_SLOT(ITraceStyleSettings::GetStyle, 3);
  EXPECT_SLOT(ITraceStyleSettings::GetTraceColour, 4);
  EXPECT_SLOT(ITraceStyleSettings::GetLineWidth, 5);
  EXPECT_SLOT(ITraceGridSettings::GetGrid, 3);
  EXPECT_SLOT(ITraceCommentSettings::GetDisplayOptions, 3);
}

TEST(SlotOrder, TableViewInterfaces) {
  EXPECT_SLOT(ITableViewManager::Create, 3);
  EXPECT_SLOT(ITableViewManager::Reserved, 14);
  // Single slots are skipped here as well: MoveColumn at 3 and SetColumnWidth at 5 leave one
  // between them, at 4, which must stay in the header even if nothing calls it.
  EXPECT_SLOT(ITableViewMgrInternal::MoveColumn, 3);
  EXPECT_SLOT(ITableViewMgrInternal::SetColumnWidth, 5);
  EXPECT_SLOT(ITableDataManager::GetCellText, 3);
  EXPECT_SLOT(ITableDataManager::GetTableTitle, 7);
  EXPECT_SLOT(ITableStoredRowInfo::GetRowCount, 3);
  EXPECT_SLOT(ITableUserActionHandler::SelectionChanged, 3);
  EXPECT_SLOT(ITableUserActionHandler::CellAction, 6);
  EXPECT_SLOT(ITableUserActionHandler::ShowLatestToggled, 7);
  EXPECT_SLOT(IColumnTitleInfo::GetColumnTitle, 13);
  EXPECT_SLOT(IColumnTitleInfo::GetColumnUnits, 14);
  EXPECT_SLOT(ITableRowMenuProvider::GetEntryCount, 3);
  EXPECT_SLOT(ITableRowMenuProvider::GetEntryText, 4);
}

TEST(SlotOrder, CalculationEngine) {
  EXPECT_SLOT(ICalcEnum::Setup, 8);
  // GetTimebase is checked on four enumerators, at 17, 11, 9 and 7. A call made through the wrong
  // enumerator type would land on some other operation, so each needs its own line.
  EXPECT_SLOT(ICalcEnum::GetTimebase, 17);
  EXPECT_SLOT(IEnumEventEx::GetTimebase, 11);
  EXPECT_SLOT(IEnumEventObjectEx::GetTimebase, 9);
  EXPECT_SLOT(IEnumFloatEx::GetTimebase, 7);
  EXPECT_SLOT(IEnumFloatEx::Clone, 9);
  EXPECT_SLOT(IMVNSetCalcVariables::SetVariables, 3);
  EXPECT_SLOT(ICalcEnumClass2::CreateAggregated, 12);
  EXPECT_SLOT(ICalcNumericParamsFuncClass::AcceptsSourceKind, 7);
  EXPECT_SLOT(IPersistClassObject::CreateFromStream, 8);
  EXPECT_SLOT(ICalculationClass::CreateCalculation, 11);
  EXPECT_SLOT(IHostCalculationClass::CreateCalculation, 11);
  EXPECT_SLOT(IChannelCalc::Slot10, 10);
  // The named operations are spread over the table: one slot lies between 3 and 5 and between 5
  // and 7, two between 7 and 10 and between 10 and 13. Typing one of these later must replace its
  // placeholder, not add a slot.
  EXPECT_SLOT(IChannelFeeder::SetSources, 3);
  EXPECT_SLOT(IChannelFeeder::SetFormula, 5);
  EXPECT_SLOT(IChannelFeeder::SetCalculation, 7);
  EXPECT_SLOT(IChannelFeeder::Compute, 10);
  EXPECT_SLOT(IChannelFeeder::Finish, 13);
  EXPECT_SLOT(IChannelCalcHost::CreateOutputDescription, 4);
  EXPECT_SLOT(IChannelCalcHost::Attach, 9);
  EXPECT_SLOT(IChannelCalcHost::GetContext, 12);
  EXPECT_SLOT(ICalculationContext::Prepare, 9);
  EXPECT_SLOT(ICalcSelection::GetRange, 8);
}

TEST(SlotOrder, HostDocumentAndData) {
  EXPECT_SLOT(IHostDocument::GetSubInterface, 5);
  EXPECT_SLOT(IHostDocument::GetParent, 6);
  EXPECT_SLOT(IHostDocument::GetHostObject, 7);
  EXPECT_SLOT(IHostDocument::GetHostView, 8);
  EXPECT_SLOT(IHostDocument::GetTimeFormat, 14);
  EXPECT_SLOT(IHostDocument::GetDataObject, 16);
  EXPECT_SLOT(IHostDocument::GetObjectById, 19);
  EXPECT_SLOT(IHostDocument::GetServices, 21);
  // Long gaps are easy to miscount: 28 slots (22 to 49) lie between GetServices and this one, and
  // 14 more (51 to 64) before GetObject65. A slot's byte offset is its number times the pointer
  // size, so slot 65 is at 260 with 4-byte pointers and at 520 with 8-byte ones.
  EXPECT_SLOT(IHostDocument::GetObject50, 50);
  EXPECT_SLOT(IHostDocument::GetObject65, 65);
  EXPECT_SLOT(IHostObjectSource::GetObjectById, 25);
  EXPECT_SLOT(IHostTraceView::ScrollTo, 4);
  EXPECT_SLOT(IHostSelection::GetSelection, 3);
  EXPECT_SLOT(IHostSelection::SetSelection, 4);
  EXPECT_SLOT(IHostSelection::GetCompression, 5);
  EXPECT_SLOT(IHostSelection::ClearSelection, 12);
  EXPECT_SLOT(IHostSelection::SelectChannel, 16);
  EXPECT_SLOT(IHostCalculationChannels::CreateCalculationChannel, 3);
  EXPECT_SLOT(IHostCalculationChannels::ReleaseCalculationChannel, 4);
  EXPECT_SLOT(IHostDataReader::Read, 8);
  EXPECT_SLOT(ICalcHostContext::GetDataObject, 3);
  EXPECT_SLOT(IHostDataObject::GetBlockStart, 3);
  EXPECT_SLOT(IHostDataObject::GetRecordStartTime, 5);
  EXPECT_SLOT(IHostDataObject::TimeToSample, 6);
  EXPECT_SLOT(IHostDataObject::GetCalculationContext, 16);
  EXPECT_SLOT(IHostDataObject::GetSampleInterval, 19);
  EXPECT_SLOT(IHostDataObject::GetUnitObject, 43);
  EXPECT_SLOT(IHostDataObject::GetSampleScaling, 44);
  EXPECT_SLOT(IHostDataObject::FormatTime, 47);
  EXPECT_SLOT(IHostDataObject::GetDataInterface, 54);
  EXPECT_SLOT(IHostDataObject::CreateReader, 62);
  EXPECT_SLOT(IHostDataObject::GetCalculationHost, 72);
  // This is the highest slot in these tests, so it moves with a slip anywhere earlier in
  // IHostDataObject. IHostChannelData has its GetRecordCount at 7, although GetSampleInterval is
  // at 19 in both.
  EXPECT_SLOT(IHostDataObject::GetRecordCount, 74);
  EXPECT_SLOT(IHostChannelData::GetRecordCount, 7);
  EXPECT_SLOT(IHostChannelData::GetChannelContainer, 11);
  EXPECT_SLOT(IHostChannelData::GetUnitText, 16);
  EXPECT_SLOT(IHostChannelData::GetSampleInterval, 19);
  EXPECT_SLOT(IHostChannelData::CreateSource, 32);
  EXPECT_SLOT(IHostChannelData::GetStartTime, 44);
  EXPECT_SLOT(IHostChannelContainer::GetChannelCount, 11);
  EXPECT_SLOT(IHostChannelInfo::GetChannelTitle, 3);
  EXPECT_SLOT(IHostDocumentName::GetTitle, 3);
  EXPECT_SLOT(ITabulonSheet::GetCellText, 15);
  EXPECT_SLOT(ITabulonSheet::SetCellText, 16);
  EXPECT_SLOT(IHostClipboardService::PrepareCopy, 8);
  EXPECT_SLOT(IChannelDependencies::GetDependents, 17);
  EXPECT_SLOT(IHostComments::RemoveTagged, 5);
  EXPECT_SLOT(IHostComments::RemoveGenerated, 6);
  EXPECT_SLOT(IHostComments::RemoveGeneratedInRecords, 7);
  EXPECT_SLOT(IHostComments::EnumerateTagged, 8);
  EXPECT_SLOT(IHostComments::AddComment, 11);
  EXPECT_SLOT(IProgressIndicator::SetText, 5);
  EXPECT_SLOT(IProgressService::CreateIndicator, 7);
  EXPECT_SLOT(IAnalysisManager::HandOver, 5);
  EXPECT_SLOT(IAnalysisManager::IsActive, 8);
  EXPECT_SLOT(IAnalysisManager::ReportRange, 9);
  // A class that implements the sink takes its slots from the interface, whatever order it
  // overrides the operations in. The order therefore matters in the interface's declaration and
  // not in the implementing classes.
  EXPECT_SLOT(IOnlineDataSink::BlockStarted, 5);
  EXPECT_SLOT(IOnlineDataSink::DataAppended, 6);
  EXPECT_SLOT(IOnlineDataSink::Slot14, 14);
  EXPECT_SLOT(IHostDisplayPreferences::GetInteger, 12);
  EXPECT_SLOT(IHostDisplayPreferences::GetSetting, 18);
  EXPECT_SLOT(IHostDisplayPreferences::GetValue, 20);
  EXPECT_SLOT(IHostColorMapping::MapColor, 6);
  EXPECT_SLOT(IHostChangeSink::Changed, 4);
  EXPECT_SLOT(IShowComment2Message::GetComment, 3);
  EXPECT_SLOT(IShowComment2Message::GetValue, 4);
  EXPECT_SLOT(IHostCalculationType::GetTypeId, 9);
  EXPECT_SLOT(IHostChannelCalculation::Recalculate, 4);
  EXPECT_SLOT(IHostFileRegistration::RegisterPersistence, 7);
  EXPECT_SLOT(IHostFileRegistration::UnregisterPersistence, 8);
  EXPECT_SLOT(IOnlineDataRegistration::Register, 3);
  EXPECT_SLOT(IOnlineDataRegistration::Unregister, 4);
  EXPECT_SLOT(IKymoDataChildData::ChannelRecordsChanged, 7);
  EXPECT_SLOT(IChildDataContainer::Find, 15);
  EXPECT_SLOT(IDynamicCommentGenerator::Notify, 5);
  // The using directive covers ZEF alone, so names from MVN have to be qualified.
  EXPECT_SLOT(MVN::IMVNString::GetText, 18);
  EXPECT_SLOT(MVN::IMVNBitset::Clone, 7);
}

TEST(SlotOrder, DragScaleControl) {
  EXPECT_SLOT(IDragScaleFactory::CreateScaleWindow, 7);
  EXPECT_SLOT(IDragScaleFactory::CreateScale, 8);
  EXPECT_SLOT(IDragScale::SetUnits, 3);
  EXPECT_SLOT(IDragScale::GetUnits, 4);
  EXPECT_SLOT(IDragScale::SetVisibleInterval, 5);
  EXPECT_SLOT(IDragScale::GetVisibleInterval, 6);
  EXPECT_SLOT(IDragScale::SetRect, 8);
  EXPECT_SLOT(IDragScale::GetTransform, 9);
  EXPECT_SLOT(IDragScale::Measure, 11);
  EXPECT_SLOT(IDragScale::GetGrid, 12);
  EXPECT_SLOT(IDragScale::SetTitle, 13);
  EXPECT_SLOT(IDragScale::SetOption, 14);
  EXPECT_SLOT(IDragScale::Draw, 19);
  EXPECT_SLOT(IDragScale::AddObserver, 25);
  EXPECT_SLOT(IDragScale::RemoveObserver, 26);
  // Three runs are checked here: 23, then 27 to 29, then 32 to 34. Three slots (24 to 26) and two
  // (30 and 31) separate them, and the later runs hold only if both gaps keep their length.
  EXPECT_SLOT(IDragScaleAxis::SetRange, 23);
  EXPECT_SLOT(IDragScaleAxis::SetLimits, 27);
  EXPECT_SLOT(IDragScaleAxis::SetMinSpan, 28);
  EXPECT_SLOT(IDragScaleAxis::SetLimitsWithFlag, 29);
  EXPECT_SLOT(IDragScaleAxis::GetStyle, 32);
  EXPECT_SLOT(IDragScaleAxis::SetStyle, 33);
  EXPECT_SLOT(IDragScaleAxis::GetDragSnapshot, 34);
  EXPECT_SLOT(IDragScaleDrawing::GetTickCount, 3);
  EXPECT_SLOT(IDragScaleDrawing::GetTicks, 4);
  EXPECT_SLOT(IDragScaleDrawing::GetRect, 5);
  EXPECT_SLOT(IDragScaleDrawing::GetLimits, 6);
  // Draw is at 19 here as in IDragScale, but in this interface twelve slots (7 to 18) lie between
  // GetLimits and it.
  EXPECT_SLOT(IDragScaleDrawing::Draw, 19);
  EXPECT_SLOT(IDragScaleWindow::SetVisibleIntervalChecked, 3);
  EXPECT_SLOT(IDragScaleWindow::Enable, 4);
  EXPECT_SLOT(IDragScaleWindow::ShowSecondButton, 5);
  EXPECT_SLOT(IDragScaleWindow::CompleteAutoScale, 6);
  EXPECT_SLOT(IDragScaleWindow::AutoScale, 7);
  EXPECT_SLOT(IDragScaleWindow::SetFullRange, 8);
  EXPECT_SLOT(IDragScaleObserver::BeginDrag, 3);
  EXPECT_SLOT(IDragScaleObserver::EndDrag, 4);
  EXPECT_SLOT(IDragScaleObserver::ScalingChanged, 5);
  // AutoScale is at 6 in the observer but at 7 in IDragScaleWindow. Both interfaces are checked
  // from 3 without a gap, so a new operation belongs behind the last one.
  EXPECT_SLOT(IDragScaleObserver::AutoScale, 6);
  EXPECT_SLOT(IDragScaleObserver::GetDataRange, 7);
}

}  // namespace
