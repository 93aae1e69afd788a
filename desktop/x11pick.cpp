// SPDX-License-Identifier: GPL-3.0-or-later
// The screen pick on X11, on Qt's own connection to the display: the grab, the keys and the buttons, the copy
// of the screen the colour is taken from, and the magnifier's window. Everything is in device pixels, as the
// X server counts them, whatever scale Qt draws its windows at.
#include "magnifier.h"
#include "screenpick.h"
#include "x11pixels.h"

#include <QAbstractNativeEventFilter>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xinerama.h>

namespace {

// The keys the pick answers, as X names them.
enum : xcb_keysym_t {
    KeySpace = 0x0020,
    KeyReturn = 0xff0d,
    KeyEscape = 0xff1b,
    KeyLeft = 0xff51,
    KeyUp = 0xff52,
    KeyRight = 0xff53,
    KeyDown = 0xff54,
    KeyKeypadEnter = 0xff8d,
};

// How long a pick tries to grab while another program holds the pointer or the keyboard, and how often.
constexpr int GrabPatience = 500;
constexpr int GrabRetry = 20;

template <typename Reply> using TReply = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> TReply<Reply> owned(Reply* reply)
{
    return {reply, &std::free};
}

xcb_connection_t* qtConnection()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// How the images of a screen's root window hold their pixels; false where they are no true colour this
// program can read.
bool readPixelFormat(xcb_connection_t* c, const xcb_screen_t* screen, TPixelFormat& format)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    format.MostSignificantFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == screen->root_depth) {
            format.BitsPerPixel = f.data->bits_per_pixel;
            format.ScanlinePad = f.data->scanline_pad;
        }
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual &&
                (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR || v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR)) {
                format.Masks[0] = v.data->red_mask;
                format.Masks[1] = v.data->green_mask;
                format.Masks[2] = v.data->blue_mask;
            }
    return format.Usable();
}

// The pixels of a part of a root window, or a null image.
QImage readScreen(xcb_connection_t* c, xcb_window_t root, const TPixelFormat& format, QRect area)
{
    auto reply = owned(xcb_get_image_reply(c,
                                           xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(area.x()), std::int16_t(area.y()),
                                                         std::uint16_t(area.width()), std::uint16_t(area.height()), ~0u),
                                           nullptr));
    const int stride = format.Stride(area.width());
    if (!reply || xcb_get_image_data_length(reply.get()) < stride * area.height())
        return {};
    QImage image(area.size(), QImage::Format_RGB32);
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    const int bytes = format.BitsPerPixel / 8;
    for (int y = 0; y < area.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint8_t* row = data + std::ptrdiff_t(y) * stride;
        if (format.AsQImage()) {
            std::memcpy(line, row, std::size_t(area.width()) * 4);
            for (int x = 0; x < area.width(); ++x)
                line[x] |= 0xFF000000u;
            continue;
        }
        for (int x = 0; x < area.width(); ++x)
            line[x] = format.Decode(row + x * bytes);
    }
    return image;
}

// The monitors of the root window, as the X server lays them out: Xinerama's heads where it is active (also
// RandR's outputs on a server that has both), else the whole root.
std::vector<QRect> monitorsOf(xcb_connection_t* c, QRect root)
{
    std::vector<QRect> monitors;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xinerama_id);
    if (ext && ext->present) {
        auto active = owned(xcb_xinerama_is_active_reply(c, xcb_xinerama_is_active(c), nullptr));
        if (active && active->state) {
            auto heads = owned(xcb_xinerama_query_screens_reply(c, xcb_xinerama_query_screens(c), nullptr));
            if (heads)
                for (auto it = xcb_xinerama_query_screens_screen_info_iterator(heads.get()); it.rem; xcb_xinerama_screen_info_next(&it))
                    monitors.emplace_back(it.data->x_org, it.data->y_org, it.data->width, it.data->height);
        }
    }
    if (monitors.empty())
        monitors.push_back(root);
    return monitors;
}

// The scale Qt draws windows at on the screen that holds a device pixel: a screen's top-left corner is the
// same in device pixels and in Qt's, its size is Qt's times the scale.
double scaleAt(QPoint device)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const double dpr = screen->devicePixelRatio();
        if (QRect(g.topLeft(), (QSizeF(g.size()) * dpr).toSize()).contains(device))
            return dpr;
    }
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->devicePixelRatio() : 1.0;
}

xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    auto r = owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

