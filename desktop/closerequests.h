// SPDX-License-Identifier: GPL-3.0-or-later
// Close requests Qt would drop: while a modal window is up, Qt gives the windows it blocks no close event,
// and a window manager's, or a task bar's, request to close one of them is lost for good.
#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>

class QWindow;

// Sees, on X11, each window manager's close request (WM_DELETE_WINDOW) to a window that a modal window
// blocks, before Qt drops it, and tells closeRequested, which says whether it took the request. Elsewhere
// it sees nothing.
class TBlockedCloseRequests : public QAbstractNativeEventFilter {
public:
    using TCloseRequested = std::function<bool(QWindow* window)>;
    explicit TBlockedCloseRequests(TCloseRequested closeRequested);
    ~TBlockedCloseRequests() override;
    TBlockedCloseRequests(const TBlockedCloseRequests&) = delete;
    TBlockedCloseRequests& operator=(const TBlockedCloseRequests&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    TCloseRequested closeRequested_;
    std::uint32_t protocols_ = 0;
    std::uint32_t deleteWindow_ = 0;
};
