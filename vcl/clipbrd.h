// The clipboard object: one for the run, opened around a change so that other programs
// see the emptying and the new contents as one change.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QMimeData;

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
    QString AsText() const;

    // On X11 the text lives in the program that set it. Called as the program ends, while it still
    // owns the clipboard: a clipboard manager is asked to save the text, and where none saves it in
    // time, the clipboard keeper takes it over and serves it until another program takes the
    // clipboard. Returns whether the text outlives the program.
    static bool KeepAfterExit();

    // Where the clipboard keeper is, in the order tried; a relative path is taken from the program's
    // own folder, and none is looked up on PATH. Without one, no keeper is started.
    static void SetKeeperPaths(const QStringList& paths);

private:
    int openCount_ = 0;
    std::unique_ptr<QMimeData> pending_;
};

// The application's clipboard object.
TClipboard* Clipboard();
