// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader.h"

#include "buttons.h"
#include "extctrls.h"
#include "layoutdata.h"
#include "stdctrls.h"

#include <QFile>
#include <QHash>
#include <QResource>

#include <algorithm>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace {

using Factory = TControl* (*)(QWidget* parent);

// Builds a form's controls from its layout. ReadForm fetches the bytes named after the form's
// class, turns them into a tree and hands it to a Builder, used for one build. The Builder goes
// down the tree, making each control and setting its properties before its children, and puts off
// what needs the whole tree: the Loaded calls, the events and the form's fields. A mismatch throws
// ELayoutError with the line, and the Builder undoes nothing it has already made.
template <class T> TControl* make(QWidget* parent)
{
    return new T(parent);
}

// Layouts can use just the classes listed here, spelled exactly so; for another name the lookup
// gives a null factory, which buildChildren reports.
const QHash<QString, Factory>& controlClasses()
{
    static const QHash<QString, Factory> classes = {
        {u"TLabel"_s, &make<TLabel>},         {u"TGroupBox"_s, &make<TGroupBox>}, {u"TRadioGroup"_s, &make<TRadioGroup>},
        {u"TPanel"_s, &make<TPanel>},         {u"TBevel"_s, &make<TBevel>},       {u"TImage"_s, &make<TImage>},
        {u"TScrollBar"_s, &make<TScrollBar>}, {u"TShape"_s, &make<TShape>},       {u"TRadioButton"_s, &make<TRadioButton>},
        {u"TButton"_s, &make<TButton>},       {u"TBitBtn"_s, &make<TBitBtn>},
    };
    return classes;
}

// An event assignment put off until the controls are loaded; the line is kept for the error
// message.
struct PendingEvent {
    TControl* control;
    QString event;
    QString handler;
    int line;
};

class Builder {
public:
    Builder(TForm* form, const TFormClass& cls, const QString& resource) : form_(form), cls_(cls), resource_(resource) {}

    void build(const TLayoutObject& root)
    {
        if (root.className != cls_.name)
            fail(root.line, root.className, u"the layout is for %1, not %2"_s.arg(root.className, cls_.name));
        form_->SetLoading(true);
        form_->SetName(root.name);
        applyProperties(form_, root);
        buildChildren(form_, root);
        // The form goes in front, and buildChildren adds a control before its children, so parents
        // are loaded first: a form with a panel holding a label, then a button, runs form, panel,
        // label, button.
        loaded_.insert(loaded_.begin(), form_);
        for (TControl* c : loaded_)
            c->Loaded();
        // Wired after the Loaded calls, so the layout's handlers are not yet attached while
        // properties are set and Loaded runs.
        for (const PendingEvent& e : events_)
            wire(e);
        // Each field needs a control of its name, whatever the case, and of its class; a control
        // without a field is no error.
        for (const TFormClass::Field& field : cls_.fields) {
            TControl* c = byName_.value(field.name.toCaseFolded());
            if (!c)
                fail(root.line, field.name, u"the layout has no control for the field %1"_s.arg(field.name));
            if (!field.assign(form_, c))
                fail(root.line, field.name, u"the control %1 is not of the field's class"_s.arg(field.name));
        }
    }

private:
    [[noreturn]] void fail(int line, const QString& w, const QString& why) const
    {
        throw ELayoutError(DescribeLayoutError(resource_, line, w, why));
    }

