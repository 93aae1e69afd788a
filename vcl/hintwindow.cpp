// SPDX-License-Identifier: GPL-3.0-or-later
#include "hintwindow.h"

#include "accessiblefactory.h"
#include "graphics.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QScreen>
#include <QStyleOption>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Screen readers meet it as a tool tip that says its text.
class HintAccessible : public QAccessibleWidget {
public:
    explicit HintAccessible(THintWindow* w) : QAccessibleWidget(w, QAccessible::ToolTip) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

} // namespace

void ApplyTooltipColors()
{
    // Left alone while nothing needs it; once set, set again at every change, back to the scheme's own.
    static bool changed = false;
    // What a tooltip is drawn with when nobody set its palette: the scheme's tooltip palette.
    const QPalette natural = QApplication::palette("QTipLabel");
    QPalette readable = natural;
    bool fixed = false;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        if (const auto c = ReadableTextColor(natural.color(g, QPalette::ToolTipText), natural.color(g, QPalette::ToolTipBase),
                                             DesignColor(g, QPalette::ToolTipText), DesignColor(g, QPalette::ToolTipBase))) {
            readable.setColor(g, QPalette::ToolTipText, *c);
            fixed = true;
        }
    if (!fixed && !changed)
        return;
    changed = fixed;
    QToolTip::setPalette(readable);
}

THintWindow::THintWindow(QWidget* owner) : QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::BypassGraphicsProxyWidget)
{
    InstallAccessibleFactory<THintWindow, HintAccessible>();
    setObjectName(u"THintWindow"_s);
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    const int frame = style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this);
    setMargin(1 + frame);
    setIndent(1);
    expiry_.setSingleShot(true);
    QObject::connect(&expiry_, &QTimer::timeout, this, &THintWindow::ReleaseHint);
}

void THintWindow::fitText(const QString& text)
{
    // In the tooltips' face, the desktop's, which is found only when first needed, and their colours now.
    DesktopFaceNeeded();
    setPalette(QToolTip::palette());
    setWordWrap(false);
    setText(text);
    QSize size = sizeHint();
    if (size.width() > MaxWidth) {
        // Wrapped as narrow as its longest line, which is what the label's own word wrap then draws.
        const QFontMetrics metrics = fontMetrics();
        const int frame =
            size.width() - metrics.boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), int(alignment()), text).width();
        const int lines =
            metrics.boundingRect(QRect(0, 0, MaxWidth - frame, QWIDGETSIZE_MAX), int(alignment()) | Qt::TextWordWrap, text).width();
        setWordWrap(true);
        size.setWidth(std::min(MaxWidth, lines + frame));
        size.setHeight(heightForWidth(size.width()));
    }
    resize(size);
}

void THintWindow::showAt(QPoint screen, int msec)
{
    // Kept on the screen the point is on, or its window's, when the point is off every screen.
    const QScreen* on = QGuiApplication::screenAt(screen);
    if (!on)
        on = parentWidget() ? parentWidget()->screen() : this->screen();
    if (on) {
        const QRect room = on->geometry();
        screen.setX(std::max(room.left(), std::min(screen.x(), room.right() + 1 - width())));
        screen.setY(std::max(room.top(), std::min(screen.y(), room.bottom() + 1 - height())));
    }
    move(screen);
    show();
    raise();
    expiry_.start(msec);
}

void THintWindow::ActivateHint(QPoint screen, const QString& text, int msec)
{
    if (tooltip_)
        qApp->removeEventFilter(this);
    tooltip_ = false;
    control_ = nullptr;
    fitText(text);
    showAt(screen, msec);
}

void THintWindow::ActivateHintFor(QWidget* control, QPoint screen, const QString& text, int msec)
{
    if (!tooltip_)
        qApp->installEventFilter(this);
    tooltip_ = true;
    control_ = control;
    fitText(text);
    showAt(screen + QPoint(2, 16), msec);
}

void THintWindow::SetHintText(const QString& text)
{
    if (text == this->text())
        return;
    const QPoint place = pos();
    fitText(text);
    move(place);
}

void THintWindow::ReleaseHint()
{
    expiry_.stop();
    if (tooltip_)
        qApp->removeEventFilter(this);
    tooltip_ = false;
    control_ = nullptr;
    hide();
}

bool THintWindow::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::Leave:
        if (watched == control_)
            ReleaseHint();
        break;
    // Keys leave it: a tooltip follows what they change.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Close: ReleaseHint(); break;
    default: break;
    }
    return false;
}

void THintWindow::paintEvent(QPaintEvent* e)
{
    // The tooltips' own frame and ground, as the style draws them.
    QStylePainter p(this);
    QStyleOptionFrame opt;
    opt.initFrom(this);
    p.drawPrimitive(QStyle::PE_PanelTipLabel, opt);
    p.end();
    QLabel::paintEvent(e);
}
