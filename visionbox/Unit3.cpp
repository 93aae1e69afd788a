// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit3.h"

#include "vision.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

TVisionBox* VisionBox = nullptr;

namespace {

// The previews' visions in their order; the first sees the colours as they are.
constexpr std::array<std::optional<TVision>, TVisionBox::PreviewCount> PreviewVisions = {
    std::nullopt, TVision::Protanopia, TVision::Deuteranopia, TVision::Tritanopia, TVision::Achromatopsia};

// The lines' tooltips, worked out when one is asked for, never when the colours change.
class LineHints : public QObject {
public:
    explicit LineHints(TVisionBox* box) : QObject(box), box_(box) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::ToolTip)
            return false;
        box_->ShowLineHint(static_cast<TLabel*>(watched), static_cast<QHelpEvent*>(e)->globalPos());
        return true;
    }

private:
    TVisionBox* box_;
};

} // namespace

const TFormClass& TVisionBox::Class()
{
#define FIELD(name) FormField(#name, &TVisionBox::name)
    static const TFormClass cls{
        u"TVisionBox"_s,
        {FormHandler("Button1Click", &TVisionBox::Button1Click)},
        {FIELD(Label21), FIELD(Panel1),  FIELD(Label1),  FIELD(Label2),  FIELD(Label3),  FIELD(Label4),  FIELD(Label22), FIELD(Panel2),
         FIELD(Label5),  FIELD(Label6),  FIELD(Label7),  FIELD(Label8),  FIELD(Label23), FIELD(Panel3),  FIELD(Label9),  FIELD(Label10),
         FIELD(Label11), FIELD(Label12), FIELD(Label24), FIELD(Panel4),  FIELD(Label13), FIELD(Label14), FIELD(Label15), FIELD(Label16),
         FIELD(Label25), FIELD(Panel5),  FIELD(Label17), FIELD(Label18), FIELD(Label19), FIELD(Label20), FIELD(Button1)}};
#undef FIELD
    return cls;
}

TVisionBox::TVisionBox(TObject* AOwner) : TForm(AOwner)
{
    InitializeForm(Class());
    previews_ = {Panel1, Panel2, Panel3, Panel4, Panel5};
    names_ = {Label21, Label22, Label23, Label24, Label25};
    lines_ = {{{Label1, Label2, Label3, Label4},
               {Label5, Label6, Label7, Label8},
               {Label9, Label10, Label11, Label12},
               {Label13, Label14, Label15, Label16},
               {Label17, Label18, Label19, Label20}}};
    auto* hints = new LineHints(this);
    for (const auto& preview : lines_)
        for (TLabel* line : preview)
            line->installEventFilter(hints);
    // The descriptions are written only while a screen reader listens, and when one starts.
    if (Application)
        Application->SubscribeScreenReader(this, [this] { describeLines(); });
}

TVisionBox::~TVisionBox()
{
    if (VisionBox == this)
        VisionBox = nullptr;
}

void TVisionBox::Button1Click(TObject*)
{
    // Not the main window, so closing hides it; it is shown again as it was.
    Close();
}

void TVisionBox::ShowColors(const TSlotColors& colors)
{
    if (shownOnce_ && colors == colors_)
        return;
    shownOnce_ = true;
    colors_ = colors;
    for (int n = 0; n < PreviewCount; ++n) {
        const std::optional<TVision> vision = PreviewVisions[std::size_t(n)];
        TSlotColors& seen = seen_[std::size_t(n)];
        seen = vision ? SimulateVision(*vision, colors) : colors;
        for (TColorSlot slot : {slText, slLink, slVisitedLink, slActiveLink})
            Line(n, slot)->SetFontColor(seen[slot]);
        // The lines keep ParentColor: they take the panel's colour with it.
        Preview(n)->SetColor(seen[slBackground]);
    }
    describeLines();
    refreshShownHint();
}

TSlotColors TVisionBox::JudgedColors(int n) const
{
    const std::optional<TVision> vision = PreviewVisions[std::size_t(n)];
    return vision ? ContrastColors(*vision, colors_) : colors_;
}

QString TVisionBox::LineHint(const TLabel* line) const
{
    for (int n = 0; n < PreviewCount; ++n)
        for (TColorSlot slot : {slText, slLink, slVisitedLink, slActiveLink})
            if (Line(n, slot) == line)
                return OnLineHint ? OnLineHint(JudgedColors(n), slot) : QString();
    return {};
}

void TVisionBox::ShowLineHint(const TLabel* line, QPoint screen)
{
    hintedLine_ = line;
    QToolTip::showText(screen, LineHint(line), const_cast<TLabel*>(line));
}

void TVisionBox::refreshShownHint()
{
    // A tooltip on show follows the colours and the language; the lines' are the window's only tooltips.
    if (hintedLine_ && QToolTip::isVisible() && isVisible())
        QToolTip::showText(QCursor::pos(), LineHint(hintedLine_), const_cast<TLabel*>(hintedLine_));
}

void TVisionBox::describeLines()
{
    if (!(Application && Application->ScreenReaderActive()))
        return;
    for (int n = 0; n < PreviewCount; ++n)
        for (TColorSlot slot : {slText, slLink, slVisitedLink, slActiveLink})
            Line(n, slot)->setAccessibleDescription(LineHint(Line(n, slot)));
}

void TVisionBox::TextsChanged()
{
    // A screen reader would call a panel nothing, or by the text of its first line.
    for (int n = 0; n < PreviewCount; ++n)
        Preview(n)->setAccessibleName(VisionName(n)->Caption());
    describeLines();
    refreshShownHint();
}

QPoint PlaceBeside(const QRect& owner, const QSize& outer, const QRect& screen)
{
    const auto along = [](int at, int length, int first, int end) { return std::clamp(at, first, std::max(first, end - length)); };
    const int top = along(owner.top(), outer.height(), screen.top(), screen.top() + screen.height());
    const int left = along(owner.left(), outer.width(), screen.left(), screen.left() + screen.width());
    for (const QPoint at : {QPoint(owner.right() + 1, top), QPoint(left, owner.bottom() + 1), QPoint(owner.left() - outer.width(), top)})
        if (screen.contains(QRect(at, outer)))
            return at;
    return {left, top};
}

void TVisionBox::ShowBeside(const QWidget* owner)
{
    if (!placed_ && owner && QGuiApplication::platformName() == u"xcb"_s) {
        placed_ = true;
        // Not framed yet: its frame taken to be as wide as the owner's, which the same window manager drew.
        const QRect frame = owner->frameGeometry();
        const QSize decorations = frame.size() - owner->size();
        const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen)
            move(PlaceBeside(frame, size() + decorations, screen->availableGeometry()));
    }
    Show();
}

void TVisionBox::showEvent(QShowEvent* e)
{
    open_ = true;
    TForm::showEvent(e);
}

void TVisionBox::closeEvent(QCloseEvent* e)
{
    TForm::closeEvent(e);
    if (e->isAccepted())
        open_ = false;
}
