// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms.h"

#include "accessiblefactory.h"
#include "hintwindow.h"
#include "reader.h"
#include "stdctrls.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// A form after the main form has the main form as its window parent, which keeps it in front of the
// main window and hides it with it; the application object still owns it.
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
    explicit FormAccessible(TForm* f)
        : QAccessibleWidget(f, f->IsMainForm() || !f->parentWidget() ? QAccessible::Window : QAccessible::Dialog)
    {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }
};

} // namespace

TForm::TForm(TObject* owner) : QWidget(windowParentFor(), Qt::Window), TControl(this), client_(new QWidget(this))
{
    (void)owner; // the application object owns every form
    InstallAccessibleFactory<TForm, FormAccessible>();
    client_->setObjectName(u"client"_s);
    client_->setAutoFillBackground(true);
    if (Application)
        Application->registerForm(this);
    SetFont(TFont{});
    SetColor(clBtnFace);
    applyWindowFlags();
}

TForm::~TForm()
{
    // A window parent never destroys a form (Qt would, after this part of it is gone): the forms in
    // front of this one cannot outlive it, and the application destroys them first. Then the controls,
    // while the form is whole: they still send it events as they are destroyed.
    if (Application)
        Application->destroyFormsInFrontOf(this);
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
            throw EValueError(u"a form is shown by the program, not by its layout"_s);
    } else if (name == u"PixelsPerInch" || name == u"TextHeight")
        (void)v.AsInt(); // the layouts are designed for 96 dpi and a 16-pixel line; Qt scales for other screens
    else if (name == u"Scaled" || name == u"KeyPreview" || name == u"OldCreateOrder")
        (void)v.AsBool();
    else if (name == u"Width" || name == u"Height")
        throw EValueError(u"a form's size is given as ClientWidth and ClientHeight"_s);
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
            throw EValueError(u"ActiveControl names no control that can take the focus: "_s + activeControlName_);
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
            bar->installEventFilter(this);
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
        // Enter alone clicks the focused push button, or else the default button; with Shift, Ctrl or
        // Alt it clicks nothing, the default button included when it has the focus.
        if (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            return true;
        if (focused && focused->IsPushButton())
            focused->Click();
        else if (TButton* b = findButton(this, &TButton::Default))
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
    // A tooltip or a context menu that Qt makes for a control (a scroll bar's own menu) is drawn in the
    // desktop's face; the menus and tooltips the class library shows ask for it themselves.
    if (t == QEvent::ToolTip || t == QEvent::ContextMenu)
        DesktopFaceNeeded();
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
        // System colours follow the user's colour scheme, and with them the colours that keep texts readable.
        if (!Loading())
            applyColorsDeep(this);
        if (IsMainForm())
            ApplyTooltipColors();
        break;
    default: break;
    }
    return QWidget::event(e);
}