    void buildChildren(TControl* parent, const TLayoutObject& node)
    {
        for (const TLayoutObject& child : node.children) {
            const Factory factory = controlClasses().value(child.className);
            if (!factory)
                fail(child.line, child.className, u"unknown class"_s);
            if (!parent->AcceptsControls())
                fail(child.line, child.name, u"%1 cannot hold controls"_s.arg(parent->Name()));
            // Names are unique in the form whatever their case; looked up in one table, not by walking the tree.
            const QString key = child.name.toCaseFolded();
            if (byName_.contains(key) || child.name.compare(form_->Name(), Qt::CaseInsensitive) == 0)
                fail(child.line, child.name, u"a control of this name exists already"_s);
            TControl* c = factory(parent->ClientWidget());
            // Entered before the children are read, so a child with its own container's name is
            // refused too.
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
        // Stable, so equal orders keep the sequence in which the parent lists them. Three siblings
        // stored with 2, 0 and 1 are placed as second, third, first; the first had asked for place
        // 2 before the others existed.
        std::stable_sort(orders.begin(), orders.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [order, c] : orders)
            c->SetTabOrder(order);
        // Windowed controls lie above the graphic controls drawn on the same parent.
        for (TControl* c : parent->Controls())
            if (c->IsWindowed())
                c->Widget()->raise();
    }

    void applyProperties(TControl* c, const TLayoutObject& node)
    {
        for (const TLayoutProperty& p : node.properties) {
            // The value must be an identifier as well; a name starting with "On" with another kind
            // of value is treated as an ordinary property.
            if (p.name.startsWith(u"On") && p.value.kind == TValue::Ident) {
                events_.push_back({c, p.name, p.value.text, p.line});
                continue;
            }
            // Noted for buildChildren's second placing, and still passed to SetProperty below like
            // the rest.
            if (p.name == u"TabOrder" && p.value.kind == TValue::Integer)
                tabOrders_[c] = int(p.value.integer);
            // Two failures are told apart: false means the control does not know the property,
            // EValueError that the value does not suit it. Both become an ELayoutError with the
            // property's line.
            bool known = false;
            try {
                known = c->SetProperty(p.name, p.value);
            } catch (const EValueError& e) {
                fail(p.line, p.name, e.Message());
            }
            if (!known)
                fail(p.line, p.name, u"unknown property of %1 (%2)"_s.arg(node.name, node.className));
        }
    }

    void wire(const PendingEvent& e)
    {
        // Handler names must match in case, unlike the names of controls.
        const auto it = std::find_if(cls_.handlers.begin(), cls_.handlers.end(), [&](const auto& h) { return h.name == e.handler; });
        if (it == cls_.handlers.end())
            fail(e.line, e.handler, u"%1 has no handler of this name"_s.arg(cls_.name));
        bool known = false;
        try {
            // bind ties the handler to this form before the control receives it.
            known = e.control->SetEvent(e.event, it->bind(form_));
        } catch (const EValueError& err) {
            fail(e.line, e.handler, err.Message());
        }
        if (!known)
            fail(e.line, e.event, u"unknown event of %1"_s.arg(e.control->Name()));
    }

    TForm* form_;
    // Held by reference, so the form class must outlive the build.
    const TFormClass& cls_;
    QString resource_;
    std::vector<TControl*> loaded_;
    std::vector<PendingEvent> events_;
    std::unordered_map<TControl*, int> tabOrders_;
    QHash<QString, TControl*> byName_;
};

// One folder for the whole program; a change affects later reads. A path starting with ':' is a Qt
// resource, any other a folder on disk.
QString& layoutFolder()
{
    static QString folder = u":/layouts"_s;
    return folder;
}

} // namespace

void TLayoutReader::ReadForm(TForm* form, const TFormClass& cls, const QString& resourceName, const QByteArray& text)
{
    const TLayoutObject root = IsLayoutData(text) ? ReadLayoutData(resourceName, text) : ParseLayout(resourceName, QString::fromUtf8(text));
    Builder(form, cls, resourceName).build(root);
}

void TLayoutReader::SetLayoutFolder(const QString& folder)
{
    layoutFolder() = folder;
}

void TLayoutReader::ReadForm(TForm* form, const TFormClass& cls)
{
    // A class TMainForm reads the resource TMAINFORM, with no extension.
    const QString resourceName = cls.name.toUpper();
    const QString path = layoutFolder() + u'/' + resourceName;
    QByteArray bytes;
    if (path.startsWith(u':')) {
        // Stored uncompressed, the resource is read where it lies in the program.
        const QResource resource(path);
        if (!resource.isValid())
            throw ELayoutError(u"%1: the layout resource is missing"_s.arg(resourceName));
        // fromRawData copies nothing: bytes points into the registered resource, which does not go
        // away with the local QResource. Compressed data is unpacked into an array of its own.
        bytes = resource.compressionAlgorithm() == QResource::NoCompression
                    ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
                    : resource.uncompressedData();
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ELayoutError(u"%1: the layout resource is missing"_s.arg(resourceName));
        bytes = file.readAll();
    }
    ReadForm(form, cls, resourceName, bytes);
}
