#pragma once
// Response-table entries for the common messages, commands and notifications. Each EV_
// macro names the handler the way the message is unpacked; the plain EV_WM_ forms bind the
// conventional Ev handler of the class (TWindow declares a default for each, which passes
// the message to the window's default processing). EV_MESSAGE binds any message raw.
//
// Handler signatures (T the class of the table):
//   EV_WM_SIZE             void EvSize(UINT sizeType, const TSize& size)
//   EV_WM_MOVE             void EvMove(const TPoint& clientOrigin)
//   EV_WM_PAINT            void EvPaint()
//   EV_WM_ERASEBKGND       bool EvEraseBkgnd(HDC dc)                    true: erased
//   EV_WM_TIMER            void EvTimer(UINT timerId)
//   EV_WM_HSCROLL          void EvHScroll(UINT scrollCode, UINT thumbPos, HWND scrollBar)
//   EV_WM_VSCROLL          void EvVScroll(UINT scrollCode, UINT thumbPos, HWND scrollBar)
//   EV_WM_MOUSEMOVE        void EvMouseMove(UINT modKeys, const TPoint& point)
//   EV_WM_LBUTTONDOWN/UP/DBLCLK, EV_WM_RBUTTONDOWN/UP, EV_WM_MBUTTONDOWN: as EvMouseMove
//   EV_WM_CANCELMODE, EV_WM_THEMECHANGED  void EvCancelMode(), void EvThemeChanged()
//   EV_WM_ENABLE           void EvEnable(bool enabled)
//   EV_WM_SYSCOLORCHANGE   void EvSysColorChange()
//   EV_WM_INITMENUPOPUP    void EvInitMenuPopup(HMENU popup, UINT index, bool systemMenu)
//   EV_WM_MOUSEWHEEL       bool EvMouseWheel(UINT modKeys, int zDelta, const TPoint& screenPoint)
//   EV_WM_MOUSELEAVE       void EvMouseLeave()
//   EV_WM_NCHITTEST        UINT EvNCHitTest(const TPoint& screenPoint)
//   EV_WM_SETCURSOR        bool EvSetCursor(HWND window, UINT hitTest, UINT mouseMsg)
//   EV_WM_CONTEXTMENU      void EvContextMenu(HWND window, int x, int y)  (screen; -1, -1 from keys)
//   EV_WM_KEYDOWN/KEYUP/CHAR  void EvKeyDown(UINT key, UINT repeatCount, UINT flags)
//   EV_WM_SETFOCUS         void EvSetFocus(HWND lostFocus)
//   EV_WM_KILLFOCUS        void EvKillFocus(HWND getsFocus)
//   EV_WM_GETDLGCODE       UINT EvGetDlgCode(const MSG* msg)
//   EV_WM_WINDOWPOSCHANGED void EvWindowPosChanged(const WINDOWPOS& windowPos)
//   EV_WM_CLOSE, EV_WM_DESTROY  void EvClose(), void EvDestroy()
//   EV_WM_GETTEXT          LRESULT EvGetText(size_t bufferSize, wchar_t* buffer)  characters copied
//   EV_WM_GETTEXTLENGTH    LRESULT EvGetTextLength()
//   EV_WM_DRAWITEM         void EvDrawItem(UINT ctrlId, const DRAWITEMSTRUCT& drawInfo)
//   EV_WM_MEASUREITEM      void EvMeasureItem(UINT ctrlId, MEASUREITEMSTRUCT& measureInfo)
//   EV_WM_COMPAREITEM      int EvCompareItem(UINT ctrlId, const COMPAREITEMSTRUCT& compareInfo)
//   EV_WM_DELETEITEM       void EvDeleteItem(UINT ctrlId, const DELETEITEMSTRUCT& deleteInfo)
//   EV_MESSAGE(msg, m)     LRESULT m(WPARAM, LPARAM)
//   EV_COMMAND(id, m)      void m()        a menu or accelerator command, or a button click
//   EV_COMMAND_ENABLE(id, m)  void m(TCommandEnabler&)
//   EV_CHILD_NOTIFY(id, code, m)  void m()  WM_COMMAND notification of a control, at its parent;
//     EV_BN_CLICKED, EV_EN_CHANGE, EV_EN_KILLFOCUS, EV_CBN_SELCHANGE (id, m) name the usual codes
//   EV_NOTIFY_AT_CHILD(code, m)   void m()  the same notification, at the control's own object
//     (a combo box's CBN_EDITCHANGE, CBN_DROPDOWN or CBN_KILLFOCUS at the combo box, say)
//   EV_NOTIFY(id, code, m)        LRESULT m(NMHDR&)  WM_NOTIFY of a control, at its parent
//   EV_UDN_DELTAPOS(id, m)        bool m(NMUPDOWN&)  true keeps the up-down from moving
#include <windows.h>
#include <commctrl.h>

