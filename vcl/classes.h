// SPDX-License-Identifier: GPL-3.0-or-later
// Basic types of the class library: the sender of events, the event signatures,
// and the errors it raises.
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

// Every control and form is a TObject; handlers receive one as their sender.
class TObject {
public:
    virtual ~TObject() = default;
};

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

struct TShiftState {
    bool Shift = false, Alt = false, Ctrl = false, Left = false, Right = false, Middle = false, Double = false;
};

// The scroll notification codes, numbered as the system numbers them.
enum TScrollCode : int {
    scLineUp = 0,
    scLineDown = 1,
    scPageUp = 2,
    scPageDown = 3,
    scPosition = 4,
    scTrack = 5,
    scTop = 6,
    scBottom = 7,
    scEndScroll = 8,
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

// A failure the class library reports; its message is what the user reads.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// A layout resource that cannot be read; the message names the resource, the line and the word.
class ELayoutError : public Exception {
public:
    using Exception::Exception;
};

// Unwinds from Halt: before the event loop runs, out of the main block to the program's end, which
// catches it; inside the loop only out of the handler, since the loop is ending already.
struct EHalt {
    int status;
};

// Reports a failure that escaped a handler through the application object; a Halt made before
// the event loop runs passes through.
void HandleHandlerException(std::exception_ptr failure);

// Runs an event handler. A failure that escapes it is reported by the application object,
// and the event loop goes on; a Halt ends the loop instead.
template <class F> void CallHandler(F&& body)
{
    try {
        body();
    } catch (...) {
        HandleHandlerException(std::current_exception());
    }
}