// The window that holds the grab: outside the screen, 1 x 1, named with the prompt while the grab holds, so
// that screen readers (and tests) can tell a pick is under way. It sees the X events of the pick before Qt.
class TPointerGrabPicker::GrabWindow : public QWidget, public QAbstractNativeEventFilter {
public:
    explicit GrabWindow(const TColorNamer& namer)
        : QWidget(nullptr, Qt::Window | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), namer_(namer)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setGeometry(-100, -100, 1, 1);
        retry_.setInterval(GrabRetry);
        QObject::connect(&retry_, &QTimer::timeout, this, [this] { tryGrab(); });
        // Moves and drawings come in bursts: the magnifier follows once a burst has been read.
        update_.setSingleShot(true);
        update_.setInterval(0);
        QObject::connect(&update_, &QTimer::timeout, this, [this] { follow(); });
        refresh_.setSingleShot(true);
        refresh_.setInterval(0);
        QObject::connect(&refresh_, &QTimer::timeout, this, [this] { refresh(); });
    }

    ~GrabWindow() override
    {
        if (busy())
            release();
        if (c_ && cursor_)
            xcb_free_cursor(c_, cursor_);
    }

    void start(QWidget* window, const QString& prompt, TPickDone done)
    {
        window_ = window;
        done_ = std::move(done);
        prompt_ = prompt;
        c_ = qtConnection();
        if (!c_ || !findScreen()) {
            QTimer::singleShot(0, this, [this] { finish(TPickResult::Unavailable); });
            return;
        }
        setWindowTitle(QString());
        show();
        QCoreApplication::instance()->installNativeEventFilter(this);
        tried_.start();
        tryGrab();
        if (!grabbed_)
            retry_.start();
    }

    bool busy() const { return bool(done_); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !grabbed_)
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = e->response_type & 0x7f;
        if (damageEvents_ && kind == damageEvents_ + XCB_DAMAGE_NOTIFY) {
            const auto* d = reinterpret_cast<const xcb_damage_notify_event_t*>(e);
            if (d->damage != damage_)
                return false;
            drawn(QRect(d->area.x, d->area.y, d->area.width, d->area.height), e->full_sequence);
            return true;
        }
        switch (kind) {
        case XCB_MOTION_NOTIFY: {
            const auto* m = reinterpret_cast<const xcb_motion_notify_event_t*>(e);
            if (m->event != grabId())
                return false;
            moved(m->root, QPoint(m->root_x, m->root_y), e->full_sequence);
            return true;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            const auto* b = reinterpret_cast<const xcb_button_press_event_t*>(e);
            if (b->event != grabId())
                return false;
            button(kind == XCB_BUTTON_PRESS, b->detail, b->root, QPoint(b->root_x, b->root_y));
            return true;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            const auto* k = reinterpret_cast<const xcb_key_press_event_t*>(e);
            if (k->event != grabId())
                return false;
            if (kind == XCB_KEY_PRESS)
                key(k->detail, k->state);
            return true;
        }
        case XCB_EXPOSE:
            if (reinterpret_cast<const xcb_expose_event_t*>(e)->window != magnifier_)
                return false;
            draw();
            return true;
        default: return false;
        }
    }

protected:
    // No window manager knows this window; a close request that reaches it anyway, from a program that took it
    // for the program's window by its name, closes the window the pick is for, which ends the pick with it.
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        if (window_)
            QMetaObject::invokeMethod(
                window_, [window = window_] { window->window()->close(); }, Qt::QueuedConnection);
    }

