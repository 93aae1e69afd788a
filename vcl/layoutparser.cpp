// SPDX-License-Identifier: GPL-3.0-or-later
#include "layoutparser.h"

#include "asciitext.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Turns a layout's text into its tree in one forward pass by recursive descent. ParseLayout makes
// a Parser, parseRoot reads the outermost object, and parseObject calls itself for nested objects
// and value() for the right side of a property. The methods share one cursor: pos_, and line_ for
// the line it stands on, so code that moves pos_ past a line break must count it. Errors leave
// through fail, which throws, so a half-read tree is not returned.
class Parser {
public:
    Parser(const QString& resource, const QString& text) : resource_(resource), text_(text) {}

    TLayoutObject parseRoot()
    {
        TLayoutObject root = parseObject();
        skipSpace();
        if (pos_ < text_.size())
            fail(word(), u"text after the last 'end'"_s);
        return root;
    }

    // Callers that pass word() have it evaluated before the body reads line_, so the line reported
    // is that of the word named, even when blank lines were skipped to reach it.
    [[noreturn]] void fail(const QString& w, const QString& why) const
    {
        throw ELayoutError(DescribeLayoutError(resource_, line_, w, why));
    }

private:
    TLayoutObject parseObject()
    {
        expectWord(u"object"_s);
        TLayoutObject node;
        node.line = line_;
        node.name = identifier(u"an object name"_s);
        expectChar(u':');
        node.className = identifier(u"a class name"_s);
        for (;;) {
            skipSpace();
            const QString w = peekWord();
            // The whole word is compared, case included, so a property called 'endless' does not
            // close the object.
            if (w == u"end") {
                pos_ += w.size();
                return node;
            }
            if (w == u"object") {
                // The nested call consumes its own 'end', so the next 'end' this loop meets is
                // this object's.
                node.children.push_back(parseObject());
                continue;
            }
            if (w.isEmpty())
                fail(word(), pos_ >= text_.size() ? u"the layout ends before 'end'"_s : u"expected a property, an object or 'end'"_s);
            TLayoutProperty p;
            // skipSpace has already run, so this is the line of the property's name, even if its
            // value starts further down.
            p.line = line_;
            p.name = identifier(u"a property name"_s);
            expectChar(u'=');
            p.value = value();
            node.properties.push_back(std::move(p));
        }
    }

    TValue value()
    {
        skipSpace();
        TValue v;
        if (pos_ >= text_.size())
            fail(QString(), u"expected a value"_s);
        // The first character alone chooses the kind. It is left unread for strings, numbers and
        // identifiers, whose readers need it, while the opening '[' or '{' is consumed here.
        const QChar c = text_[pos_];
        if (c == u'\'' || c == u'#') {
            v.kind = TValue::String;
            v.text = string();
        } else if (c == u'-' || c.isDigit() || c == u'$') {
            v.kind = TValue::Integer;
            v.integer = integer();
        } else if (c == u'[') {
            ++pos_;
            v.kind = TValue::Set;
            skipSpace();
            // "[]" is an empty set; after a comma another member must follow, so "[fsBold,]"
            // fails.
            if (peek() != u']') {
                for (;;) {
                    v.items << identifier(u"a set member"_s);
                    skipSpace();
                    if (peek() == u',') {
                        ++pos_;
                        continue;
                    }
                    break;
                }
            }
            expectChar(u']');
        } else if (c == u'{') {
            ++pos_;
            v.kind = TValue::Binary;
            v.data = binary();
        } else if (c.isLetter() || c == u'_') {
            v.kind = TValue::Ident;
            v.text = identifier(u"a value"_s);
        } else {
            fail(QString(c), u"expected a value"_s);
        }
        return v;
    }

    // Hexadecimal digits up to '}', two to a byte, with line breaks and spaces anywhere between them.
    // Pictures make up most of a layout's text, so the digits are decoded in one pass.
    QByteArray binary()
    {
        const qsizetype close = text_.indexOf(u'}', pos_);
        const qsizetype end = close < 0 ? text_.size() : close;
        // Two characters make at most one byte, so this is an upper bound, cut to size at the end.
        // "FF 0", a line break and "1" are six characters: three bytes are reserved and two, FF
        // 01, are kept.
        QByteArray data((end - pos_) / 2, Qt::Uninitialized);
        char* out = data.data();
        int high = -1;
        const QChar* const text = text_.constData();
        for (; pos_ < end; ++pos_) {
            const char16_t h = text[pos_].unicode();
            // The range is tested before narrowing to char: U+0141 would otherwise become 0x41 and
            // pass for the digit 'A'.
            const int digit = h < 0x80 ? HexDigitValue(char(h)) : -1;
            if (digit >= 0) {
                // high holds the first digit of a pair, or -1 when none waits; it survives spaces
                // and line breaks. For "3F", 3 waits and 3 << 4 | 15 gives 63.
                if (high < 0) {
                    high = digit;
                } else {
                    *out++ = char(high << 4 | digit);
                    high = -1;
                }
            } else if (h == u'\n') {
                ++line_;
            } else if (!text[pos_].isSpace()) {
                fail(QString(text[pos_]), u"expected hexadecimal digits in binary data"_s);
            }
        }
        expectChar(u'}');
        if (high >= 0)
            fail(u"}"_s, u"binary data has an odd number of digits"_s);
        data.truncate(out - data.constData());
        return data;
    }

