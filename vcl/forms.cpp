#include "forms.h"

#include "clipbrd.h"
#include "iconfile.h"
#include "reader.h"
#include "sessionbus.h"
#include "stdctrls.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

TApplication* Application = nullptr;

// ---------------------------------------------------------------- handlers

namespace {
int handlerDepth = 0;
bool styleFromCommandLine = false;
} // namespace

int HandlerDepth()
{
    return handlerDepth;
}

THandlerScope::THandlerScope()
{
    ++handlerDepth;
}

THandlerScope::~THandlerScope()
{
    --handlerDepth;
}

void HandleHandlerException(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const EHalt&) {
        // Inside the loop the end is under way already; before it, the main block unwinds.
        if (!Application || !Application->Running())
            throw;
    } catch (const Exception& e) {
        if (Application)
            Application->ShowException(e.Message());
    } catch (const std::exception& e) {
        if (Application)
            Application->ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        if (Application)
            Application->ShowException(u"An unknown failure occurred."_qs);
    }
}

// ---------------------------------------------------------------- TForm

namespace {

// A form after the main form is a window of its own that stays in front of the main window.
QWidget* windowParentFor()
{
    return Application ? Application->MainForm() : nullptr;
}

bool isMnemonicKey(const QKeyEvent* e, QChar& letter)
{
    const QString text = e->text();
    if (!text.isEmpty() && text[0].isLetterOrNumber())
        letter = text[0];
    else if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        letter = QChar(u'a' + (e->key() - Qt::Key_A));
    else if (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9)
        letter = QChar(u'0' + (e->key() - Qt::Key_0));
    else
        return false;
    return !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

TButton* findButton(const TControl* container, bool (TButton::*flag)() const)
{
    for (TControl* c : container->Controls()) {
        if (auto* b = dynamic_cast<TButton*>(c); b && (b->*flag)() && b->CanFocus())
            return b;
        if (TButton* inner = findButton(c, flag))
            return inner;
    }
    return nullptr;
}

void applyColorsDeep(TControl* c)
{
    c->ApplyColors();
    for (TControl* child : c->Controls())
        applyColorsDeep(child);
}

// A form is a frame to a screen reader, a secondary one a dialog, named by its caption.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(TForm* f) : QAccessibleWidget(f, f->IsMainForm() || !f->parentWidget() ? QAccessible::Window : QAccessible::Dialog) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* formAccessibleFactory(const QString&, QObject* object)
{
    if (auto* f = dynamic_cast<TForm*>(object))
        return new FormAccessible(f);
    return nullptr;
}

} // namespace

TForm::TForm(TObject* owner) : QWidget(windowParentFor(), Qt::Window), TControl(this), client_(new QWidget(this))
{
    (void)owner; // the application object owns every form
    static const bool factoryInstalled = (QAccessible::installFactory(formAccessibleFactory), true);
    (void)factoryInstalled;
    client_->setObjectName(u"client"_qs);
    client_->setAutoFillBackground(true);
    if (Application)
        Application->registerForm(this);
    SetFont(TFont{});
    SetColor(clBtnFace);
    applyWindowFlags();
}

TForm::~TForm()
{
    // The controls go while the form is whole: they still send it events as they are destroyed.
    delete client_;
    client_ = nullptr;
    if (Application)
        Application->unregisterForm(this);
}

void TForm::InitializeForm(const TFormClass& cls)
{
    TLayoutReader::ReadForm(this, cls);
    // The last act of construction; the window is still hidden.
    if (OnCreate)
        CallHandler([&] { OnCreate(this); });
}

bool TForm::IsMainForm() const
{
    return mainForm_;
}

void TForm::applyWindowFlags()
{
    const bool secondary = !mainForm_ && parentWidget();
    Qt::WindowFlags f = (secondary || borderStyle_ == bsDialog ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (borderIcons_ & biSystemMenu)
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (borderStyle_ == bsSizeable) {
        if (borderIcons_ & biMinimize)
            f |= Qt::WindowMinimizeButtonHint;
        if (borderIcons_ & biMaximize)
            f |= Qt::WindowMaximizeButtonHint;
    }
    // A secondary form stays above the main window by being transient for it; only a main form
    // asks the window manager to keep it above every other program.
    if (formStyle_ == fsStayOnTop && !secondary)
        f |= Qt::WindowStaysOnTopHint;
    if (windowFlags() != f)
        setWindowFlags(f);
    if (borderStyle_ == bsDialog) {
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void TForm::SetClientSize(int width, int height)
{
    if (borderStyle_ == bsDialog)
        setFixedSize(width, height);
    else
        resize(width, height);
    updateScrollBars();
}

bool TForm::SetProperty(const QString& name, const TValue& v)
{
    if (name == u"Caption")
        SetCaption(v.AsString());
    else if (name == u"ClientWidth")
        SetClientSize(v.AsInt(), height());
    else if (name == u"ClientHeight")
        SetClientSize(width(), v.AsInt());
    else if (name == u"Left")
        designPos_.setX(v.AsInt());
    else if (name == u"Top")
        designPos_.setY(v.AsInt());
    else if (name == u"BorderStyle")
        borderStyle_ = TBorderStyle(v.AsEnum({"bsNone", "bsSingle", "bsSizeable", "bsDialog"}));
    else if (name == u"BorderIcons")
        borderIcons_ = v.AsSet({"biSystemMenu", "biMinimize", "biMaximize"});
    else if (name == u"FormStyle")
        formStyle_ = TFormStyle(v.AsEnum({"fsNormal", "fsStayOnTop"}));
    else if (name == u"Position")
        position_ = TPosition(v.AsEnum({"poDesigned", "poDefault", "poScreenCenter"}));
    else if (name == u"ActiveControl")
        activeControlName_ = v.AsIdent();
    else if (name == u"AutoScroll")
        autoScroll_ = v.AsBool();
    else if (name == u"Visible") {
        if (v.AsBool())
            throw EValueError(u"a form is shown by the program, not by its layout"_qs);
    } else if (name == u"PixelsPerInch" || name == u"TextHeight")
        (void)v.AsInt(); // the layouts are designed for 96 dpi and a 16-pixel line; Qt scales for other screens
    else if (name == u"Scaled" || name == u"KeyPreview" || name == u"OldCreateOrder")
        (void)v.AsBool();
    else if (name == u"Width" || name == u"Height")
        throw EValueError(u"a form's size is given as ClientWidth and ClientHeight"_qs);
    else
        return TControl::SetProperty(name, v);
    return true;
}

bool TForm::SetEvent(const QString& name, const THandler& h)
{
    if (name != u"OnCreate")
        return TControl::SetEvent(name, h);
    OnCreate = HandlerAs<TNotifyEvent>(h);
    return true;
}

void TForm::Loaded()
{
    TControl::Loaded();
    if (!activeControlName_.isEmpty()) {
        activeControl_ = FindChildControl(activeControlName_);
        if (!activeControl_ || !activeControl_->IsWindowed())
            throw EValueError(u"ActiveControl names no control that can take the focus: "_qs + activeControlName_);
        activeControl_->SetFocus(Qt::OtherFocusReason);
    }
    applyWindowFlags();
    updateScrollBars();
}

TControl* TForm::ActiveControl() const
{
    QWidget* fw = focusWidget();
    TControl* c = fw ? TControl::FromWidget(fw) : nullptr;
    return c && c != this ? c : nullptr;
}

void TForm::SetActiveControl(TControl* control)
{
    activeControl_ = control;
    if (control)
        control->SetFocus(Qt::OtherFocusReason);
}

void TForm::Show()
{
    if (isHidden() || isMinimized()) {
        if (!shownOnce_) {
            if (position_ == poScreenCenter)
                centreOnScreen();
            else if (position_ == poDesigned)
                move(designPos_);
        }
        // Focus set before showing is where the window's focus lands when it is activated.
        if (activeControl_ && activeControl_->CanFocus())
            activeControl_->SetFocus(Qt::ActiveWindowFocusReason);
        else if (!ActiveControl())
            if (TControl* first = FindNextControl(nullptr, true, true, false))
                first->SetFocus(Qt::ActiveWindowFocusReason);
        // Set first: the frame becomes known while showing, and the centring needs it then.
        shownOnce_ = true;
        if (isMinimized())
            showNormal();
        else
            show();
    }
    raise();
    activateWindow();
}

void TForm::Close()
{
    close();
}

void TForm::closeEvent(QCloseEvent* e)
{
    // The main window is not hidden by its close: the loop ends, and both windows go together at shutdown.
    if (IsMainForm()) {
        e->ignore();
        if (Application)
            Application->Terminate();
        return;
    }
    e->accept();
}

void TForm::centreOnScreen()
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect sg = s->geometry();
    // Before the window manager has framed the window its frame is not known; the frame is
    // taken into account once it is (see moveEvent).
    const QSize outer = frameGeometry().size();
    move(sg.x() + std::max(0, (sg.width() - outer.width()) / 2), sg.y() + std::max(0, (sg.height() - outer.height()) / 2));
}

void TForm::showEvent(QShowEvent* e)
{
    // Before the window is mapped and drawn.
    settleSizes();
    QWidget::showEvent(e);
    moveEvent(nullptr);
}

void TForm::moveEvent(QMoveEvent* e)
{
    if (e)
        QWidget::moveEvent(e);
    if (shownOnce_ && position_ == poScreenCenter && !centred_ && frameGeometry().size() != size()) {
        centred_ = true;
        centreOnScreen();
    }
}

void TForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    updateScrollBars();
    moveEvent(nullptr);
}

void TForm::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && IsMainForm() && Application)
        Application->mainFormMinimized(isMinimized());
}

