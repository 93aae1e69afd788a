// SPDX-License-Identifier: GPL-3.0-or-later
// What the program shows, written down once for the tests and never taken from the program's own
// tables: the tag at start, a tag worked out from five colours, and the captions of both languages.
#pragma once

#include "colortext.h"

#include <QString>

#include <cstdint>

using namespace Qt::StringLiterals;

// Silver page, black text, blue links, purple visited links, red active links.
inline const QString DefaultTag = u"<BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s;

// What the main window shows: its tag, and its bars and value labels as "171 205 239 / 171 205 239".
// Templates on the form, so that tests without the windows can include this file too.
template <class TMainForm> QString ShownTag(const TMainForm* form)
{
    return form->LabelStringa->Caption();
}
template <class TMainForm> QString ShownComponents(const TMainForm* form)
{
    return u"%1 %2 %3 / %4 %5 %6"_s.arg(form->RedBar->Position())
        .arg(form->GreenBar->Position())
        .arg(form->BlueBar->Position())
        .arg(form->RLabel->Caption(), form->GLabel->Caption(), form->BLabel->Caption());
}

// The tag for five colours, in the order the attributes stand in it.
inline QString ExpectedBodyTag(std::int32_t background, std::int32_t text, std::int32_t link, std::int32_t visited, std::int32_t active)
{
    return u"<BODY BGCOLOR=#"_s + HtmlHex(background) + u" TEXT=#"_s + HtmlHex(text) + u" LINK=#"_s + HtmlHex(link) + u" VLINK=#"_s +
           HtmlHex(visited) + u" ALINK=#"_s + HtmlHex(active) + u">"_s;
}

// The sixteen swatches in their order, by the names and the #RRGGBB forms HTML gives their colours.
struct SwatchText {
    const char* name;
    const char* html;
};

inline const SwatchText SwatchTexts[] = {
    {"Black", "000000"}, {"Maroon", "800000"},  {"Green", "008000"}, {"Olive", "808000"}, {"Navy", "000080"}, {"Purple", "800080"},
    {"Teal", "008080"},  {"Silver", "C0C0C0"},  {"Gray", "808080"},  {"Red", "FF0000"},   {"Lime", "00FF00"}, {"Yellow", "FFFF00"},
    {"Blue", "0000FF"},  {"Fuchsia", "FF00FF"}, {"Aqua", "00FFFF"},  {"White", "FFFFFF"},
};

// The seventeen captions the language buttons set, by control, with their mnemonic marks. At start the
// layout's captions stand, which are the Italian ones but for the first preview line.
struct CaptionText {
    const char* control;
    QString italian;
    QString english;
};

inline const QString LayoutFirstLine = u"Testo normale."_s;

inline const CaptionText CaptionTexts[] = {
    {"Label1", u"Test normale."_s, u"Normal text."_s},
    {"Label2", u"Link ad un sito non ancora visitato."_s, u"Link to unvisited site."_s},
    {"Label3", u"Link ad un sito gi\u00E0 visitato."_s, u"Link to visited site"_s},
    {"Label4", u"Link attivo."_s, u"Active link"_s},
    {"GroupBox2", u"Valori RGB:"_s, u"RGB values:"_s},
    {"Label15", u"Colori predefiniti:"_s, u"Preset colors:"_s},
    {"GroupBox3", u"Istruzione HTML:"_s, u"HTML instruction:"_s},
    {"Button3", u"&Esci"_s, u"&Exit"_s},
    {"GroupBox4", u"Lingua:"_s, u"Language:"_s},
    {"GroupBox5", u"Comandi:"_s, u"Commands:"_s},
    {"Button1", u"&Copia"_s, u"&Copy"_s},
    {"GroupBox1", u"Anteprima dei colori:"_s, u"Color combination preview:"_s},
    {"RadioGroup1", u"Colore da modificare:"_s, u"Color to edit:"_s},
    {"RadioButton1", u"&Testo normale"_s, u"Normal &text"_s},
    {"RadioButton2", u"&Sito non visitato"_s, u"Unvi&sited link"_s},
    {"RadioButton3", u"Sito gi\u00E0 &visitato"_s, u"&Visited link"_s},
    {"RadioButton4", u"&Link attivo"_s, u"Active &link"_s},
};
