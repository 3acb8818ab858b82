#pragma once
// The axis windows of a graph window: child windows hosting the host's axis control, whose
// notifications come back as graph messages.
#include <string>

#include "graph/GraphMessages.h"
#include "graph/MessageSystem.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/owl/Window.h"
#include "platform/zef/include/ZefDragScale.h"

// The OWL window of a host axis control: creates the control through the factory's windowed
// operation and adopts the control's window as an alias.
class CDragScale : public OWL::TWindow {
 public:
  CDragScale(OWL::TWindow* parent, ULONG creationWord, ULONG childId, LONG a, LONG b);
  // Destroys the control's window when it still exists, then releases the control.
  ~CDragScale() override;

  // False, leaving no control, when the factory, the control or its window is missing.
  bool Create() override;
  virtual void SetUnitsText(const std::wstring& text);

 protected:
  MVN::COMPtr<ZEF::IDragScale> control_;
  ULONG creationWord_;
  LONG a_;
  LONG b_;
  ULONG childId_;
};

namespace MGraph1 {

// Turns an axis control's notifications into graph messages sent to its receivers. The
// notification operations have the observer interface's calling convention, so that one
// override in the axis window serves both.
class GraphDragScale : public MessSys::MessageSender {
 public:
  struct Scale {
    double min;
    double max;
  };

  virtual HRESULT STDMETHODCALLTYPE BeginDrag(ULONG id, ULONG value);
  virtual HRESULT STDMETHODCALLTYPE EndDrag(ULONG id, ULONG value);
  virtual HRESULT STDMETHODCALLTYPE ScalingChanged(ULONG id, ULONG value, const ZEF::DragScaleTransform* transform) = 0;
  virtual HRESULT STDMETHODCALLTYPE AutoScale(ULONG) { return S_OK; }
  virtual HRESULT STDMETHODCALLTYPE OnOtherNotification(ULONG, ULONG, ULONG) { return S_OK; }
  virtual Scale GetScale() { return {0.0, 1.0}; }
  virtual bool HasControl() { return false; }
  virtual ZEF::IDragScale* GetControl() { return nullptr; }
};

// An axis window registered as its control's observer (not counted: AddRef and Release answer
// 1 and never delete).
class GraphDragScaleWindow : public GraphDragScale, public CDragScale, public ZEF::IDragScaleObserver {
 public:
  GraphDragScaleWindow(OWL::TWindow* parent, ULONG creationWord, ULONG childId, LONG a, LONG b);
  ~GraphDragScaleWindow() override;

  bool Create() override;

  HRESULT STDMETHODCALLTYPE ScalingChanged(ULONG id, ULONG value, const ZEF::DragScaleTransform* transform) override;
  HRESULT STDMETHODCALLTYPE AutoScale(ULONG id) override;
  Scale GetScale() override;
  bool HasControl() override { return control_.get() != nullptr; }
  ZEF::IDragScale* GetControl() override { return control_.get(); }

  // IDragScaleObserver
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE BeginDrag(ULONG id, ULONG value) override { return GraphDragScale::BeginDrag(id, value); }
  HRESULT STDMETHODCALLTYPE EndDrag(ULONG id, ULONG value) override { return GraphDragScale::EndDrag(id, value); }
  HRESULT STDMETHODCALLTYPE GetDataRange(ULONG, ZEF::DragScaleInterval*, VARIANT_BOOL*) override { return S_OK; }

  bool ObserverRegistered() const { return observerRegistered_; }

 private:
  bool observerRegistered_ = false;
};

// Makes an axis window (null when it cannot be made).
void CreateGraphDragScaleWindow(GraphDragScaleWindow** out, OWL::TWindow* parent, ULONG creationWord,
                                ULONG childId, LONG a, LONG b);

}  // namespace MGraph1