QSize TForm::controlsExtent() const
{
    int right = 0, bottom = 0;
    for (const TControl* c : Controls())
        if (c->Visible()) {
            right = std::max(right, c->Left() + c->Width());
            bottom = std::max(bottom, c->Top() + c->Height());
        }
    return {right, bottom};
}

void TForm::ControlBoundsChanged()
{
    updateScrollBars();
}

void TForm::settleSizes()
{
    if (!std::exchange(sizesPending_, false))
        return;
    const std::function<void(const TControl*)> settle = [&](const TControl* parent) {
        for (const TControl* c : parent->Controls()) {
            c->SettleSize();
            settle(c);
        }
    };
    settle(this);
}

void TForm::updateScrollBars()
{
    if (!client_ || Loading())
        return;
    const QSize extent = autoScroll_ ? controlsExtent() : QSize();
    const int w = width(), h = height();
    const int sb = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // A bar is shown exactly while the client is smaller than the controls' extent in its direction;
    // one bar takes room from the other direction.
    bool needH = w < extent.width();
    bool needV = h < extent.height();
    if (needH && !needV)
        needV = h - sb < extent.height();
    if (needV && !needH)
        needH = w - sb < extent.width();
    const int viewW = w - (needV ? sb : 0);
    const int viewH = h - (needH ? sb : 0);

    auto place = [this](QScrollBar*& bar, Qt::Orientation o, bool need, int extentLen, int viewLen, const QRect& r) {
        if (!need) {
            if (bar) {
                bar->setValue(0);
                bar->hide();
            }
            return;
        }
        if (!bar) {
            bar = new QScrollBar(o, this);
            bar->setFocusPolicy(Qt::NoFocus);
            bar->setSingleStep(8);
            connect(bar, &QScrollBar::valueChanged, client_, [this] {
                client_->move(-(hbar_ && hbar_->isVisible() ? hbar_->value() : 0), -(vbar_ && vbar_->isVisible() ? vbar_->value() : 0));
            });
        }
        bar->setRange(0, extentLen - viewLen);
        bar->setPageStep(viewLen);
        bar->setGeometry(r);
        bar->show();
        bar->raise();
    };
    place(hbar_, Qt::Horizontal, needH, extent.width(), viewW, QRect(0, h - sb, viewW, sb));
    place(vbar_, Qt::Vertical, needV, extent.height(), viewH, QRect(w - sb, 0, sb, viewH));
    const int dx = needH ? hbar_->value() : 0;
    const int dy = needV ? vbar_->value() : 0;
    const QRect clientRect(-dx, -dy, std::max(viewW, extent.width()), std::max(viewH, extent.height()));
    if (client_->geometry() != clientRect)
        client_->setGeometry(clientRect);
}