private:
    xcb_window_t grabId() const { return xcb_window_t(winId()); }

    // The X screen the window is on, and how its pixels are laid out.
    bool findScreen()
    {
        auto pointer = owned(xcb_query_pointer_reply(c_, xcb_query_pointer(c_, grabId()), nullptr));
        if (!pointer)
            return false;
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c_)); it.rem; xcb_screen_next(&it))
            if (it.data->root == pointer->root) {
                screen_ = it.data;
                return readPixelFormat(c_, screen_, format_);
            }
        return false;
    }

    void tryGrab()
    {
        if (grab()) {
            retry_.stop();
            grabbed_ = true;
            // Named once the grab holds: a screen reader, and a test, can tell the pick has begun.
            setWindowTitle(prompt_);
            begin();
        } else if (tried_.elapsed() >= GrabPatience) {
            finish(TPickResult::Held);
        }
    }

    // The pointer and the keyboard, both or neither. Qt's own grab asks the X server for the pointer through
    // XInput 2 and takes a refusal for a grab, so the grabs are made here, in the core protocol, where the
    // server says whether it granted them.
    bool grab()
    {
        if (!isVisible())
            return false;
        if (!cursor_) {
            // The crosshair of X's cursor font.
            const xcb_font_t font = xcb_generate_id(c_);
            xcb_open_font(c_, font, 6, "cursor");
            cursor_ = xcb_generate_id(c_);
            xcb_create_glyph_cursor(c_, cursor_, font, font, 34, 35, 0, 0, 0, 0xffff, 0xffff, 0xffff);
            xcb_close_font(c_, font);
        }
        const std::uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
        auto pointer = owned(xcb_grab_pointer_reply(
            c_, xcb_grab_pointer(c_, 0, grabId(), events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, cursor_, XCB_CURRENT_TIME),
            nullptr));
        if (!pointer || pointer->status != XCB_GRAB_STATUS_SUCCESS)
            return false;
        auto keyboard = owned(xcb_grab_keyboard_reply(
            c_, xcb_grab_keyboard(c_, 0, grabId(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
        if (keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS)
            return true;
        xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
        xcb_flush(c_);
        return false;
    }

    // The grab holds: the keys' names, where the pointer is, the copy of the screen and the magnifier.
    void begin()
    {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        keymap_ = owned(xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, std::uint8_t(setup->max_keycode - setup->min_keycode + 1)), nullptr));
        rootRect_ = QRect(0, 0, screen_->width_in_pixels, screen_->height_in_pixels);
        monitors_ = monitorsOf(c_, rootRect_);
        if (auto p = owned(xcb_query_pointer_reply(c_, xcb_query_pointer(c_, screen_->root), nullptr))) {
            onRoot_ = p->same_screen;
            pointer_ = QPoint(p->root_x, p->root_y);
        }
        // Drawings are reported from now on, before the copy is read: none made meanwhile is missed.
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_damage_id);
        if (ext && ext->present) {
            static bool versionTold = false;
            if (!versionTold)
                std::free(xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));
            versionTold = true;
            damageEvents_ = ext->first_event;
            damage_ = xcb_generate_id(c_);
            xcb_damage_create(c_, damage_, screen_->root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        }
        copy_ = readScreen(c_, screen_->root, format_, rootRect_);
        follow();
    }

    // The pointer moved: events made before the last move of ours report a place the pointer has left.
    void moved(xcb_window_t root, QPoint at, std::uint32_t sequence)
    {
        if (std::int32_t(sequence - warped_) < 0)
            return;
        onRoot_ = root == screen_->root;
        pointer_ = at;
        update_.start();
    }

    void button(bool press, int which, xcb_window_t root, QPoint at)
    {
        // The wheel's buttons, and any past the right one, do nothing.
        if (which < 1 || which > 3)
            return;
        if (press) {
            if (pressed_)
                return;
            pressed_ = which;
            onRoot_ = root == screen_->root;
            // Read at the press; the release ends the grab, so that it reaches no other window.
            if (which != 3)
                picked_ = colorAt(at);
        } else if (which == pressed_) {
            if (which == 3)
                finish(TPickResult::Cancelled);
            else
                finish(TPickResult::Picked, picked_);
        }
    }

    xcb_keysym_t symbolOf(xcb_keycode_t code) const
    {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        if (!keymap_ || code < setup->min_keycode || !keymap_->keysyms_per_keycode)
            return 0;
        const int index = (code - setup->min_keycode) * keymap_->keysyms_per_keycode;
        if (index >= xcb_get_keyboard_mapping_keysyms_length(keymap_.get()))
            return 0;
        return xcb_get_keyboard_mapping_keysyms(keymap_.get())[index];
    }

    void key(xcb_keycode_t code, std::uint16_t state)
    {
        if (pressed_)
            return;
        const int step = state & XCB_MOD_MASK_SHIFT ? 10 : 1;
        switch (symbolOf(code)) {
        case KeyEscape: return finish(TPickResult::Cancelled);
        case KeyReturn:
        case KeyKeypadEnter:
        case KeySpace: return finish(TPickResult::Picked, colorAt(pointer_));
        case KeyLeft: return moveBy({-step, 0});
        case KeyRight: return moveBy({step, 0});
        case KeyUp: return moveBy({0, -step});
        case KeyDown: return moveBy({0, step});
        default: break;
        }
    }

    // The arrows move the pointer in device pixels, within the monitor it is on or onto another one.
    void moveBy(QPoint step)
    {
        if (!onRoot_)
            return;
        QPoint to = pointer_ + step;
        const auto on = [](const std::vector<QRect>& monitors, QPoint p) {
            for (const QRect& m : monitors)
                if (m.contains(p))
                    return &m;
            return static_cast<const QRect*>(nullptr);
        };
        if (!on(monitors_, to)) {
            const QRect* here = on(monitors_, pointer_);
            const QRect bounds = here ? *here : rootRect_;
            to = QPoint(std::clamp(to.x(), bounds.left(), bounds.right()), std::clamp(to.y(), bounds.top(), bounds.bottom()));
        }
        warped_ = xcb_warp_pointer(c_, XCB_NONE, screen_->root, 0, 0, 0, 0, std::int16_t(to.x()), std::int16_t(to.y())).sequence;
        xcb_flush(c_);
        pointer_ = to;
        update_.start();
    }

    QColor colorAt(QPoint at) const
    {
        if (onRoot_)
            return copy_.rect().contains(at) ? QColor(copy_.pixel(at)) : QColor();
        // On another X screen of the display, where there is no magnifier, as the screen shows it.
        auto pointer = owned(xcb_query_pointer_reply(c_, xcb_query_pointer(c_, screen_->root), nullptr));
        const QImage pixel = pointer ? readScreen(c_, pointer->root, format_, QRect(at, QSize(1, 1))) : QImage();
        return pixel.isNull() ? QColor() : QColor(pixel.pixel(0, 0));
    }

    const QRect& monitorAt(QPoint p) const
    {
        for (const QRect& m : monitors_)
            if (m.contains(p))
                return m;
        return rootRect_;
    }

    // The magnifier goes where the pointer is and shows what is around it; off this screen it is not shown.
    void follow()
    {
        if (!onRoot_ || copy_.isNull()) {
            if (shown_) {
                areas_.Cover(QRect(), xcb_unmap_window(c_, magnifier_).sequence);
                shown_ = false;
            }
            xcb_flush(c_);
            return;
        }
        const double scale = scaleAt(pointer_);
        layout_ = magnifier::LayoutAt(scale);
        const QRect rect(magnifier::PlaceFor(pointer_, layout_.Size, monitorAt(pointer_), scale), layout_.Size);
        if (!magnifier_)
            createMagnifier(rect);
        if (rect != areas_.Covered() || !shown_) {
            const std::uint32_t values[] = {std::uint32_t(rect.x()), std::uint32_t(rect.y()), std::uint32_t(rect.width()),
                                            std::uint32_t(rect.height()), XCB_STACK_MODE_ABOVE};
            std::uint32_t sequence = xcb_configure_window(c_, magnifier_,
                                                          XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                                              XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                                                          values)
                                         .sequence;
            if (!shown_) {
                sequence = xcb_map_window(c_, magnifier_).sequence;
                shown_ = true;
            }
            areas_.Cover(rect, sequence);
        }
        draw();
    }

    void createMagnifier(QRect rect)
    {
        magnifier_ = xcb_generate_id(c_);
        // No background: the server paints nothing of its own when the window moves or shows.
        const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1, XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, magnifier_, screen_->root, std::int16_t(rect.x()), std::int16_t(rect.y()),
                          std::uint16_t(rect.width()), std::uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        gc_ = xcb_generate_id(c_);
        xcb_create_gc(c_, gc_, magnifier_, 0, nullptr);
        // Known by the program's process, as its other windows are.
        static const xcb_atom_t pidAtom = intern(c_, "_NET_WM_PID");
        const std::uint32_t pid = std::uint32_t(getpid());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, magnifier_, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        shownName_.clear();
    }

    // The magnifier's picture, and its text as its window's name.
    void draw()
    {
        if (!shown_)
            return;
        const QColor centre = colorAt(pointer_);
        const QString name = centre.isValid() && namer_ ? namer_(centre) : QString();
        const QImage picture = magnifier::Draw(copy_, pointer_, name, layout_, QGuiApplication::palette());
        const int bytes = format_.BitsPerPixel / 8;
        const int stride = format_.Stride(picture.width());
        const int maxBytes = int(std::min<std::uint64_t>(xcb_get_maximum_request_length(c_) * std::uint64_t(4), 1 << 22));
        const int rows = std::max(1, (maxBytes - 64) / stride);
        std::vector<std::uint8_t> data;
        for (int top = 0; top < picture.height(); top += rows) {
            const int height = std::min(rows, picture.height() - top);
            data.assign(std::size_t(stride) * height, 0);
            for (int y = 0; y < height; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(top + y));
                for (int x = 0; x < picture.width(); ++x)
                    format_.Encode(line[x], data.data() + std::ptrdiff_t(y) * stride + x * bytes);
            }
            xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, magnifier_, gc_, std::uint16_t(picture.width()), std::uint16_t(height), 0,
                          std::int16_t(top), 0, screen_->root_depth, std::uint32_t(data.size()), data.data());
        }
        const QString text = centre.isValid() ? (magnifier::HexOf(centre) + u' ' + name).trimmed() : QString();
        if (text != shownName_) {
            const QByteArray latin1 = text.toLatin1();
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, magnifier_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, std::uint32_t(latin1.size()),
                                latin1.constData());
            shownName_ = text;
        }
        xcb_flush(c_);
    }

    // Something was drawn on the screen: what of it shows the screen without the magnifier is read again soon.
    void drawn(QRect area, std::uint32_t sequence)
    {
        dirty_ += areas_.Drawn(area, sequence);
        if (!dirty_.isEmpty())
            refresh_.start();
    }

    void refresh()
    {
        // The magnifier may have moved since the drawings were reported.
        const QRegion region = areas_.Readable(dirty_) & rootRect_;
        dirty_ = QRegion();
        if (region.isEmpty() || copy_.isNull())
            return;
        // Many small pieces are read as one rectangle, of which only the pieces are kept.
        const auto store = [this](QRect area, const QRegion& keep) {
            const QImage part = readScreen(c_, screen_->root, format_, area);
            if (part.isNull())
                return;
            for (const QRect& r : keep)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    std::memcpy(copy_.scanLine(y) + r.left() * 4, part.constScanLine(y - area.top()) + (r.left() - area.left()) * 4,
                                std::size_t(r.width()) * 4);
        };
        if (region.rectCount() > 16)
            store(region.boundingRect(), region);
        else
            for (const QRect& r : region)
                store(r, r);
        if (shown_ && region.intersects(magnifier::ShownPixels(pointer_)))
            draw();
    }

    // Lets go of the display: the grab, the magnifier, the copy.
    void release()
    {
        retry_.stop();
        update_.stop();
        refresh_.stop();
        QCoreApplication::instance()->removeNativeEventFilter(this);
        if (!c_)
            return;
        if (grabbed_) {
            xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
            xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
            grabbed_ = false;
        }
        if (magnifier_) {
            xcb_free_gc(c_, gc_);
            xcb_destroy_window(c_, magnifier_);
            magnifier_ = 0;
            shown_ = false;
        }
        if (damage_) {
            xcb_damage_destroy(c_, damage_);
            damage_ = 0;
        }
        xcb_flush(c_);
        areas_ = {};
        dirty_ = QRegion();
        copy_ = QImage();
        keymap_.reset();
        pressed_ = 0;
        picked_ = QColor();
    }

    void finish(TPickResult result, QColor color = {})
    {
        release();
        hide();
        if (result == TPickResult::Picked && !color.isValid())
            result = TPickResult::Unavailable;
        // Taken out first: the caller may start another pick from inside its answer.
        TPickDone done = std::move(done_);
        done_ = nullptr;
        if (done)
            done(result, color);
    }

    const TColorNamer& namer_;
    QPointer<QWidget> window_;
    TPickDone done_;
    QString prompt_;
    QTimer retry_;
    QTimer update_;
    QTimer refresh_;
    QElapsedTimer tried_;
    xcb_connection_t* c_ = nullptr;
    const xcb_screen_t* screen_ = nullptr;
    TPixelFormat format_;
    xcb_cursor_t cursor_ = 0;
    bool grabbed_ = false;
    TReply<xcb_get_keyboard_mapping_reply_t> keymap_{nullptr, &std::free};
    QRect rootRect_;
    std::vector<QRect> monitors_;
    bool onRoot_ = true;
    QPoint pointer_;
    std::uint32_t warped_ = 0;
    int pressed_ = 0;
    QColor picked_;
    std::uint8_t damageEvents_ = 0;
    xcb_damage_damage_t damage_ = 0;
    QImage copy_;
    QRegion dirty_;
    magnifier::TAreas areas_;
    magnifier::TLayout layout_{};
    xcb_window_t magnifier_ = 0;
    xcb_gcontext_t gc_ = 0;
    bool shown_ = false;
    QString shownName_;
};

TPointerGrabPicker::TPointerGrabPicker(TColorNamer namer) : namer_(std::move(namer)) {}
TPointerGrabPicker::~TPointerGrabPicker() = default;

void TPointerGrabPicker::Pick(QWidget* window, const QString& prompt, TPickDone done)
{
    if (Busy())
        return;
    if (!grab_)
        grab_ = std::make_unique<GrabWindow>(namer_);
    grab_->start(window, prompt, std::move(done));
}

bool TPointerGrabPicker::Busy() const
{
    return grab_ && grab_->busy();
}
