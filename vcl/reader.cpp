#include "reader.h"

#include "buttons.h"
#include "extctrls.h"
#include "stdctrls.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <unordered_map>

namespace {

struct Property {
    QString name;
    TValue value;
    int line;
};

struct ObjectNode {
    QString name;
    QString className;
    int line = 0;
    std::vector<Property> properties;
    std::vector<ObjectNode> children;
};

using Factory = TControl* (*)(QWidget* parent);

template <class T> TControl* make(QWidget* parent)
{
    return new T(parent);
}

const QHash<QString, Factory>& controlClasses()
{
    static const QHash<QString, Factory> classes = {
        {u"TLabel"_qs, &make<TLabel>},         {u"TGroupBox"_qs, &make<TGroupBox>}, {u"TRadioGroup"_qs, &make<TRadioGroup>},
        {u"TPanel"_qs, &make<TPanel>},         {u"TBevel"_qs, &make<TBevel>},       {u"TImage"_qs, &make<TImage>},
        {u"TScrollBar"_qs, &make<TScrollBar>}, {u"TShape"_qs, &make<TShape>},       {u"TRadioButton"_qs, &make<TRadioButton>},
        {u"TButton"_qs, &make<TButton>},       {u"TBitBtn"_qs, &make<TBitBtn>},
    };
    return classes;
}

class Parser {
public:
    Parser(const QString& resource, const QString& text) : resource_(resource), text_(text) {}

    ObjectNode parseRoot()
    {
        ObjectNode root = parseObject();
        skipSpace();
        if (pos_ < text_.size())
            fail(word(), u"text after the last 'end'"_qs);
        return root;
    }

    [[noreturn]] void fail(const QString& w, const QString& why) const { throw ELayoutError(Describe(resource_, line_, w, why)); }

