// SPDX-License-Identifier: GPL-3.0-or-later
// The colour-vision window: the page's background and its four lines as readers with each kind of colour
// vision see them, five small previews side by side.
#pragma once

#include "colorhistory.h"
#include "extctrls.h"
#include "forms.h"
#include "stdctrls.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>

class TVisionBox : public TForm {
public:
    explicit TVisionBox(TObject* AOwner);
    ~TVisionBox() override;

    // The previews, normal vision first, then protanopia, deuteranopia, tritanopia and achromatopsia; each
    // panel holds its four lines, and a label over it names its vision.
    TLabel* Label21 = nullptr;
    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label22 = nullptr;
    TPanel* Panel2 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label23 = nullptr;
    TPanel* Panel3 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label10 = nullptr;
    TLabel* Label11 = nullptr;
    TLabel* Label12 = nullptr;
    TLabel* Label24 = nullptr;
    TPanel* Panel4 = nullptr;
    TLabel* Label13 = nullptr;
    TLabel* Label14 = nullptr;
    TLabel* Label15 = nullptr;
    TLabel* Label16 = nullptr;
    TLabel* Label25 = nullptr;
    TPanel* Panel5 = nullptr;
    TLabel* Label17 = nullptr;
    TLabel* Label18 = nullptr;
    TLabel* Label19 = nullptr;
    TLabel* Label20 = nullptr;
    // Close, which Escape presses too.
    TButton* Button1 = nullptr;

    void Button1Click(TObject* Sender);

    static const TFormClass& Class();

    static constexpr int PreviewCount = 5;
    TPanel* Preview(int n) const { return previews_[std::size_t(n)]; }
    TLabel* VisionName(int n) const { return names_[std::size_t(n)]; }
    // A preview's line for the text or a link colour (slText to slActiveLink).
    TLabel* Line(int n, TColorSlot slot) const { return lines_[std::size_t(n)][std::size_t(slot - slText)]; }

    // Shown the first time beside owner on X11, where the program places its windows; a Wayland compositor
    // places them itself. Then as Show.
    void ShowBeside(const QWidget* owner);
    // Shows the five colours as each preview's vision sees them.
    void ShowColors(const TSlotColors& colors);
    // The colours preview n shows.
    const TSlotColors& SeenColors(int n) const { return seen_[std::size_t(n)]; }
    // The colours preview n's contrasts are judged on: as seen, but under achromatopsia the luminance itself.
    TSlotColors JudgedColors(int n) const;
    // Open from its showing until the user closes it; hidden with the main window, it stays open.
    bool Open() const { return open_; }

    // A line's tooltip and its description for screen readers, from the colours its contrasts are judged on
    // (JudgedColors); the main window gives the words.
    std::function<QString(const TSlotColors& seen, TColorSlot line)> OnLineHint;
    QString LineHint(const TLabel* line) const;
    void ShowLineHint(const TLabel* line, QPoint screen);
    // The captions or the words changed: the panels take their visions' names for screen readers, and the
    // descriptions and a tooltip on show are written again.
    void TextsChanged();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void describeLines();
    void refreshShownHint();

    std::array<TPanel*, PreviewCount> previews_{};
    std::array<TLabel*, PreviewCount> names_{};
    std::array<std::array<TLabel*, 4>, PreviewCount> lines_{};
    TSlotColors colors_{};
    std::array<TSlotColors, PreviewCount> seen_{};
    bool shownOnce_ = false;
    bool placed_ = false;
    bool open_ = false;
    const TLabel* hintedLine_ = nullptr;
};

// Made when first asked for, and kept until the program ends.
extern TVisionBox* VisionBox;

// Where a window whose frame is outer goes beside the owner's frame on screen: to its right, else below it,
// else to its left, level with its top or left edge as far as the screen allows; over it only where none
// of the three has room, and then as near its top left as the screen allows. The frame's top left.
QPoint PlaceBeside(const QRect& owner, const QSize& outer, const QRect& screen);
