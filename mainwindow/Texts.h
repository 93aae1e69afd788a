// SPDX-License-Identifier: GPL-3.0-or-later
// Every text the main window writes, in both its languages: the captions the language buttons set, the names
// and descriptions screen readers read, the menu's entries, the notes, the tooltips' words and the pick's
// prompt. A new entry, note or dialog puts its texts here, in a group of its own, as TText constants named
// after what shows them; TForm1::Text gives one in the language on show.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

enum class TLanguage : std::uint8_t { Italian, English };

// One text in both languages.
struct TText {
    QString Italian;
    QString English;

    const QString& In(TLanguage language) const { return language == TLanguage::English ? English : Italian; }
};

// A text that belongs to one control of the window, named as the layout names it.
struct TControlText {
    QString Control;
    TText Text;
};

namespace Texts {

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- the captions of the language switch

// The 17 captions the language buttons write, in the order they write them. The layout holds the Italian
// ones at start, but for the first preview line: it reads "Testo normale." until a language is chosen, and
// "Test normale." after. Two English preview lines end with a full stop and two do not; every English
// caption marks the mnemonic letter of its Italian one.
inline const std::array<TControlText, 17> Captions = {{
    {u"Label1"_s, {u"Test normale."_s, u"Normal text."_s}},
    {u"Label2"_s, {u"Link ad un sito non ancora visitato."_s, u"Link to unvisited site."_s}},
    {u"Label3"_s, {u"Link ad un sito già visitato."_s, u"Link to visited site"_s}},
    {u"Label4"_s, {u"Link attivo."_s, u"Active link"_s}},
    {u"GroupBox2"_s, {u"Valori RGB:"_s, u"RGB values:"_s}},
    {u"Label15"_s, {u"Colori predefiniti:"_s, u"Preset colors:"_s}},
    {u"GroupBox3"_s, {u"Istruzione HTML:"_s, u"HTML instruction:"_s}},
    {u"Button3"_s, {u"&Esci"_s, u"&Exit"_s}},
    {u"GroupBox4"_s, {u"Lingua:"_s, u"Language:"_s}},
    {u"GroupBox5"_s, {u"Comandi:"_s, u"Commands:"_s}},
    {u"Button1"_s, {u"&Copia"_s, u"&Copy"_s}},
    {u"GroupBox1"_s, {u"Anteprima dei colori:"_s, u"Color combination preview:"_s}},
    {u"RadioGroup1"_s, {u"Colore da modificare:"_s, u"Color to edit:"_s}},
    {u"RadioButton1"_s, {u"&Testo normale"_s, u"Normal &text"_s}},
    {u"RadioButton2"_s, {u"&Sito non visitato"_s, u"Unvi&sited link"_s}},
    {u"RadioButton3"_s, {u"Sito già &visitato"_s, u"&Visited link"_s}},
    {u"RadioButton4"_s, {u"&Link attivo"_s, u"Active &link"_s}},
}};

// ---------------------------------------------------------------- screen readers

// Every text a screen reader reads follows the captions.

// The names of the parts of the window that show no caption of their own: without one, a reader would call
// the strip and the box by their group's caption, the preview nothing at all, and the bars by their values.
inline const std::array<TControlText, 6> ReaderNames = {{
    {u"Panel1"_s, {u"Pagina di prova"_s, u"Sample page"_s}},
    {u"Bevel1"_s, {u"Valori attuali"_s, u"Current values"_s}},
    {u"Panel3"_s, {u"Campioni di colore"_s, u"Color swatches"_s}},
    {u"RedBar"_s, {u"Rosso"_s, u"Red"_s}},
    {u"GreenBar"_s, {u"Verde"_s, u"Green"_s}},
    {u"BlueBar"_s, {u"Blu"_s, u"Blue"_s}},
}};

// What the value labels and the tag field are, read after what they show.
inline const std::array<TControlText, 4> ReaderDescriptions = {{
    {u"RLabel"_s, {u"Componente rossa"_s, u"Red component"_s}},
    {u"GLabel"_s, {u"Componente verde"_s, u"Green component"_s}},
    {u"BLabel"_s, {u"Componente blu"_s, u"Blue component"_s}},
    {u"LabelStringa"_s, {u"Tag BODY HTML"_s, u"HTML BODY tag"_s}},
}};

// The swatches' colours in the order of the presets, each read with its hex value: "Navy, #000080". The
// English ones are the CSS names.
inline const std::array<TText, 16> SwatchNames = {{
    {u"Nero"_s, u"Black"_s},
    {u"Marrone"_s, u"Maroon"_s},
    {u"Verde"_s, u"Green"_s},
    {u"Oliva"_s, u"Olive"_s},
    {u"Blu marino"_s, u"Navy"_s},
    {u"Viola"_s, u"Purple"_s},
    {u"Verde acqua"_s, u"Teal"_s},
    {u"Argento"_s, u"Silver"_s},
    {u"Grigio"_s, u"Gray"_s},
    {u"Rosso"_s, u"Red"_s},
    {u"Verde lime"_s, u"Lime"_s},
    {u"Giallo"_s, u"Yellow"_s},
    {u"Blu"_s, u"Blue"_s},
    {u"Fucsia"_s, u"Fuchsia"_s},
    {u"Ciano"_s, u"Aqua"_s},
    {u"Bianco"_s, u"White"_s},
}};

// ---------------------------------------------------------------- a preview line's contrast

// The words of a preview line's tooltip and of its description for screen readers: "Contrast with the
// background 4.72:1, AA; with the normal text 2.44:1, below 3:1". %1 is the ratio, %2 the verdict.
inline const TText AgainstBackground = {u"Contrasto con lo sfondo %1, %2"_s, u"Contrast with the background %1, %2"_s};
inline const TText AgainstText = {u"; con il testo normale %1, %2"_s, u"; with the normal text %1, %2"_s};
inline const TText ContrastAAA = {u"AAA"_s, u"AAA"_s};
inline const TText ContrastAA = {u"AA"_s, u"AA"_s};
inline const TText ContrastFailsAA = {u"non supera AA"_s, u"fails AA"_s};
inline const TText ContrastAtLeast3 = {u"almeno 3:1"_s, u"at least 3:1"_s};
inline const TText ContrastBelow3 = {u"sotto 3:1"_s, u"below 3:1"_s};
// The ratio's decimal separator: "4,72:1", "4.72:1".
inline const TText DecimalSeparator = {u","_s, u"."_s};

// ---------------------------------------------------------------- the menu of the tag field and the preview

// Named after the entries that show them.
inline const TText CopyTagItem = {u"Copia il tag"_s, u"Copy tag"_s};
// The colours in the forms other tools read, in a submenu of their own.
inline const TText CopyAsItem = {u"Copia come"_s, u"Copy as"_s};
inline const TText CopyCssItem = {u"Regole CSS"_s, u"CSS rules"_s};
inline const TText CopyCustomPropertiesItem = {u"Proprietà personalizzate CSS"_s, u"CSS custom properties"_s};
inline const TText CopyScssItem = {u"Variabili SCSS"_s, u"SCSS variables"_s};
inline const TText CopyJsonItem = {u"JSON"_s, u"JSON"_s};
inline const TText PasteItem = {u"Incolla i colori"_s, u"Paste colors"_s};
inline const TText EnterColorItem = {u"Inserisci un colore…"_s, u"Enter a color…"_s};
inline const TText PickItem = {u"Preleva dallo schermo"_s, u"Pick from screen"_s};
inline const TText UndoItem = {u"Annulla"_s, u"Undo"_s};
inline const TText RedoItem = {u"Ripeti"_s, u"Redo"_s};

// ---------------------------------------------------------------- the notes under the tag field

// Why a paste or a drop changed nothing.
inline const TText NoColor = {u"Nessun colore nel testo."_s, u"No color in the text."_s};
inline const TText UnknownColor = {u"Colore sconosciuto nel testo."_s, u"Unknown color in the text."_s};
inline const TText MalformedColor = {u"Colore scritto in modo non valido."_s, u"A color in the text is not written correctly."_s};
inline const TText TransparentColor = {u"Colore trasparente: i colori di una pagina sono opachi."_s,
                                       u"Transparent color: a page's colors are opaque."_s};
inline const TText RepeatedAttribute = {u"Un attributo del tag è ripetuto."_s, u"An attribute of the tag is repeated."_s};
inline const TText TooLarge = {u"Testo troppo lungo: oltre 1 MB."_s, u"Text too long: over 1 MB."_s};
// A dropped or opened file past the window's limit for files (WindowFileLimits), which is larger than a paste's.
inline const TText FileTooLarge = {u"File troppo grande: oltre 4 MB."_s, u"File too large: over 4 MB."_s};
inline const TText NotText = {u"Non è testo."_s, u"This is not text."_s};
inline const TText TooComplex = {u"Pagina troppo complessa da leggere."_s, u"Page too complex to read."_s};
// Why a paste found nothing to read.
inline const TText ClipboardSilent = {u"Gli appunti non rispondono."_s, u"The clipboard does not answer."_s};
inline const TText ClipboardHoldsNoText = {u"Negli appunti non c'è testo."_s, u"The clipboard holds no text."_s};
// Why a dropped file was not read.
inline const TText NotAFile = {u"Non è un file normale."_s, u"Not a regular file."_s};
inline const TText CannotRead = {u"Impossibile leggere il file."_s, u"The file cannot be read."_s};
// A page's style sheets that were not read: the colours read without them, or none read. On the web they are
// never fetched; others are past the reading's limits, or named by a text without a folder. %1 is how many.
inline const TText ReadWithoutWebSheet = {u"Letti i colori senza 1 foglio di stile dal web."_s,
                                          u"Colors read without 1 style sheet from the web."_s};
inline const TText ReadWithoutWebSheets = {u"Letti i colori senza %1 fogli di stile dal web."_s,
                                           u"Colors read without %1 style sheets from the web."_s};
inline const TText ReadWithoutSheet = {u"Letti i colori senza 1 foglio di stile che qui non si può leggere."_s,
                                       u"Colors read without 1 style sheet that cannot be read here."_s};
inline const TText ReadWithoutSheets = {u"Letti i colori senza %1 fogli di stile che qui non si possono leggere."_s,
                                        u"Colors read without %1 style sheets that cannot be read here."_s};
inline const TText NoColorWithoutWebSheet = {u"Nessun colore letto: 1 foglio di stile dal web non è stato letto."_s,
                                             u"No color read: 1 style sheet from the web was not read."_s};
inline const TText NoColorWithoutWebSheets = {u"Nessun colore letto: %1 fogli di stile dal web non sono stati letti."_s,
                                              u"No color read: %1 style sheets from the web were not read."_s};
inline const TText NoColorWithoutSheet = {u"Nessun colore letto: 1 foglio di stile qui non si può leggere."_s,
                                          u"No color read: 1 style sheet cannot be read here."_s};
inline const TText NoColorWithoutSheets = {u"Nessun colore letto: %1 fogli di stile qui non si possono leggere."_s,
                                           u"No color read: %1 style sheets cannot be read here."_s};
// Why a pick gave no colour.
inline const TText NoPicker = {u"Nessun servizio per prelevare un colore dallo schermo."_s,
                               u"No service to pick a color from the screen."_s};
inline const TText PickHeld = {u"Un altro programma ha bloccato mouse e tastiera."_s, u"Another program holds the mouse and keyboard."_s};

// ---------------------------------------------------------------- the typed colour

// The dialog that "Enter a color…" opens: its title, what screen readers hear of it, its parts.
inline const TText ColorEntryTitle = {u"Inserisci un colore"_s, u"Enter a color"_s};
inline const TText ColorEntryDescription = {u"Invio mette il colore scritto nel colore da modificare, Esc annulla."_s,
                                            u"Enter puts the color written in the color being edited, Escape cancels."_s};
inline const TText ColorEntryPrompt = {u"Colore (#RRGGBB, nome, rgb(), hsl()):"_s, u"Color (#RRGGBB, name, rgb(), hsl()):"_s};
inline const TText ColorEntryField = {u"Colore"_s, u"Color"_s};
inline const TText ColorEntrySample = {u"Campione"_s, u"Sample"_s};
inline const TText ColorEntryNoSample = {u"Nessun colore"_s, u"No color"_s};
inline const TText ColorEntryOk = {u"OK"_s, u"OK"_s};
inline const TText ColorEntryCancel = {u"Annulla"_s, u"Cancel"_s};
// The menu of its line field.
inline const TText ColorEntryUndo = {u"Annulla"_s, u"Undo"_s};
inline const TText ColorEntryRedo = {u"Ripeti"_s, u"Redo"_s};
inline const TText ColorEntryCut = {u"Taglia"_s, u"Cut"_s};
inline const TText ColorEntryCopy = {u"Copia"_s, u"Copy"_s};
inline const TText ColorEntryPaste = {u"Incolla"_s, u"Paste"_s};
inline const TText ColorEntryDelete = {u"Elimina"_s, u"Delete"_s};
inline const TText ColorEntrySelectAll = {u"Seleziona tutto"_s, u"Select All"_s};
// A paste longer than the field holds.
inline const TText ColorEntryPasteCut = {u"Testo incollato tagliato: il campo tiene al massimo 32767 caratteri."_s,
                                         u"Pasted text cut: the field holds at most 32767 characters."_s};
// Why the text written is no colour; a transparent one says TransparentColor.
inline const TText ColorEntryEmpty = {u"Scrivi un colore."_s, u"Type a color."_s};
inline const TText ColorEntryUnknown = {u"Colore sconosciuto: scrivi #RGB, #RRGGBB, RRGGBB, un nome CSS, rgb() o hsl()."_s,
                                        u"Unknown color: write #RGB, #RRGGBB, RRGGBB, a CSS name, rgb() or hsl()."_s};
inline const TText ColorEntryMalformed = {
    u"Colore scritto in modo non valido: rgb() vuole tre numeri o tre percentuali, hsl() una tinta, una saturazione e una luminosità."_s,
    u"Color not written correctly: rgb() takes three numbers or three percentages, hsl() a hue, a saturation and a lightness."_s};

// ---------------------------------------------------------------- the screen pick

// What screen readers hear while a pick is under way.
inline const TText PickPrompt = {u"Preleva un colore: fai clic sullo schermo, Esc annulla"_s,
                                 u"Pick a color: click on the screen, Escape cancels"_s};

// ---------------------------------------------------------------- the page as other readers see it, and its fixes

// The menu's entries, named after the entries that show them. The entries of the submenu that fixes one
// line are the preview lines' own captions.
inline const TText VisionItem = {u"Simula la visione dei colori…"_s, u"Simulate color vision…"_s};
inline const TText FixAllAAItem = {u"Correggi tutto (AA)"_s, u"Fix all (AA)"_s};
inline const TText FixAllAAAItem = {u"Correggi tutto (AAA)"_s, u"Fix all (AAA)"_s};
inline const TText FixLineItem = {u"Correggi una riga (AA)"_s, u"Fix one line (AA)"_s};
// First in the menu that the right button opens on a preview line: the fix of that line.
inline const TText FixThisLineItem = {u"Correggi questa riga (AA)"_s, u"Fix this line (AA)"_s};
// Why a fix left a line as it was: against this background no colour reaches the level's ratio.
inline const TText CannotFixAA = {u"Nessun colore raggiunge 4,5:1 su questo sfondo."_s, u"No color reaches 4.5:1 on this background."_s};
inline const TText CannotFixAAA = {u"Nessun colore raggiunge 7:1 su questo sfondo."_s, u"No color reaches 7:1 on this background."_s};

// The colour-vision window: its caption, the names of its previews and its button, named as its layout
// names them. Its preview lines read as the main window's.
inline const TText VisionBoxCaption = {u"Visione dei colori"_s, u"Color vision"_s};
inline const std::array<TControlText, 6> VisionCaptions = {{
    {u"Label21"_s, {u"Normale"_s, u"Normal"_s}},
    {u"Label22"_s, {u"Protanopia"_s, u"Protanopia"_s}},
    {u"Label23"_s, {u"Deuteranopia"_s, u"Deuteranopia"_s}},
    {u"Label24"_s, {u"Tritanopia"_s, u"Tritanopia"_s}},
    {u"Label25"_s, {u"Acromatopsia"_s, u"Achromatopsia"_s}},
    {u"Button1"_s, {u"&Chiudi"_s, u"&Close"_s}},
}};

} // namespace Texts