    static QString Describe(const QString& resource, int line, const QString& w, const QString& why)
    {
        return u"%1, line %2, at '%3': %4"_qs.arg(resource).arg(line).arg(w, why);
    }

private:
    ObjectNode parseObject()
    {
        expectWord(u"object"_qs);
        ObjectNode node;
        node.line = line_;
        node.name = identifier(u"an object name"_qs);
        expectChar(u':');
        node.className = identifier(u"a class name"_qs);
        for (;;) {
            skipSpace();
            const QString w = peekWord();
            if (w == u"end") {
                pos_ += w.size();
                return node;
            }
            if (w == u"object") {
                node.children.push_back(parseObject());
                continue;
            }
            if (w.isEmpty())
                fail(word(), pos_ >= text_.size() ? u"the layout ends before 'end'"_qs : u"expected a property, an object or 'end'"_qs);
            Property p;
            p.line = line_;
            p.name = identifier(u"a property name"_qs);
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
            fail(QString(), u"expected a value"_qs);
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
            if (peek() != u']') {
                for (;;) {
                    v.items << identifier(u"a set member"_qs);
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
            v.text = identifier(u"a value"_qs);
        } else {
            fail(QString(c), u"expected a value"_qs);
        }
        return v;
    }

    // Hexadecimal digits up to '}', two to a byte, with line breaks and spaces anywhere between them.
    // Pictures make up most of a layout's text, so the digits are decoded in one pass.
    QByteArray binary()
    {
        const qsizetype close = text_.indexOf(u'}', pos_);
        const qsizetype end = close < 0 ? text_.size() : close;
        QByteArray data((end - pos_) / 2, Qt::Uninitialized);
        char* out = data.data();
        int high = -1;
        const QChar* const text = text_.constData();
        for (; pos_ < end; ++pos_) {
            const char16_t h = text[pos_].unicode();
            const int digit = h >= u'0' && h <= u'9' ? h - u'0' : h >= u'a' && h <= u'f' ? h - u'a' + 10 : h >= u'A' && h <= u'F' ? h - u'A' + 10 : -1;
            if (digit >= 0) {
                if (high < 0) {
                    high = digit;
                } else {
                    *out++ = char(high << 4 | digit);
                    high = -1;
                }
            } else if (h == u'\n') {
                ++line_;
            } else if (!text[pos_].isSpace()) {
                fail(QString(text[pos_]), u"expected hexadecimal digits in binary data"_qs);
            }
        }
        expectChar(u'}');
        if (high >= 0)
            fail(u"}"_qs, u"binary data has an odd number of digits"_qs);
        data.truncate(out - data.constData());
        return data;
    }

    // 'text', with '' for a quote and #nnn for a character by number; pieces join directly or with '+'.
    QString string()
    {
        QString out;
        for (;;) {
            if (peek() == u'\'') {
                ++pos_;
                for (;;) {
                    if (pos_ >= text_.size() || text_[pos_] == u'\n')
                        fail(out, u"the string is not closed on its line"_qs);
                    if (text_[pos_] == u'\'') {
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
                const qint64 code = integer();
                if (code < 0 || code > 0x10FFFF)
                    fail(QString::number(code), u"not a character number"_qs);
                const char32_t ch = char32_t(code);
                out += QString::fromUcs4(&ch, 1);
            } else {
                fail(word(), u"expected a string"_qs);
            }
            if (peek() == u'\'' || peek() == u'#')
                continue;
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
        const qint64 v = text_.mid(digits, pos_ - digits).toLongLong(&ok, base);
        if (!ok || (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == u'_')))
            fail(text_.mid(start, std::max<qsizetype>(1, pos_ - start + 1)).trimmed(), u"not a number"_qs);
        return negative ? -v : v;
    }

    QString identifier(const QString& what)
    {
        skipSpace();
        const QString w = peekWord();
        if (w.isEmpty() || w.front().isDigit())
            fail(word(), u"expected "_qs + what);
        pos_ += w.size();
        return w;
    }

    void expectWord(const QString& w)
    {
        skipSpace();
        if (peekWord() != w)
            fail(word(), u"expected '%1'"_qs.arg(w));
        pos_ += w.size();
    }

    void expectChar(QChar c)
    {
        skipSpace();
        if (peek() != c)
            fail(word(), u"expected '%1'"_qs.arg(c));
        ++pos_;
    }

    // The identifier at the current position; dots join the parts of a nested property name.
    QString peekWord() const
    {
        qsizetype end = pos_;
        while (end < text_.size() && (text_[end].isLetterOrNumber() || text_[end] == u'_' || text_[end] == u'.'))
            ++end;
        return text_.mid(pos_, end - pos_);
    }

    // The next word for an error message.
    QString word()
    {
        skipSpace();
        qsizetype end = pos_;
        while (end < text_.size() && !text_[end].isSpace())
            ++end;
        return text_.mid(pos_, end - pos_);
    }

    QChar peek() const { return pos_ < text_.size() ? text_[pos_] : QChar(); }
    static bool isHex(QChar c) { return c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

    void skipSpace()
    {
        while (pos_ < text_.size()) {
            const QChar c = text_[pos_];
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

struct PendingEvent {
    TControl* control;
    QString event;
    QString handler;
    int line;
};

class Builder {
public:
    Builder(TForm* form, const TFormClass& cls, const QString& resource) : form_(form), cls_(cls), resource_(resource) {}

    void build(const ObjectNode& root)
    {
        if (root.className != cls_.name)
            fail(root.line, root.className, u"the layout is for %1, not %2"_qs.arg(root.className, cls_.name));
        form_->SetLoading(true);
        form_->SetName(root.name);
        applyProperties(form_, root);
        buildChildren(form_, root);
        loaded_.insert(loaded_.begin(), form_);
        for (TControl* c : loaded_)
            c->Loaded();
        for (const PendingEvent& e : events_)
            wire(e);
        for (const TFormClass::Field& field : cls_.fields) {
            TControl* c = byName_.value(field.name.toCaseFolded());
            if (!c)
                fail(root.line, field.name, u"the layout has no control for the field %1"_qs.arg(field.name));
            if (!field.assign(form_, c))
                fail(root.line, field.name, u"the control %1 is not of the field's class"_qs.arg(field.name));
        }
    }

private:
    [[noreturn]] void fail(int line, const QString& w, const QString& why) const
    {
        throw ELayoutError(Parser::Describe(resource_, line, w, why));
    }

    void buildChildren(TControl* parent, const ObjectNode& node)
    {
        for (const ObjectNode& child : node.children) {
            const Factory factory = controlClasses().value(child.className);
            if (!factory)
                fail(child.line, child.className, u"unknown class"_qs);
            if (!parent->AcceptsControls())
                fail(child.line, child.name, u"%1 cannot hold controls"_qs.arg(parent->Name()));
            // Names are unique in the form whatever their case; looked up in one table, not by walking the tree.
            const QString key = child.name.toCaseFolded();
            if (byName_.contains(key) || child.name.compare(form_->Name(), Qt::CaseInsensitive) == 0)
                fail(child.line, child.name, u"a control of this name exists already"_qs);
            TControl* c = factory(parent->ClientWidget());
            byName_.insert(key, c);
            c->SetLoading(true);
            c->SetName(child.name);
            c->SetParent(parent);
            // The form sees every key whichever control has the focus.
            c->Widget()->installEventFilter(form_);
            loaded_.push_back(c);
            applyProperties(c, child);
            buildChildren(c, child);
        }
        // A stored TabOrder is the control's final place among its siblings, which can lie beyond the
        // siblings read so far; placing them again once all are there, lowest first, puts each where it says.
        std::vector<std::pair<int, TControl*>> orders;
        for (TControl* c : parent->Controls())
            if (const auto it = tabOrders_.find(c); it != tabOrders_.end())
                orders.emplace_back(it->second, c);
        std::stable_sort(orders.begin(), orders.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [order, c] : orders)
            c->SetTabOrder(order);
        // Windowed controls lie above the graphic controls drawn on the same parent.
        for (TControl* c : parent->Controls())
            if (c->IsWindowed())
                c->Widget()->raise();
    }

    void applyProperties(TControl* c, const ObjectNode& node)
    {
        for (const Property& p : node.properties) {
            if (p.name.startsWith(u"On") && p.value.kind == TValue::Ident) {
                events_.push_back({c, p.name, p.value.text, p.line});
                continue;
            }
            if (p.name == u"TabOrder" && p.value.kind == TValue::Integer)
                tabOrders_[c] = int(p.value.integer);
            bool known = false;
            try {
                known = c->SetProperty(p.name, p.value);
            } catch (const EValueError& e) {
                fail(p.line, p.name, e.Message());
            }
            if (!known)
                fail(p.line, p.name, u"unknown property of %1 (%2)"_qs.arg(node.name, node.className));
        }
    }

    void wire(const PendingEvent& e)
    {
        const auto it = std::find_if(cls_.handlers.begin(), cls_.handlers.end(), [&](const auto& h) { return h.name == e.handler; });
        if (it == cls_.handlers.end())
            fail(e.line, e.handler, u"%1 has no handler of this name"_qs.arg(cls_.name));
        bool known = false;
        try {
            known = e.control->SetEvent(e.event, it->bind(form_));
        } catch (const EValueError& err) {
            fail(e.line, e.handler, err.Message());
        }
        if (!known)
            fail(e.line, e.event, u"unknown event of %1"_qs.arg(e.control->Name()));
    }

    TForm* form_;
    const TFormClass& cls_;
    QString resource_;
    std::vector<TControl*> loaded_;
    std::vector<PendingEvent> events_;
    std::unordered_map<TControl*, int> tabOrders_;
    QHash<QString, TControl*> byName_;
};

} // namespace

void TLayoutReader::ReadForm(TForm* form, const TFormClass& cls, const QString& resourceName, const QByteArray& text)
{
    Parser parser(resourceName, QString::fromUtf8(text));
    const ObjectNode root = parser.parseRoot();
    Builder(form, cls, resourceName).build(root);
}

void TLayoutReader::ReadForm(TForm* form, const TFormClass& cls)
{
    const QString resourceName = cls.name.toUpper();
    QFile f(u":/layouts/"_qs + resourceName);
    if (!f.open(QIODevice::ReadOnly))
        throw ELayoutError(u"%1: the layout resource is missing"_qs.arg(resourceName));
    ReadForm(form, cls, resourceName, f.readAll());
}
