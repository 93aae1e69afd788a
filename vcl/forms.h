// SPDX-License-Identifier: GPL-3.0-or-later
// Forms: windows built from their layout resources, with the keyboard interface among their controls.
#pragma once

#include "controls.h"

#include <QWidget>

#include <functional>
#include <vector>

class QScrollBar;
class TApplication;
class TButton;

enum TFormStyle { fsNormal, fsStayOnTop };
enum TPosition { poDesigned, poDefault, poScreenCenter };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

class TForm;

// What a form class tells the reader: its name (which names its layout resource), the
// handlers its layout may wire by name, and the fields that receive its controls.
struct TFormClass {
    struct Handler {
        QString name;
        std::function<THandler(TForm*)> bind;
    };
    struct Field {
        QString name;
        std::function<bool(TForm*, TControl*)> assign;
    };
    QString name;
    std::vector<Handler> handlers;
    std::vector<Field> fields;
};

// A handler of form class C: a member function with one of the event signatures, the sender first.
template <class C, class... Args> TFormClass::Handler FormHandler(const char* name, void (C::*m)(TObject*, Args...))
{
    using Event = std::function<void(TObject*, Args...)>;
    return {QString::fromLatin1(name), [m](TForm* f) {
                return THandler(std::in_place_type<Event>, [c = static_cast<C*>(f), m](TObject* s, Args... args) { (c->*m)(s, args...); });
            }};
}
template <class C, class T> TFormClass::Field FormField(const char* name, T* C::*member)
{
    return {QString::fromLatin1(name), [member](TForm* f, TControl* c) {
                T* typed = dynamic_cast<T*>(c);
                if (typed)
                    static_cast<C*>(f)->*member = typed;
                return typed != nullptr;
            }};
}

class TForm : public QWidget, public TControl {
public:
    explicit TForm(TObject* owner);
    ~TForm() override;

    TNotifyEvent OnCreate;

    // Shows the form if hidden, then brings it to the front and activates it.
    void Show();
    // Main form: ends the event loop. Any other form: hides it.
    void Close();
    bool IsMainForm() const;

    TBorderStyle BorderStyle() const { return borderStyle_; }
    unsigned BorderIcons() const { return borderIcons_; }
    TFormStyle FormStyle() const { return formStyle_; }
    TPosition Position() const { return position_; }
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void SetClientSize(int width, int height);
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }
    bool AutoScroll() const { return autoScroll_; }
    QScrollBar* HorzScrollBar() const { return hbar_; }
    QScrollBar* VertScrollBar() const { return vbar_; }

    // The control with the keyboard focus, or the one that gets it when the form is next active.
    TControl* ActiveControl() const;
    void SetActiveControl(TControl* control);

    // Controls in tab order, depth first through their parents.
    std::vector<TControl*> TabOrderList(const TControl* container) const;
    // The next control after current (or the first), tab stops only or all, among current's siblings only.
    TControl* FindNextControl(TControl* current, bool forward, bool checkTabStop, bool checkParent) const;
    void SelectNext(TControl* current, bool forward, bool checkTabStop);

    bool AcceptsControls() const override { return true; }
    QWidget* ClientWidget() override { return client_; }
    bool SetProperty(const QString& name, const TValue& value) override;
    bool SetEvent(const QString& name, const THandler& handler) override;
    void Loaded() override;
    void ControlBoundsChanged();
    // A control has left working out its size until the form is shown or drawn.
    void SizesPending() { sizesPending_ = true; }

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // Builds the form from its layout resource, fills its fields and fires OnCreate;
    // the last act of every form class's constructor.
    void InitializeForm(const TFormClass& cls);

    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void CaptionChanged() override { setWindowTitle(Caption()); }
    bool FillsBackground() const override { return true; }

private:
    friend class TLayoutReader;
    friend class TApplication;
    bool handleKey(QKeyEvent* e);
    bool dialogChar(QChar letter);
    void applyWindowFlags();
    void centreOnScreen();
    void updateScrollBars();
    QSize controlsExtent() const;
    void settleSizes();

    QWidget* client_;
    QScrollBar* hbar_ = nullptr;
    QScrollBar* vbar_ = nullptr;
    TBorderStyle borderStyle_ = bsSizeable;
    unsigned borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    QPoint designPos_;
    bool autoScroll_ = true;
    bool shownOnce_ = false;
    bool centred_ = false;
    TModalResult modalResult_ = mrNone;
    TControl* activeControl_ = nullptr;
    QString activeControlName_;
    bool mainForm_ = false;
    bool sizesPending_ = false;
};

// The application object comes with the forms: every caller of one uses the other.
#include "application.h"
