#pragma once
// The OWL child window a 2-D graph lives in: it owns its drawer as a second base, paints it
// through an off-screen bitmap, forwards the mouse, tracks the mouse leaving, shows the
// context menu behind its flag, and between two axis windows turns their drag and scaling
// messages into the drawer's domain and range.
#include <memory>
#include <vector>

#include "graph/DragScaleWindows.h"
#include "graph/Graph2DDrawer.h"
#include "graph/GraphMenu.h"
#include "platform/owl/Dispatch.h"
#include "platform/owl/Window.h"

namespace MGraph1 {

class GraphWindowBase : public OWL::TWindow {
 public:
  static constexpr int kMargin = 5;  // pixels on every side of the drawer's bounds

  GraphWindowBase(OWL::TWindow* parent, const wchar_t* title, OWL::TModule* module);
  ~GraphWindowBase() override;

  // Lays the window's contents out in its client rectangle: invalidates the window when
  // asked to repaint, then lays the drawer out (LayoutDrawer).
  virtual void Layout(const OWL::TRect& client, bool repaint);
  virtual void PaintGraph(HDC dc, int flag, const OWL::TRect& client);
  virtual void OnMouseLeft() {}

  void EvRButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvPaint();
  void EvMouseMove(UINT modKeys, const OWL::TPoint& point);
  void EvSize(UINT sizeType, const OWL::TSize& size);
  bool EvEraseBkgnd(HDC dc);
  LRESULT EvMouseLeave(WPARAM, LPARAM);

  GraphMenu& Menu() { return menu_; }
  bool menuOn = false;
  int marginLeft = kMargin, marginTop = kMargin, marginRight = kMargin, marginBottom = kMargin;
  // How often the off-screen bitmap was made (it is remade only for a new size).
  int BitmapsMade() const { return bitmapsMade_; }
  bool TrackingLeave() const { return trackingLeave_; }

 protected:
  // The drawer's part of Layout. A graph window's drawer is a second base whose own Layout has
  // the same signature: an override of Layout there would override the drawer's too, so the
  // window's part goes by this name.
  virtual void LayoutDrawer(const OWL::TRect&) {}
  OWL::TRect Shrunk(const OWL::TRect& client) const {
    return OWL::TRect(client.left + marginLeft, client.top + marginTop, client.right - marginRight,
                      client.bottom - marginBottom);
  }

 private:
  bool trackingLeave_ = false;
  HBITMAP bitmap_ = nullptr;
  int bitmapWidth_ = -1;
  int bitmapHeight_ = -1;
  int bitmapsMade_ = 0;
  GraphMenu menu_;

  DECLARE_RESPONSE_TABLE(GraphWindowBase);
};

// A graph window whose drawer is its second base (bound to the window).
template <class Drawer>
class GraphWindow : public GraphWindowBase, public Drawer {
 public:
  GraphWindow(OWL::TWindow* parent, const wchar_t* title, OWL::TModule* module)
      : GraphWindowBase(parent, title, module), Drawer(Graph2DDrawer::kWindowBoundControls) {
    Drawer::owningWindow = this;
  }
  ~GraphWindow() override { Drawer::owningWindow = nullptr; }

  void LayoutDrawer(const OWL::TRect& client) override {
    const OWL::TRect inner = Shrunk(client);
    if (inner.Width() < 0 || inner.Height() < 0) return;
    Drawer::bounds = inner;
    Drawer::Layout(inner, true);
  }
  void PaintGraph(HDC dc, int flag, const OWL::TRect& client) override { Drawer::Paint(dc, flag != 0, Shrunk(client)); }
  void OnMouseLeft() override { Drawer::OnMouseLeave(); }
  void SetupWindow() override {
    OWL::TWindow::SetupWindow();
    GraphWindowBase::Layout(GetClientRect(), false);
  }
};

// A 2-D graph window with its two axis windows (x: 100, y: 101).
class Graph2DWindowBase : public GraphWindow<Graph2DDrawer> {
 public:
  static constexpr ULONG kXAxisId = 100;
  static constexpr ULONG kYAxisId = 101;
  static constexpr ULONG kXCreationWord = 0x1ADD3;
  static constexpr ULONG kYCreationWord = 0x1ADD0;

  Graph2DWindowBase(OWL::TWindow* parent, const wchar_t* title, OWL::TModule* module);
  ~Graph2DWindowBase() override;

  void SetupWindow() override;
  // The axis windows' messages: drag holds, snapshots, transforms, commits, auto-scale.
  bool Receive(MessSys::Message* message) override;

  GraphDragScaleWindow* XAxisWindow() const { return xAxis_; }
  GraphDragScaleWindow* YAxisWindow() const { return yAxis_; }

 private:
  void CreateAxes();

  GraphDragScaleWindow* xAxis_ = nullptr;
  GraphDragScaleWindow* yAxis_ = nullptr;
  std::vector<DragLock> yHolds_;
  std::vector<DragLock> xHolds_;
};

class Graph2DWindow : public Graph2DWindowBase {
 public:
  Graph2DWindow(OWL::TWindow* parent, const wchar_t* title = nullptr, OWL::TModule* module = nullptr);

  void EvLButtonUp(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvMouseMove(UINT modKeys, const OWL::TPoint& point);
  // The capture went elsewhere during a marker drag: the drag ends where it was.
  LRESULT EvCaptureChanged(WPARAM, LPARAM newCapture);

  DECLARE_RESPONSE_TABLE(Graph2DWindow);
};

}  // namespace MGraph1