    // 'text', with '' for a quote and #nnn for a character by number; pieces join directly or with '+'.
    QString string()
    {
        QString out;
        // Each turn reads one piece and then looks for another: 'It''s'#13#10 + 'x' becomes It's,
        // a carriage return, a line feed and x in one string.
        for (;;) {
            if (peek() == u'\'') {
                ++pos_;
                for (;;) {
                    if (pos_ >= text_.size() || text_[pos_] == u'\n')
                        fail(out, u"the string is not closed on its line"_s);
                    if (text_[pos_] == u'\'') {
                        // In '''' the first quote opens, the middle two add one quote and the last
                        // closes.
                        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\'') {
                            out += u'\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    out += text_[pos_++];
                }
            } else if (peek() == u'#') {
                ++pos_;
                // integer() also takes a sign and '$', so #$41 is 'A' and a negative number has to
                // be refused below.
                const qint64 code = integer();
                if (code < 0 || code > 0x10FFFF)
                    fail(QString::number(code), u"not a character number"_s);
                const char32_t ch = char32_t(code);
                // A number above 0xFFFF becomes two UTF-16 code units.
                out += QString::fromUcs4(&ch, 1);
            } else {
                fail(word(), u"expected a string"_s);
            }
            if (peek() == u'\'' || peek() == u'#')
                continue;
            // The search for '+' may cross line breaks. Without one, position and line go back
            // together; restoring pos_ alone would make the caller count those breaks twice.
            const qsizetype save = pos_;
            const int saveLine = line_;
            skipSpace();
            if (peek() == u'+') {
                ++pos_;
                skipSpace();
                continue;
            }
            pos_ = save;
            line_ = saveLine;
            return out;
        }
    }

    qint64 integer()
    {
        skipSpace();
        const qsizetype start = pos_;
        bool negative = false;
        if (peek() == u'-') {
            negative = true;
            ++pos_;
        }
        int base = 10;
        if (peek() == u'$') {
            base = 16;
            ++pos_;
        }
        const qsizetype digits = pos_;
        while (pos_ < text_.size() && (base == 16 ? isHex(text_[pos_]) : text_[pos_].isDigit()))
            ++pos_;
        bool ok = false;
        // The sign is left out of the conversion, so v is not negative and negating it cannot
        // overflow. No digits, or a number beyond 64 bits, clears ok.
        const qint64 v = text_.mid(digits, pos_ - digits).toLongLong(&ok, base);
        // A number must not run into a word: "12px" stops at 'p' and is reported as '12p'.
        if (!ok || (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == u'_')))
            fail(text_.mid(start, std::max<qsizetype>(1, pos_ - start + 1)).trimmed(), u"not a number"_s);
        return negative ? -v : v;
    }

    QString identifier(const QString& what)
    {
        skipSpace();
        const QString w = peekWord();
        if (w.isEmpty() || w.front().isDigit())
            fail(word(), u"expected "_s + what);
        pos_ += w.size();
        return w;
    }

    void expectWord(const QString& w)
    {
        skipSpace();
        if (peekWord() != w)
            fail(word(), u"expected '%1'"_s.arg(w));
        pos_ += w.size();
    }

    void expectChar(QChar c)
    {
        skipSpace();
        if (peek() != c)
            fail(word(), u"expected '%1'"_s.arg(c));
        ++pos_;
    }

    // The identifier at the current position; dots join the parts of a nested property name.
    QString peekWord() const
    {
        // The cursor stays put, so callers can look first and then add the word's size; a word
        // holds no line break, so line_ needs no change.
        qsizetype end = pos_;
        while (end < text_.size() && (text_[end].isLetterOrNumber() || text_[end] == u'_' || text_[end] == u'.'))
            ++end;
        return text_.mid(pos_, end - pos_);
    }

    // The next word for an error message.
    QString word()
    {
        // This moves the cursor, so it suits only calls on the way to fail. At the end of the text
        // the word is empty.
        skipSpace();
        qsizetype end = pos_;
        while (end < text_.size() && !text_[end].isSpace())
            ++end;
        return text_.mid(pos_, end - pos_);
    }

    // Past the end this gives the null character, which equals none of the characters the callers
    // test for, so they need no bounds check.
    QChar peek() const { return pos_ < text_.size() ? text_[pos_] : QChar(); }
    static bool isHex(QChar c) { return c.unicode() < 0x80 && HexDigitValue(char(c.unicode())) >= 0; }

    void skipSpace()
    {
        while (pos_ < text_.size()) {
            const QChar c = text_[pos_];
            // Only the line feed counts, so a CR LF pair is one line.
            if (c == u'\n')
                ++line_;
            else if (!c.isSpace())
                break;
            ++pos_;
        }
    }

    QString resource_;
    QString text_;
    qsizetype pos_ = 0;
    int line_ = 1;
};

} // namespace

QString DescribeLayoutError(const QString& resource, int line, const QString& word, const QString& why)
{
    // The word and the reason go in with one arg call, so a '%4' inside the word is not taken for
    // a place to fill.
    return u"%1, line %2, at '%3': %4"_s.arg(resource).arg(line).arg(word, why);
}

TLayoutObject ParseLayout(const QString& resource, const QString& text)
{
    return Parser(resource, text).parseRoot();
}
