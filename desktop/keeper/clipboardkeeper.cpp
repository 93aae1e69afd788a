// SPDX-License-Identifier: GPL-3.0-or-later
// A clipboard keeper: keeps a text on the X11 clipboard after the program that copied it has ended.
//
// On X11 the clipboard's contents live in the program that set them. A program that ends while it still
// owns the clipboard, and no clipboard manager took the text over, starts this keeper with the name
// of its display as the one argument, writes the text to its standard input and waits for one byte on
// its standard output:
//   'k'  the keeper owns the clipboard now and serves the text until another program takes it;
//   'e'  the keeper could not take the clipboard.
// The keeper offers the text under the names Qt offers one plain-text format by, and ends as soon as
// another program takes the clipboard or the X server goes away. It keeps nothing of its starter's open
// but its standard streams, which go to /dev/null once it has answered; it reads no file and connects
// to nothing but the display. With --version as its one argument it prints the version line its program
// gives it (KEEPER_VERSION) and ends, with --help a few lines of use; any other argument that begins with
// '-' is refused with status 2.
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// A text larger than one property can hold would need incremental transfers, which the keeper does not make.
constexpr std::size_t MaxText = 64 * 1024;

// Every descriptor but the standard streams: what the starter had open is not ours to hold (a pipe
// whose reader would never see its end). The keeper needs none of them.
void closeInherited()
{
    if (close_range(3, ~0U, 0) == 0)
        return;
    // A kernel without close_range.
    std::vector<int> open;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (const dirent* e = readdir(d))
            if (const int fd = std::atoi(e->d_name); fd > 2 && fd != dirfd(d))
                open.push_back(fd);
        closedir(d);
    }
    for (int fd : open)
        close(fd);
}

// The standard streams go to /dev/null, so that no pipe of the starter's stays open through them.
void streamsToDevNull()
{
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return;
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        dup2(null, fd);
    if (null > STDERR_FILENO)
        close(null);
}

void answer(char c)
{
    if (write(STDOUT_FILENO, &c, 1) != 1) {
        // The program that started us is gone; keeping the text is still right.
    }
    streamsToDevNull();
}

xcb_atom_t intern(xcb_connection_t* c, std::string_view name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

xcb_window_t selectionOwner(xcb_connection_t* c, xcb_atom_t selection)
{
    xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const xcb_window_t owner = r ? r->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(r);
    return owner;
}

struct Atoms {
    xcb_atom_t clipboard, targets, multiple, timestamp, atomPair, textPlain, utf8, text, string;
};

// Latin-1 for STRING; characters outside it become '?'.
std::string toLatin1(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        unsigned cp = b;
        std::size_t len = 1;
        if (b >= 0xC0 && b < 0xE0 && i + 1 < utf8.size()) {
            cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            len = 2;
        } else if (b >= 0xE0) {
            cp = '?';
            len = b >= 0xF0 ? 4 : 3;
        }
        out += cp < 256 ? char(cp) : '?';
        i += len;
    }
    return out;
}

class Keeper {
public:
    Keeper(xcb_connection_t* c, const Atoms& a, std::string text, xcb_timestamp_t t)
        : c_(c), a_(a), utf8_(std::move(text)), latin1_(toLatin1(utf8_)), time_(t)
    {}

    // Converts one target into the requestor's property; false when the target is not offered.
    bool convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property)
    {
        if (target == a_.targets) {
            const xcb_atom_t list[] = {a_.textPlain, a_.utf8, a_.string, a_.text, a_.targets, a_.multiple, a_.timestamp};
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32, std::size(list), list);
        } else if (target == a_.timestamp) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1, &time_);
        } else if (target == a_.textPlain || target == a_.utf8 || target == a_.text) {
            const xcb_atom_t type = target == a_.text ? a_.utf8 : target;
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, type, 8, uint32_t(utf8_.size()), utf8_.data());
        } else if (target == a_.string) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, a_.string, 8, uint32_t(latin1_.size()), latin1_.data());
        } else {
            return false;
        }
        return true;
    }

    void request(const xcb_selection_request_event_t* e)
    {
        // Obsolete clients give no property: the target names it then.
        xcb_atom_t property = e->property == XCB_ATOM_NONE ? e->target : e->property;
        bool ok = false;
        if (e->selection == a_.clipboard && (e->time == XCB_CURRENT_TIME || e->time >= time_)) {
            if (e->target == a_.multiple && e->property != XCB_ATOM_NONE) {
                ok = convertMultiple(e->requestor, e->property);
            } else {
                ok = convert(e->requestor, e->target, property);
            }
        }
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = e->time;
        n.requestor = e->requestor;
        n.selection = e->selection;
        n.target = e->target;
        n.property = ok ? property : xcb_atom_t(XCB_ATOM_NONE);
        xcb_send_event(c_, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
        xcb_flush(c_);
    }

private:
    // MULTIPLE: the property holds (target, property) pairs; failed ones are set to None.
    bool convertMultiple(xcb_window_t requestor, xcb_atom_t property)
    {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, requestor, property, a_.atomPair, 0, 1024), nullptr);
        if (!r)
            return false;
        std::vector<xcb_atom_t> pairs(static_cast<xcb_atom_t*>(xcb_get_property_value(r)),
                                      static_cast<xcb_atom_t*>(xcb_get_property_value(r)) + xcb_get_property_value_length(r) / 4);
        std::free(r);
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
            if (!convert(requestor, pairs[i], pairs[i + 1]))
                pairs[i + 1] = XCB_ATOM_NONE;
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, a_.atomPair, 32, uint32_t(pairs.size()), pairs.data());
        return true;
    }

    xcb_connection_t* c_;
    Atoms a_;
    std::string utf8_;
    std::string latin1_;
    xcb_timestamp_t time_;
};

