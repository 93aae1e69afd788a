// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard object: one for the run, opened around a change so that other programs
// see the emptying and the new contents as one change.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMimeData;
class TX11ClipboardText;

// What asking for the clipboard's text brought.
enum class TClipboardAnswer {
    Text,     // the text
    NoText,   // the clipboard holds no text: nothing, an empty text, or other formats only (a picture)
    NoAnswer, // the program that holds it did not answer within a second
    TooLarge, // the text is longer than was asked for
};
using TClipboardTextEvent = std::function<void(TClipboardAnswer answer, const QByteArray& utf8)>;

class TClipboard {
public:
    TClipboard();
    ~TClipboard();
    TClipboard(const TClipboard&) = delete;
    TClipboard& operator=(const TClipboard&) = delete;

    // Returns false, and changes nothing, when there is no clipboard to open.
    bool Open();
    // The last Close places what was set while open.
    void Close();
    void Clear();
    // Places the text as the one plain-text format.
    void SetTextBuf(const QString& text);

    // Asks for the clipboard's text, at most limit bytes of UTF-8, and returns. answered runs once, while
    // receiver lives; a request still under way is replaced, and its answered never runs. On X11 nothing
    // waits for the program that holds the clipboard: answered runs later, from an event of its own, and
    // at most a second after the request. Elsewhere Qt reads the text while waiting (on Wayland up to a
    // second for each chunk), and answered runs before RequestText returns.
    void RequestText(QObject* receiver, qsizetype limit, TClipboardTextEvent answered);
    // Whether the clipboard may hold text, known without asking the program that holds it: on X11 it does
    // not when nothing holds it or the formats it last listed have no text, and it may otherwise.
    bool MayHoldText();

    // On X11 the text lives in the program that set it. Called as the program ends, while it still
    // owns the clipboard: a clipboard manager is asked to save the text, and where none saves it in
    // time, the clipboard keeper takes it over and serves it until another program takes the
    // clipboard. Returns whether the text outlives the program.
    static bool KeepAfterExit();

    // Where the clipboard keeper is, in the order tried; a relative path is taken from the program's
    // own folder, and none is looked up on PATH. Without one, no keeper is started.
    static void SetKeeperPaths(const QStringList& paths);

private:
    bool onX11() const;
    QByteArray plainText() const;

    int openCount_ = 0;
    std::unique_ptr<QMimeData> pending_;
    std::unique_ptr<TX11ClipboardText> x11Text_;
};

// The application's clipboard object.
TClipboard* Clipboard();
