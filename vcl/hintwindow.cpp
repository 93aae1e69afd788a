#include "hintwindow.h"

#include "accessiblefactory.h"
#include "graphics.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QStyleOption>
#include <QStylePainter>
#include <QToolTip>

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

void THintWindow::ActivateHint(QPoint screen, const QString& text, int msec)
{
    // In the tooltips' face, the desktop's, which is found only when first needed, and their colours now.
    DesktopFaceNeeded();
    setPalette(QToolTip::palette());
    setText(text);
    adjustSize();
    move(screen);
    show();
    raise();
    expiry_.start(msec);
}

void THintWindow::ReleaseHint()
{
    expiry_.stop();
    hide();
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
