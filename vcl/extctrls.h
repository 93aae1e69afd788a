// SPDX-License-Identifier: GPL-3.0-or-later
// Panels, bevels, images and shapes.
#pragma once

#include "controls.h"
#include "stdctrls.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

// A rectangle filled with its colour inside optional outer and inner bevels of BevelWidth
// pixels and an optional single-line border outside them.
class TPanel : public QFrame, public TControl {
public:
    explicit TPanel(QWidget* parent);
    bool AcceptsControls() const override { return true; }
    QPoint ClientOrigin() const override;
    bool SetProperty(const QString& name, const TValue& value) override;

protected:
    bool FillsBackground() const override { return true; }
    std::optional<TColor> TextGround() const override;
    void CaptionChanged() override;
    void paintEvent(QPaintEvent*) override;

private:
    TPanelBevel bevelOuter_ = bvRaised;
    TPanelBevel bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TBorderStyle borderStyle_ = bsNone;
    TAlignment alignment_ = taCenter;
};

// A sunken or raised box or line, not filled.
class TBevel : public QFrame, public TControl {
public:
    explicit TBevel(QWidget* parent);
    bool IsWindowed() const override { return false; }
    bool SetProperty(const QString& name, const TValue& value) override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    enum Shape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine } shape_ = bsBox;
    bool lowered_ = true;
};

// Draws its picture at its own top-left corner in the picture's size.
class TImage : public QLabel, public TControl {
public:
    explicit TImage(QWidget* parent);
    bool IsWindowed() const override { return false; }
    const QPixmap& Picture() const { return picture_; }
    void SetPicture(const QPixmap& picture);
    bool SetProperty(const QString& name, const TValue& value) override;
    void Loaded() override;

protected:
    // On a scaled screen the picture is drawn from a sharper rendering where the resources have one.
    void paintEvent(QPaintEvent* e) override;

private:
    const QPixmap* renderingFor(qreal dpr);
    QPixmap picture_;
    bool autoSize_ = false;
    QString hiDpiName_;
    std::vector<std::pair<int, QPixmap>> renderings_;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// A rectangle outlined with its pen and filled with its brush; OnMouseDown for any button. A screen
// reader says its accessible name (setAccessibleName, or AccessibleName in the layout), or else its
// colour as #RRGGBB.
class TShape : public QWidget, public TControl {
public:
    explicit TShape(QWidget* parent);
    TMouseEvent OnMouseDown;

    TColor BrushColor() const { return brushColor_; }
    // A press with the left button in the middle, as the accessibility bus's press action asks for.
    void PressForAccessibility();
    bool IsWindowed() const override { return false; }
    bool SetProperty(const QString& name, const TValue& value) override;
    bool SetEvent(const QString& name, const THandler& handler) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void press(QMouseEvent* e, bool doubleClick);
    TShapeType shape_ = stRectangle;
    TColor penColor_ = clBlack;
    int penWidth_ = 1;
    TColor brushColor_ = clWhite;
    bool brushSolid_ = true;
};
