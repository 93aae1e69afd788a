// SPDX-License-Identifier: GPL-3.0-or-later
#include "bare_window.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QWidget>

#include <array>

namespace {

// Builds a fixed window of plain Qt widgets at absolute coordinates, through small helpers that
// each create one widget, name it and place it. SetBareStyle needs a live QApplication and is
// called before BuildBareWindow, so the widgets are made with the final style and font. One Colors
// object holds the state: moving the red bar writes to it, then refreshes a value label, the
// sample text and the tag label. The other two bars, the radio buttons and the push buttons have
// no handlers here.
enum class Face { Window, Small, Serif, WindowBold, Tag };

// The faces Tintaro maps its layout's fonts to: Liberation, pixel sizes, full hinting.
QFont fontFor(Face face)
{
    QFont f;
    f.setFamilies({face == Face::Serif ? QStringLiteral("Liberation Serif") : QStringLiteral("Liberation Sans")});
    f.setStyleHint(face == Face::Serif ? QFont::Serif : QFont::SansSerif, QFont::PreferOutline);
    // Window and WindowBold both fall through to 14 pixels and differ only in weight; Small is 11,
    // Tag 13 and Serif 16.
    f.setPixelSize(face == Face::Small ? 11 : face == Face::Serif ? 16 : face == Face::Tag ? 13 : 14);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setBold(face == Face::WindowBold);
    return f;
}

// Changes one role in a copy of the widget's palette and puts the copy back, so the other roles
// keep their values. With no colour group given, Qt sets the role for the active, inactive and
// disabled groups alike.
void setColor(QWidget* w, QPalette::ColorRole role, QColor c)
{
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

// Names a new widget as Tintaro names its control and puts it in the same place.
template <class W> W* place(W* w, const char* name, QRect r)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(r);
    return w;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect r, Qt::Alignment align = Qt::AlignLeft)
{
    auto* l = place(new QLabel(text, parent), name, r);
    // The tag label's text starts with <BODY, which QLabel's automatic detection could take for
    // rich text and not show literally.
    l->setTextFormat(Qt::PlainText);
    // Callers give only the horizontal alignment; the top is added here for all labels.
    l->setAlignment(align | Qt::AlignTop);
    return l;
}

QGroupBox* group(QWidget* parent, const char* name, const QString& title, QRect r)
{
    return place(new QGroupBox(title, parent), name, r);
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& text, QRect r, bool checked = false)
{
    auto* b = place(new QRadioButton(text, parent), name, r);
    b->setChecked(checked);
    return b;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, QRect r)
{
    return place(new QPushButton(text, parent), name, r);
}

QScrollBar* bar(QWidget* parent, const char* name, QRect r)
{
    auto* s = place(new QScrollBar(Qt::Horizontal, parent), name, r);
    // One colour component, 0 to 255. A new bar stands at 0, which agrees with the "0" the value
    // labels start with.
    s->setRange(0, 255);
    s->setPageStep(5);
    s->setFocusPolicy(Qt::StrongFocus);
    return s;
}

// The shape is an int because callers combine a QFrame shape with a shadow, as in Panel | Raised.
QFrame* frame(QWidget* parent, const char* name, QRect r, int shape)
{
    auto* f = place(new QFrame(parent), name, r);
    f->setFrameStyle(shape);
    return f;
}

// The state the red bar edits: the normal-text colour's components, and the other four colours.
struct Colors {
    int red = 0, green = 0, blue = 0;
    QColor background{192, 192, 192}, link{0, 0, 255}, visited{128, 0, 128}, active{255, 0, 0};

    // Two padded hex digits per component keep each colour at six digits, so blue gives #0000FF
    // and not #00FF. The starting state gives <BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#0000FF
    // VLINK=#800080 ALINK=#FF0000>.
    QString tag() const
    {
        auto hex = [](QColor c) { return QString::asprintf("#%02X%02X%02X", c.red(), c.green(), c.blue()); };
        return QStringLiteral("<BODY BGCOLOR=%1 TEXT=%2 LINK=%3 VLINK=%4 ALINK=%5>")
            .arg(hex(background), hex(QColor(red, green, blue)), hex(link), hex(visited), hex(active));
    }
};

} // namespace

