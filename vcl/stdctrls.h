// SPDX-License-Identifier: GPL-3.0-or-later
// The standard controls: labels, group boxes, scroll bars, radio buttons and push buttons.
#pragma once

#include "controls.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Fills its rectangle with its colour and draws its caption as plain text, broken at spaces
// where the caption is wider than the label. With AutoSize it takes the size of its caption
// on one line, keeping its left edge.
class TLabel : public QLabel, public TControl {
public:
    explicit TLabel(QWidget* parent);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    // With WordWrap, AutoSize keeps the width and takes the height of the broken caption.
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    bool IsWindowed() const override { return false; }
    bool SetProperty(const QString& name, const TValue& value) override;
    void Loaded() override;
    void SettleSize() const override;

protected:
    void CaptionChanged() override;
    bool FillsBackground() const override { return true; }
    std::optional<TColor> TextGround() const override { return Color(); }

private:
    // While its window is hidden, AutoSize measures the caption only when the size is read or the
    // window is shown or drawn: measuring loads the font and its glyphs, which a window that start-up
    // builds hidden may never need. (Read through QWidget alone, the size is the old one until then.)
    void adjustBounds();
    void measure();
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool sizePending_ = false;
};

// An etched frame whose top edge runs through the middle of the caption's line,
// the caption 8 pixels from the left on the box's colour.
class TGroupBox : public QGroupBox, public TControl {
public:
    explicit TGroupBox(QWidget* parent);
    bool AcceptsControls() const override { return true; }
    bool DialogChar(QChar letter) override;
    bool SetProperty(const QString& name, const TValue& value) override;

protected:
    void CaptionChanged() override;
    bool FillsBackground() const override { return true; }
    std::optional<TColor> TextGround() const override { return Color(); }
    void paintEvent(QPaintEvent*) override;
    void focusInEvent(QFocusEvent* e) override;
};

// A radio group without items: the look of a group box, used as a captioned frame.
class TRadioGroup : public TGroupBox {
public:
    using TGroupBox::TGroupBox;
    bool SetProperty(const QString& name, const TValue& value) override;
};

// A scroll bar that speaks the class library's notifications: for every step, every thumb
// position and the end of every action it calls OnScroll with the new position before it
// moves there, and takes the position the handler leaves. Writing Position is silent.
class TScrollBar : public QScrollBar, public TControl {
public:
    explicit TScrollBar(QWidget* parent);
    TScrollEvent OnScroll;

    int Position() const { return value(); }
    void SetPosition(int position);
    void SetParams(int position, int min, int max);
    bool WantsArrowKeys() const override { return true; }
    bool SetProperty(const QString& name, const TValue& value) override;
    bool SetEvent(const QString& name, const THandler& handler) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void onAction(int action);
    void onSliderReleased();
    // Calls OnScroll with the clamped position and returns what the handler left, clamped again.
    int scroll(TScrollCode code, int position);
    void endScroll();
    bool pressActive_ = false;
    int wheelRemainder_ = 0;
};

// Exclusive with the radio buttons of the same parent and nothing else; a tab stop exactly
// while checked; OnClick only when it turns from unchecked to checked. Focus that arrives other
// than by a mouse press checks it.
class TRadioButton : public QRadioButton, public TControl {
public:
    explicit TRadioButton(QWidget* parent);
    TNotifyEvent OnClick;

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);
    void Click() override { SetChecked(true); }
    bool DialogChar(QChar letter) override;
    bool SetProperty(const QString& name, const TValue& value) override;
    bool SetEvent(const QString& name, const THandler& handler) override;

protected:
    void CaptionChanged() override;
    std::optional<TColor> TextGround() const override { return ColorBehind(); }
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;
    void focusInEvent(QFocusEvent* e) override;
};

// A push button with its caption centred. Clicked by the mouse, by Space or Enter while it has
// the focus, and by its mnemonic letter without taking the focus.
class TButton : public QPushButton, public TControl {
public:
    explicit TButton(QWidget* parent);
    TNotifyEvent OnClick;

    bool Default() const { return default_; }
    void SetDefault(bool d) { default_ = d; }
    bool Cancel() const { return cancel_; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }
    bool IsPushButton() const override { return true; }
    void Click() override { click(); }
    bool DialogChar(QChar letter) override;
    bool SetProperty(const QString& name, const TValue& value) override;
    bool SetEvent(const QString& name, const THandler& handler) override;

protected:
    void CaptionChanged() override;
    // The style draws the face in the button face colour, whatever the control's colour.
    std::optional<TColor> TextGround() const override { return clBtnFace; }

private:
    void onClicked();
    bool default_ = false;
    bool cancel_ = false;
    TModalResult modalResult_ = mrNone;
};
