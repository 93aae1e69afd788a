// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include "clipbrd.h"
#include "closerequests.h"
#include "endsignals.h"
#include "forms.h"
#include "graphics.h"
#include "hintwindow.h"
#include "iconfile.h"
#include "menus.h"
#include "startup.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

TApplication* Application = nullptr;

TApplication::TApplication()
{
    Q_ASSERT(!Application);
    Application = this;
    qApp->setQuitOnLastWindowClosed(false);
    // The classic three-dimensional look, unless the user chose a style.
    if (qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE"))
        if (QStyle* classic = QStyleFactory::create(u"Windows"_s))
            QApplication::setStyle(classic);
    InitFontMapping();
    ApplyTooltipColors();
    if (QFile::exists(u":/MAINICON"_s))
        QApplication::setWindowIcon(ReadWindowIcon(u":/MAINICON"_s));
    clipboard_ = std::make_unique<TClipboard>();
    closeRequests_ = std::make_unique<TBlockedCloseRequests>([this](QWindow* window) {
        if (!mainForm_ || mainForm_->windowHandle() != window)
            return false;
        // As a close of the main window at any other time.
        Terminate();
        return true;
    });
    title_ = QCoreApplication::applicationName();
    readerWatch_.app = this;
    QAccessible::installActivationObserver(&readerWatch_);
}

TApplication::~TApplication()
{
    QAccessible::removeActivationObserver(&readerWatch_);
    closeRequests_.reset();
    Shutdown();
    clipboard_.reset();
    Application = nullptr;
}

THintWindow* TApplication::HintWindow() const
{
    return hintWindow_;
}

void TApplication::ShowHint(QPoint screen, const QString& text, TControl* control)
{
    // Kept above the control's window; made again for another window.
    QWidget* window = control ? control->Widget()->window() : QApplication::activeWindow();
    if (hintWindow_ && hintWindow_->parentWidget() != window)
        delete hintWindow_;
    if (!hintWindow_)
        hintWindow_ = new THintWindow(window);
    hintWindow_->ActivateHintFor(control ? control->Widget() : nullptr, screen, text, HintHidePause);
}

void TApplication::SetTitle(const QString& title)
{
    title_ = title;
}

bool TApplication::ScreenReaderActive() const
{
    return readerWatch_.listening || QAccessible::isActive();
}

void TApplication::SubscribeScreenReader(TForm* form, std::function<void()> changed)
{
    readerSubscribers_.emplace_back(form, std::move(changed));
}

void TApplication::ReaderWatch::accessibilityActiveChanged(bool active)
{
    listening = active;
    // A copy: a subscriber may go while it is told.
    const auto subscribers = app->readerSubscribers_;
    for (const auto& [form, changed] : subscribers)
        changed();
}

void TApplication::registerForm(TForm* form)
{
    forms_.push_back(form);
    // The first form created through CreateForm is the main form, and nothing else decides it.
    if (creatingForm_ && !mainForm_) {
        mainForm_ = form;
        form->mainForm_ = true;
    }
}

void TApplication::unregisterForm(TForm* form)
{
    std::erase(forms_, form);
    std::erase_if(readerSubscribers_, [form](const auto& s) { return s.first == form; });
    std::erase(hiddenWithMain_, form);
    if (mainForm_ == form)
        mainForm_ = nullptr;
}

namespace {

// Once the main window has been drawn and nothing has been drawn for a moment, what the first menu or
// tooltip would read is read, one short part per turn of the event loop, so that input waits at most one
// part and the first right click costs what any Qt program's does.
class TIdlePreparation : public QObject {
public:
    explicit TIdlePreparation(QWidget* window) : QObject(window)
    {
        quiet_.setSingleShot(true);
        quiet_.setInterval(100);
        connect(&quiet_, &QTimer::timeout, this, &TIdlePreparation::part);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Each frame drawn puts the parts off until the windows have been quiet for a moment.
        if (event->type() == QEvent::Paint && !started_ && watched->isWidgetType())
            quiet_.start();
        return QObject::eventFilter(watched, event);
    }

private:
    void part()
    {
        if (!started_)
            qApp->removeEventFilter(this);
        started_ = true;
        if (TApplication::PrepareWhileIdle()) {
            quiet_.setInterval(0);
            quiet_.start();
        } else {
            deleteLater();
        }
    }

    QTimer quiet_;
    bool started_ = false;
};

} // namespace

bool TApplication::PrepareWhileIdle()
{
    return PrepareDesktopFacePart() || TPopupMenu::PrepareOneMenu();
}

int TApplication::Run()
{
    // Nothing to show, or a signal during start-up that ends it before anything is shown.
    if (!mainForm_ || EndingSignal())
        return exitStatus_;
    mainForm_->setWindowIconText(title_);
    new TIdlePreparation(mainForm_);
    mainForm_->Show();
    if (std::exchange(terminated_, false))
        return exitStatus_ = 0;
    running_ = true;
    exitStatus_ = QApplication::exec();
    running_ = false;
    terminated_ = false;
    return exitStatus_;
}

void TApplication::Terminate()
{
    // Before the loop runs there is nothing to end yet: Run then returns at once.
    terminated_ = true;
    if (!running_)
        return;
    // Queued, so that input that arrived before the request is still dispatched.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void TApplication::Halt(int status)
{
    exitStatus_ = status;
    // Hidden back to back, so that the windows disappear together.
    for (TForm* f : forms_)
        if (!f->isHidden())
            f->hide();
    if (running_)
        QCoreApplication::exit(status);
    throw EHalt{status};
}

TClipboard* Clipboard()
{
    return Application ? Application->Clipboard() : nullptr;
}

void Halt(int status)
{
    if (Application)
        Application->Halt(status);
    throw EHalt{status};
}

void TApplication::destroyFormsInFrontOf(const TForm* form)
{
    for (;;) {
        const auto it = std::find_if(forms_.rbegin(), forms_.rend(), [form](const TForm* f) { return f->parentWidget() == form; });
        if (it == forms_.rend())
            return;
        delete *it;
    }
}

void TApplication::Shutdown()
{
    for (TForm* f : forms_)
        if (!f->isHidden())
            f->hide();
    hiddenWithMain_.clear();
    // The last created first: the forms in front of the main form go before it, so its window never
    // destroys them.
    while (!forms_.empty())
        delete forms_.back();
}

void TApplication::mainFormMinimized(bool minimized)
{
    // The application minimises as one unit: its other windows go and come back with the main window.
    if (minimized) {
        for (TForm* f : forms_)
            if (f != mainForm_ && !f->isHidden()) {
                hiddenWithMain_.push_back(f);
                f->hide();
            }
    } else {
        const std::vector<TForm*> again = std::exchange(hiddenWithMain_, {});
        for (TForm* f : again) {
            // The window manager minimised it with the main window; shown still minimised, it would
            // take the main window back down with it.
            f->setWindowState(f->windowState() & ~Qt::WindowMinimized);
            f->show();
        }
    }
}

void TApplication::showMessage(const QString& message)
{
    if (MessageBoxHook) {
        MessageBoxHook(title_, message);
        return;
    }
    DesktopFaceNeeded();
    QMessageBox box(QMessageBox::Critical, title_, message, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void TApplication::ShowException(const QString& message)
{
    showMessage(message);
}

void TApplication::startupFailed(std::exception_ptr failure)
{
    QString message;
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& e) {
        message = e.Message();
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        message = u"An unknown failure occurred."_s;
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(message));
    showMessage(message);
    Halt(1);
}

int RunProgram(int& argc, char** argv, const std::function<void()>& mainBlock)
{
    const auto life = [&mainBlock] {
        int status = 0;
        {
            TApplication app;
            try {
                mainBlock();
                status = app.ExitStatus();
            } catch (const EHalt& h) {
                status = h.status;
            }
            app.Shutdown();
        }
        // After the windows have gone, before Qt lets go of the display.
        TClipboard::KeepAfterExit();
        return status;
    };
    const auto endRequested = [] {
        // As a close of the main window: the loop ends, and both windows go together at shutdown.
        if (Application && Application->Running())
            Application->Terminate();
        else
            QCoreApplication::exit(0); // a loop of its own before the program's, as an error box at start-up has
    };
    return RunOnDisplay(argc, argv, life, endRequested);
}