void SetBareStyle()
{
    // A non-empty QT_STYLE_OVERRIDE leaves the choice of style to Qt; unset or empty, the Windows
    // style is used.
    if (qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE"))
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    // Becomes the default for the whole application, so only widgets with another face call
    // setFont themselves.
    QApplication::setFont(fontFor(Face::Window));
}

BareWindow BuildBareWindow()
{
    // Without a parent it is a top-level window. The widgets made below descend from it, and Qt
    // deletes them when it is deleted.
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("Form1"));
    window->setWindowTitle(QStringLiteral(TINTARO_TITLE));
    window->resize(577, 425);
    auto* client = new QWidget(window);
    client->setObjectName(QStringLiteral("client"));
    client->setGeometry(0, 0, 577, 425);
    client->setAutoFillBackground(true);
    const QColor white(255, 255, 255);
    // On the heap because the red bar's handler goes on using it after this function has returned;
    // the handler keeps a copy of the pointer.
    auto* colors = new Colors;

    QLabel* image = place(new QLabel(client), "Image1", {320, 256, 113, 25});
    image->setPixmap(QPixmap(QStringLiteral(":/bench/logo.bmp")));
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QLabel* freeware = label(client, "Label5", QStringLiteral("freeware"), {320, 280, 113, 16}, Qt::AlignHCenter);
    freeware->setFont(fontFor(Face::Small));
    setColor(freeware, QPalette::WindowText, QColor(0, 0, 128));

    // The preview panel is a sibling of this box and not its child: its coordinates are the
    // client's, and it lies on top because it is created later.
    group(client, "GroupBox1", QStringLiteral("Anteprima dei colori:"), {8, 232, 273, 185});
    QFrame* preview = frame(client, "Panel1", {16, 256, 257, 153}, QFrame::Panel | QFrame::Raised);
    preview->setLineWidth(2);
    // A child widget does not fill its own background by default, so without this the Window
    // colour set next would not be painted.
    preview->setAutoFillBackground(true);
    setColor(preview, QPalette::Window, colors->background);
    const std::array<QLabel*, 4> samples = {
        label(preview, "Label1", QStringLiteral("Testo normale."), {24, 16, 201, 16}, Qt::AlignHCenter),
        label(preview, "Label2", QStringLiteral("Link ad un sito non ancora visitato."), {16, 48, 225, 16}, Qt::AlignHCenter),
        label(preview, "Label3", QStringLiteral("Link ad un sito già visitato."), {24, 80, 201, 25}, Qt::AlignHCenter),
        label(preview, "Label4", QStringLiteral("Link attivo."), {24, 112, 201, 16}, Qt::AlignHCenter),
    };
    // Black for the normal text matches the zero red, green and blue that Colors starts with.
    const std::array<QColor, 4> sampleColors = {QColor(0, 0, 0), colors->link, colors->visited, colors->active};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i]->setFont(fontFor(Face::Serif));
        setColor(samples[i], QPalette::WindowText, sampleColors[i]);
    }

    QGroupBox* rgb = group(client, "GroupBox2", QStringLiteral("Valori RGB:"), {8, 8, 393, 153});
    frame(rgb, "Bevel1", {320, 16, 65, 97}, QFrame::Panel | QFrame::Sunken);
    const std::array<QColor, 3> componentColors = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    const char* lowNames[] = {"Label6", "Label7", "Label8"};
    const char* highNames[] = {"Label9", "Label10", "Label11"};
    const char* valueNames[] = {"RLabel", "GLabel", "BLabel"};
    const char* barNames[] = {"RedBar", "GreenBar", "BlueBar"};
    std::array<QLabel*, 3> values{};
    std::array<QScrollBar*, 3> bars{};
    for (int i = 0; i < 3; ++i) {
        // Rows at 24, 56 and 88; the value labels and the bars below repeat the same formula, so a
        // change of spacing has to be made in all three places.
        const int y = 24 + 32 * i;
        QLabel* low = label(rgb, lowNames[i], QStringLiteral("0"), {8, y, 8, 16});
        // Only the red row's 0 is bold.
        low->setFont(fontFor(i == 0 ? Face::WindowBold : Face::Window));
        setColor(low, QPalette::WindowText, componentColors[std::size_t(i)]);
        QLabel* high = label(rgb, highNames[i], QStringLiteral("255"), {280, y, 24, 16});
        setColor(high, QPalette::WindowText, componentColors[std::size_t(i)]);
    }
    for (int i = 0; i < 3; ++i) {
        values[std::size_t(i)] = label(rgb, valueNames[i], QStringLiteral("0"), {328, 24 + 32 * i, 49, 17}, Qt::AlignHCenter);
        values[std::size_t(i)]->setAutoFillBackground(true);
        setColor(values[std::size_t(i)], QPalette::Window, white);
    }
    label(rgb, "Label15", QStringLiteral("Colori predefiniti:"), {8, 128, 111, 16});
    for (int i = 0; i < 3; ++i)
        bars[std::size_t(i)] = bar(rgb, barNames[i], {24, 24 + 32 * i, 249, 17});
    QFrame* swatches = frame(rgb, "Panel3", {126, 125, 259, 19}, QFrame::Box | QFrame::Plain);
    const std::array<QColor, 16> swatchColors = {QColor(0, 0, 0),       QColor(128, 0, 0),   QColor(0, 128, 0),   QColor(128, 128, 0),
                                                 QColor(0, 0, 128),     QColor(128, 0, 128), QColor(0, 128, 128), QColor(192, 192, 192),
                                                 QColor(128, 128, 128), QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(255, 255, 0),
                                                 QColor(0, 0, 255),     QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 255)};
    for (int i = 0; i < 16; ++i) {
        auto* swatch = new QWidget(swatches);
        swatch->setObjectName(QStringLiteral("Shape%1").arg(i + 1));
        // Neighbours share one pixel column: each swatch is 17 wide but starts 16 after the last.
        // The sixteenth starts at 241 and ends at 257, which with a one-pixel border on both sides
        // fills the panel's width of 259.
        swatch->setGeometry(1 + 16 * i, 1, 17, 17);
        swatch->setAutoFillBackground(true);
        setColor(swatch, QPalette::Window, swatchColors[std::size_t(i)]);
    }

    QGroupBox* html = group(client, "GroupBox3", QStringLiteral("Istruzione HTML:"), {8, 168, 561, 57});
    // The first text comes from the same function the handler uses, so the label agrees with the
    // state before the bar is moved.
    QLabel* tag = label(html, "LabelStringa", colors->tag(), {8, 16, 441, 33}, Qt::AlignHCenter);
    tag->setWordWrap(true);
    tag->setFont(fontFor(Face::Tag));
    tag->setAutoFillBackground(true);
    setColor(tag, QPalette::Window, white);
    button(html, "Button1", QStringLiteral("&Copia"), {464, 16, 89, 33});

    group(client, "RadioGroup1", QStringLiteral("Colore da modificare:"), {416, 8, 153, 153});
    // Radio buttons with the same parent exclude one another. These five are children of the
    // client, with the client's coordinates, while the two language buttons belong to their own
    // group box, so each set keeps its own choice.
    radio(client, "RadioButton1", QStringLiteral("&Testo normale"), {432, 32, 129, 17}, true);
    radio(client, "RadioButton2", QStringLiteral("&Sito non visitato"), {432, 56, 129, 17});
    radio(client, "RadioButton3", QStringLiteral("Sito già &visitato"), {432, 80, 121, 17});
    radio(client, "RadioButton4", QStringLiteral("&Link attivo"), {432, 104, 129, 17});
    radio(client, "RadioButton5", QStringLiteral("&Background"), {432, 136, 121, 17});
    QGroupBox* language = group(client, "GroupBox4", QStringLiteral("Lingua:"), {448, 232, 121, 97});
    radio(language, "RadioButton6", QStringLiteral("&Italiano"), {16, 32, 105, 17}, true);
    radio(language, "RadioButton7", QStringLiteral("E&nglish"), {16, 56, 81, 17});
    QGroupBox* commands = group(client, "GroupBox5", QStringLiteral("Comandi:"), {328, 336, 241, 81});
    button(commands, "Button2", QStringLiteral("&Info"), {8, 24, 105, 25});
    button(commands, "Button3", QStringLiteral("&Esci"), {128, 24, 105, 49});

    QLabel* redValue = values[0];
    QLabel* textSample = samples[0];
    // The lambda copies pointers, not widgets, and the value label as context ends the connection
    // when that label is destroyed. At 255, with green and blue still 0, the label reads 255, the
    // sample turns pure red and the tag says TEXT=#FF0000. The state must be written first,
    // because the sample's colour and the tag are both read from it.
    QObject::connect(bars[0], &QScrollBar::valueChanged, redValue, [=](int v) {
        colors->red = v;
        redValue->setText(QString::number(v));
        setColor(textSample, QPalette::WindowText, QColor(colors->red, colors->green, colors->blue));
        tag->setText(colors->tag());
    });
    // Set before the window is shown; Qt remembers it and gives the bar the keyboard focus once
    // the window becomes active.
    bars[0]->setFocus();
    return {window, bars[0]};
}
