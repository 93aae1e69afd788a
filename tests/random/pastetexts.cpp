// SPDX-License-Identifier: GPL-3.0-or-later
#include "pastetexts.h"

#include "randomuse.h"

using namespace Qt::StringLiterals;

namespace {

// A colour written as people write them; the names are CSS's.
QString writtenColor(Rng& rng, TColor& c, bool spacesAllowed)
{
    // The list mixes upper and lower case, so the reader of the text has to match names without
    // regard to case.
    static const QList<QPair<QString, TColor>> names = {{u"black"_s, rgbColor(0, 0, 0)},
                                                        {u"White"_s, rgbColor(255, 255, 255)},
                                                        {u"navy"_s, rgbColor(0, 0, 128)},
                                                        {u"TEAL"_s, rgbColor(0, 128, 128)},
                                                        {u"olive"_s, rgbColor(128, 128, 0)},
                                                        {u"orange"_s, rgbColor(255, 165, 0)},
                                                        {u"RebeccaPurple"_s, rgbColor(102, 51, 153)},
                                                        {u"gold"_s, rgbColor(255, 215, 0)},
                                                        {u"lime"_s, rgbColor(0, 255, 0)}};
    // Three declarators in one statement are evaluated left to right, so the same seed gives the
    // same colour with every compiler; three calls as arguments of one function would have no
    // fixed order. They are drawn even where a name is picked below, which then replaces them.
    const int r = rng.below(256), g = rng.below(256), b = rng.below(256);
    c = rgbColor(r, g, b);
    // Without spaces only cases 0 to 2 can come up, two hex forms and a name. None of these holds
    // a blank, so the value can also stand unquoted in a tag.
    switch (rng.below(spacesAllowed ? 5 : 3)) {
    case 0: return hexOf(c);
    case 1: return hexOf(c).toLower();
    case 2: {
        const auto& [name, value] = rng.pick(names);
        c = value;
        return name;
    }
    case 3: return u"rgb(%1, %2, %3)"_s.arg(r).arg(g).arg(b);
    default: return u"rgb(%1 %2 %3)"_s.arg(r).arg(g).arg(b);
    }
}

} // namespace

// Picks one of five kinds evenly and records the expected result while it builds the text. Kinds 3
// and 4 both land in the default branch, so about two texts in five are meant to change nothing.
PasteText randomPasteText(Rng& rng)
{
    PasteText p;
    // Indexed by slot number, as is p.named, so the order here must follow that of TColorSlot.
    static const char* const attributes[SlotCount] = {"bgcolor", "text", "link", "vlink", "alink"};
    switch (rng.below(5)) {
    case 0: {
        p.oneColor = true;
        p.text = (rng.percent(30) ? u"  "_s : QString()) + writtenColor(rng, p.color, true) + (rng.percent(30) ? u"\n"_s : QString());
        break;
    }
    case 1: {
        // A tag naming some of the five, in any order, case and quoting.
        QStringList parts;
        for (int slot = 0; slot < SlotCount; ++slot) {
            // All five may be skipped; the tag is then a bare "<body >", p.named stays empty and
            // changes() is false.
            if (!rng.percent(60))
                continue;
            const int quoting = rng.below(3);
            TColor c;
            // Attributes are read by HTML's legacy colour rules, which read rgb() otherwise than CSS does.
            const QString value = writtenColor(rng, c, false);
            QString name = QString::fromLatin1(attributes[slot]);
            if (rng.percent(50))
                name = name.toUpper();
            const QString quote = quoting == 1 ? u"\""_s : quoting == 2 ? u"'"_s : QString();
            // Inserting at a random place from 0 to the current size shuffles the attributes while
            // the loop still runs in slot order.
            parts.insert(rng.below(int(parts.size()) + 1), name + u'=' + quote + value + quote);
            p.named[std::size_t(slot)] = c;
        }
        p.text = u"<body "_s + parts.join(u' ') + u'>';
        if (rng.percent(30))
            p.text = u"<!doctype html><html><head><title>Page</title></head>"_s + p.text + u"<p>Text</p></body></html>"_s;
        break;
    }
    case 2: {
        // CSS rules for some of the five.
        TColor c;
        // The one c serves every rule below, so each value is copied into p.named before the next
        // call overwrites it.
        QString css;
        if (rng.percent(60)) {
            css += u"body { background-color: %1; }\n"_s.arg(writtenColor(rng, c, true));
            p.named[slBackground] = c;
        }
        if (rng.percent(60)) {
            css += u"body{color:%1}\n"_s.arg(writtenColor(rng, c, true));
            p.named[slText] = c;
        }
        const struct {
            const char* selector;
            TColorSlot slot;
        } links[] = {{"a:link", slLink}, {"a:visited", slVisitedLink}, {"a:active", slActiveLink}};
        for (const auto& l : links)
            if (rng.percent(50)) {
                css += u"%1 { color: %2 }\n"_s.arg(QString::fromLatin1(l.selector), writtenColor(rng, c, true));
                p.named[l.slot] = c;
            }
        // An active link is still unvisited: a:link colours it where no a:active follows.
        if (p.named[slLink] && !p.named[slActiveLink])
            p.named[slActiveLink] = p.named[slLink];
        // With no rule drawn (0.4 * 0.4 * 0.5 * 0.5 * 0.5, about 2 in 100) the text colours only
        // paragraphs, which is none of the five slots, so nothing is expected to change.
        p.text = css.isEmpty() ? u"p { color: red }"_s : css;
        break;
    }
    default: {
        static const QList<QString> nothing = {u"hello, world"_s, u"#12345"_s,           u"rgb(1,2)"_s,           QString(),
                                               u"<body>"_s,       u"p { color: red }"_s, u"rgba(0, 0, 0, 0.5)"_s, u"transparent"_s,
                                               u"<b>bold</b>"_s};
        if (rng.percent(70)) {
            p.text = rng.pick(nothing);
        } else {
            // The length is drawn once, in the initialiser; the characters are printable ASCII,
            // from space to tilde.
            for (int i = rng.between(1, 30); i > 0; --i)
                p.text += QChar(char16_t(rng.between(32, 126)));
            // A random string may happen to be a colour; it is not one this way.
            p.text = u"?"_s + p.text;
        }
        break;
    }
    }
    return p;
}
