// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: the program's windows, its event loop and the two ways to end.
#pragma once

#include "classes.h"

#include <QAccessible>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

class TBlockedCloseRequests;
class TClipboard;
class TControl;
class THintWindow;
class TForm;

class TApplication : public QObject, public TObject {
public:
    // Needs a QApplication; there is one application object at a time.
    TApplication();
    ~TApplication() override;

    void SetTitle(const QString& title);
    TForm* MainForm() const { return mainForm_; }
    // Every form, in creation order. The application object owns them all; the main form is only the
    // window parent of the later ones, to keep them in front of it.
    const std::vector<TForm*>& Forms() const { return forms_; }
    TClipboard* Clipboard() const { return clipboard_.get(); }

    // Sets the reference before construction begins; the first form created becomes the main form.
    // A form that cannot be built ends start-up with an error box and status 1.
    template <class T> void CreateForm(T*& reference);

    // Shows the main form and runs the event loop until the main form closes; returns the exit status.
    int Run();
    // One part of what the first menu or tooltip would otherwise do: their font configuration and faces, a
    // pop-up menu made; returns whether parts remain. Run calls it in the idle time after the first frame.
    static bool PrepareWhileIdle();
    bool Running() const { return running_; }
    // Asks the event loop to end once the input queued before the request has been dispatched.
    void Terminate();
    // Ends at once with a status: both windows vanish together and the handler never resumes.
    [[noreturn]] void Halt(int status);
    int ExitStatus() const { return exitStatus_; }

    void ShowException(const QString& message);
    // Hides every window and destroys the forms, the last created first.
    void Shutdown();

    // Whether a screen reader or another assistive tool listens now.
    bool ScreenReaderActive() const;
    // Calls changed whenever a screen reader starts or stops listening, for as long as the form lives.
    void SubscribeScreenReader(TForm* form, std::function<void()> changed);

    // Shows a tooltip with text for control at a point on the screen, in the desktop's face and the
    // tooltips' colours, at most 480 pixels wide; it replaces the one on show, and goes as tooltips go
    // (THintWindow::ActivateHintFor) or after HintHidePause.
    void ShowHint(QPoint screen, const QString& text, TControl* control);
    // The window the tooltips show in, made at the first; none before.
    THintWindow* HintWindow() const;
    static constexpr int HintHidePause = 10000;

    // Shows failures as message boxes; tests can take them instead.
    std::function<void(const QString& title, const QString& message)> MessageBoxHook;

private:
    friend class TForm;
    void registerForm(TForm* form);
    void unregisterForm(TForm* form);
    // Destroys the forms whose window parent is form, the last created first.
    void destroyFormsInFrontOf(const TForm* form);
    void mainFormMinimized(bool minimized);
    [[noreturn]] void startupFailed(std::exception_ptr failure);
    void showMessage(const QString& message);

    struct ReaderWatch : QAccessible::ActivationObserver {
        TApplication* app = nullptr;
        bool listening = false;
        void accessibilityActiveChanged(bool active) override;
    } readerWatch_;
    std::vector<std::pair<TForm*, std::function<void()>>> readerSubscribers_;

    QString title_;
    TForm* mainForm_ = nullptr;
    std::vector<TForm*> forms_;
    std::vector<TForm*> hiddenWithMain_;
    std::unique_ptr<TClipboard> clipboard_;
    // The main window's close requests while a modal window is up, which Qt drops.
    std::unique_ptr<TBlockedCloseRequests> closeRequests_;
    QPointer<THintWindow> hintWindow_;
    bool creatingForm_ = false;
    bool running_ = false;
    bool terminated_ = false;
    int exitStatus_ = 0;
};

extern TApplication* Application;

// Runs a program's main block: checks that there is a display, makes the Qt and the class
// library's application objects, runs the block, shuts down, hands the clipboard over, returns the
// exit status. The command line is the program's own: Qt is given only its name. SIGTERM, SIGINT and
// SIGHUP end the program as a close of its main window does, and the process then ends by that signal.
int RunProgram(int& argc, char** argv, const std::function<void()>& mainBlock);

// The immediate end with a status, from a handler or the main block.
[[noreturn]] void Halt(int status);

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
