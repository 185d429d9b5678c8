#include "support/ui/X11Desktop.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t FromAPager = 2;
constexpr uint32_t IconicState = 3;  // of WM_STATE and WM_CHANGE_STATE

xcb_connection_t* Connection() {
  const auto* X11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return X11 ? X11->connection() : nullptr;
}

xcb_window_t RootOf(xcb_connection_t* C) { return xcb_setup_roots_iterator(xcb_get_setup(C)).data->root; }

xcb_atom_t Atom(xcb_connection_t* C, const char* Name) {
  xcb_intern_atom_reply_t* Reply =
      xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, static_cast<uint16_t>(std::strlen(Name)), Name), nullptr);
  const xcb_atom_t A = Reply ? Reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(Reply);
  return A;
}

// A request about Window to the window manager, as a pager sends it, with its first two data.
void AskTheWindowManager(const QWidget& Window, const char* Request, uint32_t Datum0, uint32_t Datum1) {
  xcb_connection_t* C = Connection();
  if (!C) return;
  xcb_client_message_event_t E{};
  E.response_type = XCB_CLIENT_MESSAGE;
  E.format = 32;
  E.window = static_cast<xcb_window_t>(Window.winId());
  E.type = Atom(C, Request);
  E.data.data32[0] = Datum0;
  E.data.data32[1] = Datum1;
  xcb_send_event(C, 0, RootOf(C), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&E));
  xcb_flush(C);
}

// The 32-bit values of Window's property Name; empty when it has none.
std::vector<uint32_t> Property32(const QWidget& Window, const char* Name) {
  xcb_connection_t* C = Connection();
  if (!C) return {};
  const xcb_atom_t A = Atom(C, Name);
  xcb_get_property_reply_t* Reply = xcb_get_property_reply(
      C, xcb_get_property(C, 0, static_cast<xcb_window_t>(Window.winId()), A, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
      nullptr);
  std::vector<uint32_t> Values;
  if (Reply && Reply->format == 32) {
    const auto* V = static_cast<const uint32_t*>(xcb_get_property_value(Reply));
    Values.assign(V, V + xcb_get_property_value_length(Reply) / 4);
  }
  std::free(Reply);
  return Values;
}

}  // namespace

bool OnX11() { return Connection() != nullptr; }

std::vector<WId> X11StackingOrder() {
  xcb_connection_t* C = Connection();
  if (!C) return {};
  const xcb_atom_t Stacking = Atom(C, "_NET_CLIENT_LIST_STACKING");
  if (Stacking == XCB_ATOM_NONE) return {};
  xcb_get_property_reply_t* Reply =
      xcb_get_property_reply(C, xcb_get_property(C, 0, RootOf(C), Stacking, XCB_ATOM_WINDOW, 0, 1 << 16), nullptr);
  std::vector<WId> Order;
  if (Reply && Reply->format == 32) {
    const auto* Ids = static_cast<const xcb_window_t*>(xcb_get_property_value(Reply));
    const int N = xcb_get_property_value_length(Reply) / 4;
    Order.assign(Ids, Ids + N);
  }
  std::free(Reply);
  return Order;
}

bool X11StacksAbove(const QWidget& Upper, const QWidget& Lower) {
  const std::vector<WId> Order = X11StackingOrder();
  const auto U = std::find(Order.begin(), Order.end(), Upper.winId());
  const auto L = std::find(Order.begin(), Order.end(), Lower.winId());
  return U != Order.end() && L != Order.end() && U > L;
}

void X11ActivateAsTaskBar(const QWidget& Window) {
  AskTheWindowManager(Window, "_NET_ACTIVE_WINDOW", FromAPager, XCB_CURRENT_TIME);
}

void X11CloseAsTitleBarButton(const QWidget& Window) {
  AskTheWindowManager(Window, "_NET_CLOSE_WINDOW", XCB_CURRENT_TIME, FromAPager);
}

void X11FocusInAsWindowManager(const QWidget& Window) {
  xcb_connection_t* C = Connection();
  if (!C) return;
  xcb_focus_in_event_t E{};
  E.response_type = XCB_FOCUS_IN;
  E.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
  E.event = static_cast<xcb_window_t>(Window.winId());
  E.mode = XCB_NOTIFY_MODE_NORMAL;
  xcb_send_event(C, 0, E.event, XCB_EVENT_MASK_FOCUS_CHANGE, reinterpret_cast<const char*>(&E));
  xcb_flush(C);
}

void X11MinimiseAsShowMinimized(const QWidget& Window) {
  AskTheWindowManager(Window, "WM_CHANGE_STATE", IconicState, 0);
}

WId X11TransientFor(const QWidget& Window) {
  const std::vector<uint32_t> For = Property32(Window, "WM_TRANSIENT_FOR");
  return For.empty() ? 0 : For[0];
}

bool X11Iconic(const QWidget& Window) {
  const std::vector<uint32_t> State = Property32(Window, "WM_STATE");
  return !State.empty() && State[0] == IconicState;
}

bool X11ShownNormally(const QWidget& Window) {
  xcb_connection_t* C = Connection();
  if (!C) return false;
  xcb_get_window_attributes_reply_t* Attributes = xcb_get_window_attributes_reply(
      C, xcb_get_window_attributes(C, static_cast<xcb_window_t>(Window.winId())), nullptr);
  const bool Viewable = Attributes && Attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(Attributes);
  if (!Viewable) return false;
  const xcb_atom_t Hidden = Atom(C, "_NET_WM_STATE_HIDDEN");
  const std::vector<uint32_t> States = Property32(Window, "_NET_WM_STATE");
  return std::find(States.begin(), States.end(), Hidden) == States.end();
}
