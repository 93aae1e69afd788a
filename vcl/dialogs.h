// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog boxes that ask without waiting: each is window-modal over its owner's window and opened with
// Open(), which shows it and returns at once; the answer comes later to OnClose, from an event of its
// own. No handler waits in an event loop of its own for the user.
#pragma once

#include "classes.h"
#include "tcolor.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a colour as a line of text: a line field, beside it a sample of the colour the text names, under
// them a line that says why the text names none, then OK and Cancel. The owner reads the text at every
// change (OnChange) and answers with ShowColor or ShowProblem; OK, and Enter in the field, act only while
// the text names a colour. Letters typed are text, and reach no other window. The field's paste, by its
// keys and by its own menu, goes through the owner, never through a read that waits for the program
// holding the clipboard; a middle click pastes nothing, and the field takes no drops.
class TColorEntryDialog : public QDialog, public TObject {
public:
    // Every word it shows or gives screen readers, in the language the owner shows.
    struct TCaptions {
        QString Title;       // the title bar; screen readers name the dialog by it
        QString Description; // what screen readers say of the dialog as a whole
        QString Prompt;      // the label before the field
        QString FieldName;   // the field, for screen readers
        QString SampleName;  // the sample, for screen readers
        QString NoSample;    // the sample's description while the text names no colour
        QString Ok, Cancel;
        // The field's own menu.
        QString Undo, Redo, Cut, Copy, Paste, Delete, SelectAll;
        // A paste longer than the field holds, cut to fit.
        QString PasteCut;
    };

    // The owner's window is the one it keeps modal; the dialog lives as long as the owner.
    explicit TColorEntryDialog(QWidget* owner);

    void SetCaptions(const TCaptions& captions);
    // Shows the dialog window-modal with text in the field, all of it selected and the field focused, runs
    // OnChange once for it, and returns. While it is on show this only brings it to the front.
    void Open(const QString& text);
    QString Text() const;

    // The text names this colour: the sample shows it, its description says description, OK acts.
    void ShowColor(TColor color, const QString& description);
    // The text names none: the sample is empty and the line under the field says why; OK does not act.
    void ShowProblem(const QString& why);
    // A line under the field that leaves the sample and OK as they are: why a paste brought nothing. Nothing
    // while the dialog is not on show, nor once the text has changed since the paste was asked for.
    void ShowNotice(const QString& notice);
    // The colour the sample shows; none while the text names none.
    std::optional<TColor> SampleColor() const { return color_; }
    // What the line under the field says.
    QString Message() const;

    // After every change of the text, typed, pasted or set by Open.
    TNotifyEvent OnChange;
    // Once the dialog has gone: mrOk after OK or Enter, mrCancel after Cancel, Escape or closing its window.
    std::function<void(TObject* Sender, TModalResult Result)> OnClose;
    // Pastes text into the field: the owner asks its clipboard and calls Insert with what came, now or
    // later, or ShowNotice with why nothing came. Without it the field pastes nothing. The field's menu offers
    // Paste while the clipboard may hold text, as far as that is known without asking.
    TNotifyEvent OnPaste;
    // Puts text at the cursor in place of the selection, as a paste does, as one step of the field's undo;
    // line breaks and tabs become spaces. What the field cannot hold is cut, and the line under it says so.
    // Nothing while the dialog is not on show.
    void Insert(const QString& text);

    // The parts, as screen readers and tests reach them.
    QLineEdit* Field() const;
    QWidget* Sample() const;
    QLabel* MessageLine() const { return message_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    class EntryField;
    class ColorSample;
    void textChanged();
    void showMessage(const QString& text);

    // In reading order, which is the order screen readers walk them in.
    QLabel* prompt_;
    EntryField* field_;
    ColorSample* sample_;
    QLabel* message_;
    QPushButton* ok_;
    QPushButton* cancel_;
    TCaptions captions_;
    std::optional<TColor> color_;
    // Counts the changes of the field's text; a paste's notice speaks of the text it was asked for only.
    unsigned textChanges_ = 0;
    unsigned pasteAskedAt_ = 0;
};