#include <cstddef>

#include "platform/owl/EventHandler.h"
#include "platform/owl/Geometry.h"

namespace OWL {

class TCommandEnabler;

namespace Crack {

// Mouse coordinates are signed 16-bit values (negative left of or above the origin).
inline int XOf(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
inline int YOf(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }
inline TPoint PointOf(LPARAM lParam) { return TPoint(XOf(lParam), YOf(lParam)); }

template <class T, auto M>
LRESULT NoArgs(T& object, WPARAM, LPARAM) {
  (object.*M)();
  return 0;
}

template <class T, auto M>
LRESULT Raw(T& object, WPARAM wParam, LPARAM lParam) {
  return (object.*M)(wParam, lParam);
}

template <class T, auto M>
LRESULT Size(T& object, WPARAM wParam, LPARAM lParam) {
  (object.*M)(static_cast<UINT>(wParam), TSize(LOWORD(lParam), HIWORD(lParam)));
  return 0;
}

template <class T, auto M>
LRESULT Move(T& object, WPARAM, LPARAM lParam) {
  (object.*M)(PointOf(lParam));
  return 0;
}

template <class T, auto M>
LRESULT EraseBkgnd(T& object, WPARAM wParam, LPARAM) {
  return (object.*M)(reinterpret_cast<HDC>(wParam)) ? TRUE : FALSE;
}

template <class T, auto M>
LRESULT UIntArg(T& object, WPARAM wParam, LPARAM) {
  (object.*M)(static_cast<UINT>(wParam));
  return 0;
}

template <class T, auto M>
LRESULT Scroll(T& object, WPARAM wParam, LPARAM lParam) {
  (object.*M)(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
  return 0;
}

template <class T, auto M>
LRESULT Mouse(T& object, WPARAM wParam, LPARAM lParam) {
  (object.*M)(static_cast<UINT>(wParam), PointOf(lParam));
  return 0;
}

template <class T, auto M>
LRESULT InitMenuPopup(T& object, WPARAM wParam, LPARAM lParam) {
  (object.*M)(reinterpret_cast<HMENU>(wParam), LOWORD(lParam), HIWORD(lParam) != 0);
  return 0;
}

template <class T, auto M>
LRESULT Enable(T& object, WPARAM wParam, LPARAM) {
  (object.*M)(wParam != 0);
  return 0;
}

template <class T, auto M>
LRESULT MouseWheel(T& object, WPARAM wParam, LPARAM lParam) {
  (object.*M)(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), PointOf(lParam));
  return 0;
}

template <class T, auto M>
LRESULT NCHitTest(T& object, WPARAM, LPARAM lParam) {
  return static_cast<LRESULT>((object.*M)(PointOf(lParam)));
}

template <class T, auto M>
LRESULT SetCursor(T& object, WPARAM wParam, LPARAM lParam) {
  return (object.*M)(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam)) ? TRUE : FALSE;
}

template <class T, auto M>
LRESULT ContextMenu(T& object, WPARAM wParam, LPARAM lParam) {
  (object.*M)(reinterpret_cast<HWND>(wParam), XOf(lParam), YOf(lParam));
  return 0;
}

template <class T, auto M>
LRESULT Key(T& object, WPARAM wParam, LPARAM lParam) {
  (object.*M)(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
  return 0;
}

template <class T, auto M>
LRESULT Focus(T& object, WPARAM wParam, LPARAM) {
  (object.*M)(reinterpret_cast<HWND>(wParam));
  return 0;
}

template <class T, auto M>
LRESULT GetDlgCode(T& object, WPARAM, LPARAM lParam) {
  return static_cast<LRESULT>((object.*M)(reinterpret_cast<const MSG*>(lParam)));
}

template <class T, auto M>
LRESULT WindowPos(T& object, WPARAM, LPARAM lParam) {
  (object.*M)(*reinterpret_cast<const WINDOWPOS*>(lParam));
  return 0;
}

template <class T, auto M>
LRESULT GetText(T& object, WPARAM wParam, LPARAM lParam) {
  return (object.*M)(static_cast<size_t>(wParam), reinterpret_cast<wchar_t*>(lParam));
}

template <class T, auto M>
LRESULT GetTextLength(T& object, WPARAM, LPARAM) {
  return (object.*M)();
}

template <class T, auto M>
LRESULT DrawItem(T& object, WPARAM wParam, LPARAM lParam) {
  (object.*M)(static_cast<UINT>(wParam), *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
  return TRUE;
}

template <class T, auto M>
LRESULT MeasureItem(T& object, WPARAM wParam, LPARAM lParam) {
  (object.*M)(static_cast<UINT>(wParam), *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
  return TRUE;
}

template <class T, auto M>
LRESULT CompareItem(T& object, WPARAM wParam, LPARAM lParam) {
  return (object.*M)(static_cast<UINT>(wParam), *reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam));
}

template <class T, auto M>
LRESULT DeleteItem(T& object, WPARAM wParam, LPARAM lParam) {
  (object.*M)(static_cast<UINT>(wParam), *reinterpret_cast<const DELETEITEMSTRUCT*>(lParam));
  return TRUE;
}

template <class T, auto M>
LRESULT CommandEnable(T& object, WPARAM, LPARAM lParam) {
  (object.*M)(*reinterpret_cast<TCommandEnabler*>(lParam));
  return 0;
}

template <class T, auto M>
LRESULT Notify(T& object, WPARAM, LPARAM lParam) {
  return (object.*M)(*reinterpret_cast<NMHDR*>(lParam));
}

template <class T, auto M>
LRESULT UpDownDelta(T& object, WPARAM, LPARAM lParam) {
  return (object.*M)(*reinterpret_cast<NMUPDOWN*>(lParam)) ? TRUE : FALSE;
}

}  // namespace Crack
}  // namespace OWL

#define OWL_ENTRY(kind, msg, id, cracker, method)                            \
  {                                                                          \
    ::OWL::TEventKind::kind, static_cast<UINT>(msg), static_cast<UINT>(id), \
        &::OWL::Crack::cracker<TMyClass, &TMyClass::method>                  \
  }
#define OWL_MESSAGE_ENTRY(msg, cracker, method) OWL_ENTRY(Message, msg, 0, cracker, method)

#define EV_MESSAGE(msg, method) OWL_MESSAGE_ENTRY(msg, Raw, method)
#define EV_WM_SIZE OWL_MESSAGE_ENTRY(WM_SIZE, Size, EvSize)
#define EV_WM_MOVE OWL_MESSAGE_ENTRY(WM_MOVE, Move, EvMove)
#define EV_WM_PAINT OWL_MESSAGE_ENTRY(WM_PAINT, NoArgs, EvPaint)
#define EV_WM_ERASEBKGND OWL_MESSAGE_ENTRY(WM_ERASEBKGND, EraseBkgnd, EvEraseBkgnd)
#define EV_WM_TIMER OWL_MESSAGE_ENTRY(WM_TIMER, UIntArg, EvTimer)
#define EV_WM_HSCROLL OWL_MESSAGE_ENTRY(WM_HSCROLL, Scroll, EvHScroll)
#define EV_WM_VSCROLL OWL_MESSAGE_ENTRY(WM_VSCROLL, Scroll, EvVScroll)
#define EV_WM_MOUSEMOVE OWL_MESSAGE_ENTRY(WM_MOUSEMOVE, Mouse, EvMouseMove)
#define EV_WM_LBUTTONDOWN OWL_MESSAGE_ENTRY(WM_LBUTTONDOWN, Mouse, EvLButtonDown)
#define EV_WM_LBUTTONUP OWL_MESSAGE_ENTRY(WM_LBUTTONUP, Mouse, EvLButtonUp)
#define EV_WM_LBUTTONDBLCLK OWL_MESSAGE_ENTRY(WM_LBUTTONDBLCLK, Mouse, EvLButtonDblClk)
#define EV_WM_RBUTTONDOWN OWL_MESSAGE_ENTRY(WM_RBUTTONDOWN, Mouse, EvRButtonDown)
#define EV_WM_RBUTTONUP OWL_MESSAGE_ENTRY(WM_RBUTTONUP, Mouse, EvRButtonUp)
#define EV_WM_MBUTTONDOWN OWL_MESSAGE_ENTRY(WM_MBUTTONDOWN, Mouse, EvMButtonDown)
#define EV_WM_CANCELMODE OWL_MESSAGE_ENTRY(WM_CANCELMODE, NoArgs, EvCancelMode)
#define EV_WM_ENABLE OWL_MESSAGE_ENTRY(WM_ENABLE, Enable, EvEnable)
#define EV_WM_THEMECHANGED OWL_MESSAGE_ENTRY(WM_THEMECHANGED, NoArgs, EvThemeChanged)
#define EV_WM_SYSCOLORCHANGE OWL_MESSAGE_ENTRY(WM_SYSCOLORCHANGE, NoArgs, EvSysColorChange)
#define EV_WM_INITMENUPOPUP OWL_MESSAGE_ENTRY(WM_INITMENUPOPUP, InitMenuPopup, EvInitMenuPopup)
#define EV_WM_MOUSEWHEEL OWL_MESSAGE_ENTRY(WM_MOUSEWHEEL, MouseWheel, EvMouseWheel)
#define EV_WM_MOUSELEAVE OWL_MESSAGE_ENTRY(WM_MOUSELEAVE, NoArgs, EvMouseLeave)
#define EV_WM_NCHITTEST OWL_MESSAGE_ENTRY(WM_NCHITTEST, NCHitTest, EvNCHitTest)
#define EV_WM_SETCURSOR OWL_MESSAGE_ENTRY(WM_SETCURSOR, SetCursor, EvSetCursor)
#define EV_WM_CONTEXTMENU OWL_MESSAGE_ENTRY(WM_CONTEXTMENU, ContextMenu, EvContextMenu)
#define EV_WM_KEYDOWN OWL_MESSAGE_ENTRY(WM_KEYDOWN, Key, EvKeyDown)
#define EV_WM_KEYUP OWL_MESSAGE_ENTRY(WM_KEYUP, Key, EvKeyUp)
#define EV_WM_CHAR OWL_MESSAGE_ENTRY(WM_CHAR, Key, EvChar)
#define EV_WM_SETFOCUS OWL_MESSAGE_ENTRY(WM_SETFOCUS, Focus, EvSetFocus)
#define EV_WM_KILLFOCUS OWL_MESSAGE_ENTRY(WM_KILLFOCUS, Focus, EvKillFocus)
#define EV_WM_GETDLGCODE OWL_MESSAGE_ENTRY(WM_GETDLGCODE, GetDlgCode, EvGetDlgCode)
#define EV_WM_WINDOWPOSCHANGED OWL_MESSAGE_ENTRY(WM_WINDOWPOSCHANGED, WindowPos, EvWindowPosChanged)
#define EV_WM_CLOSE OWL_MESSAGE_ENTRY(WM_CLOSE, NoArgs, EvClose)
#define EV_WM_DESTROY OWL_MESSAGE_ENTRY(WM_DESTROY, NoArgs, EvDestroy)
#define EV_WM_GETTEXT OWL_MESSAGE_ENTRY(WM_GETTEXT, GetText, EvGetText)
#define EV_WM_GETTEXTLENGTH OWL_MESSAGE_ENTRY(WM_GETTEXTLENGTH, GetTextLength, EvGetTextLength)
#define EV_WM_DRAWITEM OWL_MESSAGE_ENTRY(WM_DRAWITEM, DrawItem, EvDrawItem)
#define EV_WM_MEASUREITEM OWL_MESSAGE_ENTRY(WM_MEASUREITEM, MeasureItem, EvMeasureItem)
#define EV_WM_COMPAREITEM OWL_MESSAGE_ENTRY(WM_COMPAREITEM, CompareItem, EvCompareItem)
#define EV_WM_DELETEITEM OWL_MESSAGE_ENTRY(WM_DELETEITEM, DeleteItem, EvDeleteItem)

#define EV_COMMAND(id, method) OWL_ENTRY(Command, 0, id, NoArgs, method)
#define EV_COMMAND_ENABLE(id, method) OWL_ENTRY(CommandEnable, 0, id, CommandEnable, method)
#define EV_CHILD_NOTIFY(id, code, method) OWL_ENTRY(Notify, code, id, NoArgs, method)
#define EV_BN_CLICKED(id, method) EV_CHILD_NOTIFY(id, BN_CLICKED, method)
#define EV_EN_CHANGE(id, method) EV_CHILD_NOTIFY(id, EN_CHANGE, method)
#define EV_EN_KILLFOCUS(id, method) EV_CHILD_NOTIFY(id, EN_KILLFOCUS, method)
#define EV_CBN_SELCHANGE(id, method) EV_CHILD_NOTIFY(id, CBN_SELCHANGE, method)
#define EV_NOTIFY_AT_CHILD(code, method) OWL_ENTRY(ChildNotify, code, 0, NoArgs, method)
#define EV_NOTIFY(id, code, method) OWL_ENTRY(NmNotify, code, id, Notify, method)
#define EV_UDN_DELTAPOS(id, method) OWL_ENTRY(NmNotify, UDN_DELTAPOS, id, UpDownDelta, method)
