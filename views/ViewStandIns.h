#pragma once
// The view whose content is still to come: the Table View. It is a VSViewBase that registers
// with its document in its slot, has its name and title, and redraws an empty client area on
// Refresh.
#include "views/VSViewBase.h"

namespace Vasora {

class StandInView : public VSViewBase {
 public:
  using VSViewBase::VSViewBase;

  void Refresh() override;
  void DrawTo(OWL::TDC&, OWL::TDC*, const OWL::TRect&) override {}
  void GetCopyLabel(MVN::String& label) override { label = MVN::String(L"&Copy ").Append(Name()); }
  void GetPrintLabel(MVN::String& label) override { label = MVN::String(L"&Print ").Append(Name()); }
  // How often Refresh ran.
  int RefreshCount() const { return refreshes_; }

 private:
  int refreshes_ = 0;
};

class VSTableViewEx : public StandInView {
 public:
  VSTableViewEx(OWL::TWindow* parent, ZEF::IDocViewClass* viewClass, ZEF::IDocView2* wrapper, IUnknown* frame,
                OWL::TModule* module)
      : StandInView(parent, viewClass, wrapper, frame, module, GetViewName(), Doc::kTableSlot) {}
  static const MVN::String& GetViewName();
  void SelectCycleInTable(std::uint32_t group) override { selectedGroup_ = static_cast<std::int32_t>(group); }
  // The group whose row is selected (-1: none).
  std::int32_t SelectedGroup() const { return selectedGroup_; }

 private:
  std::int32_t selectedGroup_ = -1;
};

}  // namespace Vasora
