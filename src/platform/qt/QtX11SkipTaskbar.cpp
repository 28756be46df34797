#include "platform/qt/QtX11SkipTaskbar.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace quorvik::qt {

namespace {

constexpr std::uint32_t kNetWmStateAdd = 1;
constexpr std::uint32_t kSourceApplication = 1;

xcb_atom_t Intern(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

} // namespace

std::unique_ptr<QtX11SkipTaskbar> QtX11SkipTaskbar::Create(QWidget& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        return nullptr;
    }
    return std::unique_ptr<QtX11SkipTaskbar>(new QtX11SkipTaskbar(window, x11->connection()));
}

bool QtX11SkipTaskbar::InternAtoms() {
    if (netWmState_ == XCB_ATOM_NONE) {
        netWmState_ = Intern(connection_, "_NET_WM_STATE");
        skipTaskbar_ = Intern(connection_, "_NET_WM_STATE_SKIP_TASKBAR");
    }
    return netWmState_ != XCB_ATOM_NONE && skipTaskbar_ != XCB_ATOM_NONE;
}

void QtX11SkipTaskbar::AddBeforeMap() {
    if (!InternAtoms()) {
        return;
    }
    xcb_connection_t* xcb = connection_;
    const auto window = static_cast<xcb_window_t>(window_.winId());
    const xcb_get_property_cookie_t cookie = xcb_get_property(xcb, 0, window, netWmState_, XCB_ATOM_ATOM, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(xcb, cookie, nullptr),
                                                                          &std::free);
    std::vector<xcb_atom_t> states;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        states.assign(values, values + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t));
    }
    for (xcb_atom_t state : states) {
        if (state == skipTaskbar_) {
            return;
        }
    }
    states.push_back(skipTaskbar_);
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, window, netWmState_, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_flush(xcb);
}

void QtX11SkipTaskbar::AskWindowManager() {
    if (!InternAtoms()) {
        return;
    }
    xcb_connection_t* xcb = connection_;
    const auto window = static_cast<xcb_window_t>(window_.winId());
    const xcb_query_tree_cookie_t cookie = xcb_query_tree(xcb, window);
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(xcb_query_tree_reply(xcb, cookie, nullptr),
                                                                       &std::free);
    if (!tree) {
        return;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = netWmState_;
    message.data.data32[0] = kNetWmStateAdd;
    message.data.data32[1] = skipTaskbar_;
    message.data.data32[2] = 0;
    message.data.data32[3] = kSourceApplication;
    xcb_send_event(xcb, 0, tree->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(xcb);
}

} // namespace quorvik::qt
