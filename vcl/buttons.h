// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap button: a push button with a glyph beside its caption.
#pragma once

#include "stdctrls.h"

#include <QIcon>

enum TBitBtnKind { bkCustom, bkOK };

class TBitBtn : public TButton {
public:
    explicit TBitBtn(QWidget* parent);
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind kind);
    int Margin() const { return margin_; }
    int Spacing() const { return spacing_; }
    bool SetProperty(const QString& name, const TValue& value) override;

    // The glyph of the kind, with its greyed image for the disabled state.
    static QIcon StandardGlyph(TBitBtnKind kind);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TBitBtnKind kind_ = bkCustom;
    QIcon glyph_;
    int margin_ = -1;
    int spacing_ = 4;
};