// A timestamp from the server: a property change on our own window reports it.
xcb_timestamp_t serverTime(xcb_connection_t* c, xcb_window_t w)
{
    xcb_change_property(c, XCB_PROP_MODE_APPEND, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(c);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        const bool notify = (e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
        const xcb_timestamp_t t = notify ? reinterpret_cast<xcb_property_notify_event_t*>(e)->time : 0;
        std::free(e);
        if (notify)
            return t;
    }
    return XCB_CURRENT_TIME;
}

} // namespace

int main(int argc, char** argv)
{
    // No display is named so; a person who tries one gets an answer before standard input is read.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        constexpr std::string_view version = KEEPER_VERSION "\n";
        return write(STDOUT_FILENO, version.data(), version.size()) == ssize_t(version.size()) ? 0 : 1;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        constexpr std::string_view help = "Usage: " KEEPER_NAME " DISPLAY < TEXT\n"
                                          "Keep TEXT on the clipboard of the X display DISPLAY until another program\n"
                                          "takes it. Started by the program that copied TEXT when it ends while it\n"
                                          "owns the clipboard; it answers 'k' on standard output once it owns the\n"
                                          "clipboard, 'e' when it cannot.\n"
                                          "\n"
                                          "  --help     print this help and exit\n"
                                          "  --version  print the version and exit\n";
        return write(STDOUT_FILENO, help.data(), help.size()) == ssize_t(help.size()) ? 0 : 1;
    }
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-') {
            const std::string line = KEEPER_NAME ": unknown option '" + std::string(argv[i]) + "'; see '" KEEPER_NAME " --help'\n";
            [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
            return 2;
        }
    closeInherited();
    // Not the starter's working folder, which could not be unmounted while we live.
    if (chdir("/") != 0) {
    }
    // A starter that has gone does not end us: the text is still worth keeping.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc != 2) {
        answer('e');
        return 2;
    }

    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(STDIN_FILENO, buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || text.size() + std::size_t(n) > MaxText) {
            answer('e');
            return 1;
        }
        text.append(buf, std::size_t(n));
    }

    // Exactly the display the program was on, whatever the environment says.
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(argv[1], &screenNumber);
    if (xcb_connection_has_error(c)) {
        answer('e');
        return 1;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && it.rem > 1; ++i)
        xcb_screen_next(&it);
    const xcb_screen_t* screen = it.data;

    Atoms a{intern(c, "CLIPBOARD"),  intern(c, "TARGETS"),     intern(c, "MULTIPLE"), intern(c, "TIMESTAMP"), intern(c, "ATOM_PAIR"),
            intern(c, "text/plain"), intern(c, "UTF8_STRING"), intern(c, "TEXT"),     XCB_ATOM_STRING};

    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK, &mask);
    const xcb_timestamp_t t = serverTime(c, w);
    xcb_set_selection_owner(c, w, a.clipboard, t);
    if (selectionOwner(c, a.clipboard) != w) {
        answer('e');
        xcb_disconnect(c);
        return 1;
    }
    answer('k');

    Keeper keeper(c, a, std::move(text), t);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        const uint8_t type = e->response_type & 0x7F;
        if (type == XCB_SELECTION_REQUEST)
            keeper.request(reinterpret_cast<xcb_selection_request_event_t*>(e));
        const bool lost = type == XCB_SELECTION_CLEAR && reinterpret_cast<xcb_selection_clear_event_t*>(e)->selection == a.clipboard;
        std::free(e);
        // Another program took the clipboard: there is nothing left to keep.
        if (lost)
            break;
    }
    xcb_disconnect(c);
    return 0;
}