std::vector<TControl*> TForm::TabOrderList(const TControl* container) const
{
    std::vector<TControl*> list;
    const std::function<void(const TControl*)> add = [&](const TControl* parent) {
        for (TControl* c : parent->TabList()) {
            list.push_back(c);
            add(c);
        }
    };
    add(container);
    return list;
}

TControl* TForm::FindNextControl(TControl* current, bool forward, bool checkTabStop, bool checkParent) const
{
    const std::vector<TControl*> list = TabOrderList(this);
    const int n = int(list.size());
    if (n == 0)
        return nullptr;
    const auto it = std::find(list.begin(), list.end(), current);
    const int start = it == list.end() ? (forward ? -1 : n) : int(it - list.begin());
    for (int i = 1; i <= n; ++i) {
        const int idx = ((start + (forward ? i : -i)) % n + n) % n;
        TControl* c = list[std::size_t(idx)];
        if (c == current)
            break;
        if (checkTabStop && !c->TabStop())
            continue;
        if (checkParent && (!current || c->Parent() != current->Parent()))
            continue;
        if (c->CanFocus())
            return c;
    }
    return nullptr;
}

void TForm::SelectNext(TControl* current, bool forward, bool checkTabStop)
{
    if (TControl* next = FindNextControl(current, forward, checkTabStop, false))
        next->SetFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool TForm::dialogChar(QChar letter)
{
    return DialogChar(letter.toLower());
}

bool TForm::handleKey(QKeyEvent* e)
{
    const bool shortcutOverride = e->type() == QEvent::ShortcutOverride;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    QChar letter;
    if (isMnemonicKey(e, letter)) {
        // Accepting the override keeps Qt's shortcut map out: mnemonics are dispatched here, in creation order.
        if (shortcutOverride) {
            e->accept();
            return true;
        }
        return dialogChar(letter);
    }
    if (shortcutOverride)
        return false;

    TControl* focused = ActiveControl();
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!(mods & (Qt::ControlModifier | Qt::AltModifier)))
            SelectNext(focused, !(e->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier)), true);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (focused && focused->WantsArrowKeys())
            return false;
        // Among the focused control's siblings in tab order, tab stops or not, wrapping around.
        if (focused)
            if (TControl* next = FindNextControl(focused, e->key() == Qt::Key_Right || e->key() == Qt::Key_Down, false, true))
                next->SetFocus(Qt::TabFocusReason);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focused && focused->IsPushButton())
            focused->Click();
        else if (!(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            if (TButton* b = findButton(this, &TButton::Default))
                b->Click();
        return true;
    case Qt::Key_Escape:
        if (TButton* b = findButton(this, &TButton::Cancel))
            b->Click();
        return true;
    default: return false;
    }
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::KeyPress || t == QEvent::ShortcutOverride) {
        // A key that a control passed on to its parent has been seen already, at the control.
        if (watched != QApplication::focusWidget())
            return false;
        return handleKey(static_cast<QKeyEvent*>(event));
    }
    return false;
}

