// Forms and the application object: windows built from their layout resources, the
// keyboard interface among their controls, the event loop and the two ways to end.
#pragma once

#include "controls.h"

#include <QWidget>

#include <functional>
#include <vector>

class QScrollBar;
class TApplication;
class TButton;
class TClipboard;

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

template <class C> TFormClass::Handler FormHandler(const char* name, void (C::*m)(TObject*))
{
    return {QString::fromLatin1(name), [m](TForm* f) { return THandler(TNotifyEvent([c = static_cast<C*>(f), m](TObject* s) { (c->*m)(s); })); }};
}
template <class C> TFormClass::Handler FormHandler(const char* name, void (C::*m)(TObject*, TScrollCode, int&))
{
    return {QString::fromLatin1(name), [m](TForm* f) {
                return THandler(TScrollEvent([c = static_cast<C*>(f), m](TObject* s, TScrollCode code, int& pos) { (c->*m)(s, code, pos); }));
            }};
}
template <class C> TFormClass::Handler FormHandler(const char* name, void (C::*m)(TObject*, TMouseButton, TShiftState, int, int))
{
    return {QString::fromLatin1(name), [m](TForm* f) {
                return THandler(TMouseEvent([c = static_cast<C*>(f), m](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
                    (c->*m)(s, b, sh, x, y);
                }));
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

class TApplication : public QObject, public TObject {
public:
    // Needs a QApplication; there is one application object at a time.
    TApplication();
    ~TApplication() override;

    QString Title() const { return title_; }
    void SetTitle(const QString& title);
    TForm* MainForm() const { return mainForm_; }
    const std::vector<TForm*>& Forms() const { return forms_; }
    TClipboard* Clipboard() const { return clipboard_; }

    // Sets the reference before construction begins; the first form created becomes the main form.
    // A form that cannot be built ends start-up with an error box and status 1.
    template <class T> void CreateForm(T*& reference);

    // Shows the main form and runs the event loop until the main form closes; returns the exit status.
    int Run();
    bool Running() const { return running_; }
    // Asks the event loop to end once the input queued before the request has been dispatched.
    void Terminate();
    // Ends at once with a status: both windows vanish together and the handler never resumes.
    [[noreturn]] void Halt(int status);
    int ExitStatus() const { return exitStatus_; }

    void ShowException(const QString& message);
    // Hides every window and destroys the forms, the last created first.
    void Shutdown();

    // Shows failures as message boxes; tests can take them instead.
    std::function<void(const QString& title, const QString& message)> MessageBoxHook;

private:
    friend class TForm;
    void registerForm(TForm* form);
    void unregisterForm(TForm* form);
    void mainFormMinimized(bool minimized);
    [[noreturn]] void startupFailed(std::exception_ptr failure);
    void showMessage(const QString& message);

    QString title_;
    TForm* mainForm_ = nullptr;
    std::vector<TForm*> forms_;
    std::vector<TForm*> hiddenWithMain_;
    TClipboard* clipboard_ = nullptr;
    bool creatingForm_ = false;
    bool running_ = false;
    bool terminated_ = false;
    int exitStatus_ = 0;
};

extern TApplication* Application;

// The immediate end with a status, from a handler or the main block.
[[noreturn]] void Halt(int status);

// Runs a program's main block: checks that there is a display, makes the Qt and the
// class library's application objects, runs the block, shuts down, returns the exit status.
int RunProgram(int& argc, char** argv, const std::function<void()>& mainBlock);

template <class T> void TApplication::CreateForm(T*& reference)
{
    void* storage = ::operator new(sizeof(T));
    // The reference names the form while it is being built, as handlers of the main block rely on.
    reference = static_cast<T*>(storage);
    creatingForm_ = true;
    try {
        new (storage) T(this);
    } catch (const EHalt&) {
        creatingForm_ = false;
        reference = nullptr;
        ::operator delete(storage);
        throw;
    } catch (...) {
        creatingForm_ = false;
        reference = nullptr;
        ::operator delete(storage);
        startupFailed(std::current_exception());
    }
    creatingForm_ = false;
}
