// SPDX-License-Identifier: GPL-3.0-or-later
// Where the parts of a scroll bar are (arrows, trough, thumb), asked of the style that draws it,
// in the bar's own coordinates: the places a user's pointer goes to.
#pragma once

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

// The style's idea of the bar's parts, as the bar itself asks for them.
inline QRect ScrollBarPart(const QScrollBar* bar, QStyle::SubControl part, int position)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = position;
    opt.sliderValue = position;
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
}

inline QRect ScrollBarPart(const QScrollBar* bar, QStyle::SubControl part)
{
    return ScrollBarPart(bar, part, bar->sliderPosition());
}
