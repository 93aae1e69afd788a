// SPDX-License-Identifier: GPL-3.0-or-later
// The X11 side of the clipboard: reading its text without waiting for the program that holds it, on a
// connection of its own; the hand-over as a program ends, over Qt's own connection to the display.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class QClipboard;

// The name of the display Qt is connected to, as another client gives it to connect to the same one;
// empty when Qt is not on X11.
QByteArray X11DisplayName();

// Whether a clipboard manager runs on Qt's display.
bool X11ClipboardManagerRuns();

enum class TManagerAnswer { Saved, Refused, NoAnswer };

// Asks the clipboard manager to save what Qt holds on the clipboard (SAVE_TARGETS) and waits at most
// `wait` for its answer, serving Qt's events meanwhile: the manager fetches the text from Qt then.
// Once it has saved it, Qt lets go of the clipboard, for the manager to serve it from then on.
TManagerAnswer HandClipboardToManager(QClipboard* clipboard, std::chrono::milliseconds wait);

// Serves Qt's events until Qt knows that another program owns the clipboard, at most `wait`; whether
// it knows. Once it does, Qt has nothing to hand a clipboard manager as it shuts down.
bool WaitForQtToLetGoOfClipboard(QClipboard* clipboard, std::chrono::milliseconds wait);

// How a read of the clipboard's text ends.
enum class TClipboardTextEnd {
    Text,     // the text came
    NoText,   // the clipboard holds none: nothing owns it, its text is empty, or it offers other formats only
    NoAnswer, // the program that holds it did not answer in time
    TooLarge, // the text is longer than the read's limit
};

// Reads the text of the X11 clipboard without ever waiting for the program that holds it. A read asks that
// program and returns at once; its answers come as events of the reader's own connection to the display,
// and each is handled from the event loop as it comes. The read ends, from one of those events or when its
// time is up, by calling its done from an event of its own. The reader connects at its first use.
class TX11ClipboardText : public QObject {
public:
    using TDone = std::function<void(TClipboardTextEnd end, const QByteArray& utf8)>;

    TX11ClipboardText();
    ~TX11ClipboardText() override;

    // Starts a read of at most limit bytes, which gets wait in all. A read under way is given up, and its
    // done never runs. A text refused as too long, or given up, is still taken from its owner piece by piece and
    // dropped, until the read's time is up: the owner waits for that, and serves no other program meanwhile.
    void Read(qsizetype limit, std::chrono::milliseconds wait, TDone done);
    void Cancel();
    bool Reading() const;
    // Whether the clipboard may hold text, as far as is known without asking the program that holds it: not
    // when nothing holds it or the formats it last listed to a read have no text; otherwise it may.
    bool MayHoldText();

private:
    class Connection;
    bool connect();
    void drain();
    void endRead();
    void watchDrains();
    void finish(TClipboardTextEnd end, const QByteArray& utf8 = {});

    std::unique_ptr<Connection> x_;
    bool triedConnecting_ = false;
    QTimer deadline_;
    QDeadlineTimer readDeadline_;
    QTimer drainsDue_;
    TDone done_;
    // Tells a read's end from that of a read begun after it.
    unsigned generation_ = 0;
};
