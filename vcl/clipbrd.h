// The clipboard object: one for the run, opened around a change so that other programs
// see the emptying and the new contents as one change.
#pragma once

#include <QString>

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
    void SetAsText(const QString& text);

    // On X11 the text lives in the program that set it. Called as the program ends: while it still
    // owns the clipboard and no clipboard manager will take the text, a small helper process takes
    // it over and serves it until another program takes the clipboard. Returns whether it did.
    static bool KeepAfterExit();

private:
    int openCount_ = 0;
    std::unique_ptr<QMimeData> pending_;
};

// The application's clipboard object.
TClipboard* Clipboard();