bool TForm::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        // Only keys meant for the form itself; a control's unhandled key was seen at the control.
        if ((!QApplication::focusWidget() || QApplication::focusWidget() == this) && handleKey(static_cast<QKeyEvent*>(e)))
            return true;
        break;
    case QEvent::Paint:
        // Drawn while hidden (grabbed), its window's first paint comes before its controls are drawn.
        settleSizes();
        break;
    case QEvent::ApplicationPaletteChange:
        // System colours follow the user's colour scheme.
        if (!Loading())
            applyColorsDeep(this);
        break;
    default: break;
    }
    return QWidget::event(e);
}

// ---------------------------------------------------------------- TApplication

TApplication::TApplication()
{
    Q_ASSERT(!Application);
    Application = this;
    qApp->setQuitOnLastWindowClosed(false);
    // The classic three-dimensional look, unless the user chose a style.
    if (!styleFromCommandLine && qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE"))
        if (QStyle* classic = QStyleFactory::create(u"Windows"_qs))
            QApplication::setStyle(classic);
    InitFontMapping();
    if (QFile::exists(u":/MAINICON"_qs))
        QApplication::setWindowIcon(ReadWindowIcon(u":/MAINICON"_qs));
    clipboard_ = new TClipboard;
    title_ = QCoreApplication::applicationName();
}

TApplication::~TApplication()
{
    Shutdown();
    delete clipboard_;
    Application = nullptr;
}

void TApplication::SetTitle(const QString& title)
{
    title_ = title;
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
    std::erase(hiddenWithMain_, form);
    if (mainForm_ == form)
        mainForm_ = nullptr;
}

int TApplication::Run()
{
    if (!mainForm_)
        return exitStatus_;
    mainForm_->setWindowIconText(title_);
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
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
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

void TApplication::Shutdown()
{
    for (TForm* f : forms_)
        if (!f->isHidden())
            f->hide();
    hiddenWithMain_.clear();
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
        message = u"An unknown failure occurred."_qs;
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(message));
    showMessage(message);
    Halt(1);
}

// ---------------------------------------------------------------- start-up

namespace {

QtMessageHandler previousHandler = nullptr;
QString programName;
QStringList heldMessages;
// While Qt connects to the display, the libraries under it write to stderr directly; that goes
// to a memory file and is replayed only if the connection succeeds.
int realStderr = -1;
int heldStderr = -1;

void holdStderr()
{
    heldStderr = memfd_create("tintaro-startup", MFD_CLOEXEC);
    if (heldStderr < 0)
        return;
    std::fflush(stderr);
    realStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (realStderr < 0 || dup2(heldStderr, STDERR_FILENO) < 0) {
        close(heldStderr);
        heldStderr = -1;
    }
}

// Puts stderr back; what was held is written out when replay is true.
void releaseStderr(bool replay)
{
    if (heldStderr < 0)
        return;
    std::fflush(stderr);
    dup2(realStderr, STDERR_FILENO);
    if (replay) {
        char buf[4096];
        lseek(heldStderr, 0, SEEK_SET);
        for (ssize_t n; (n = read(heldStderr, buf, sizeof buf)) > 0;)
            if (write(STDERR_FILENO, buf, std::size_t(n)) != n)
                break;
    }
    close(heldStderr);
    close(realStderr);
    heldStderr = realStderr = -1;
}

// While Qt connects to the display, its warnings are held back and a fatal failure becomes one line.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        heldMessages << message;
        return;
    }
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    const QString line = u"%1: cannot open the display%2; is an X server or a Wayland compositor running?"_qs.arg(
        programName, display.isEmpty() ? QString() : u" \""_qs + display + u"\""_qs);
    const bool debug = qEnvironmentVariableIsSet("TINTARO_DEBUG_STARTUP");
    releaseStderr(debug);
    std::fprintf(stderr, "%s\n", qPrintable(line));
    if (debug) {
        for (const QString& h : heldMessages)
            std::fprintf(stderr, "  %s\n", qPrintable(h));
        std::fprintf(stderr, "  %s\n", qPrintable(message));
    }
    (void)context;
    std::fflush(stderr);
    // No core dump and no abort: the failure has been reported.
    _exit(1);
}

} // namespace

int RunProgram(int& argc, char** argv, const std::function<void()>& mainBlock)
{
    programName = QString::fromLocal8Bit(argc > 0 ? argv[0] : "tintaro").section(u'/', -1);
    bool platformGiven = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        platformGiven |= a == "-platform" || a == "--platform";
        styleFromCommandLine |= a == "-style" || a == "--style" || a.starts_with("-style=") || a.starts_with("--style=");
    }
    if (!platformGiven && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "%s: cannot start: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                     qPrintable(programName));
        return 1;
    }
    KeepSessionBusFromAutolaunching();
    previousHandler = qInstallMessageHandler(startupMessageHandler);
    holdStderr();
    QApplication qapp(argc, argv);
    releaseStderr(true);
    qInstallMessageHandler(previousHandler);
    for (const QString& m : std::exchange(heldMessages, {}))
        qWarning("%s", qPrintable(m));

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
}
