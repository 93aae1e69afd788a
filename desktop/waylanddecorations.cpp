// SPDX-License-Identifier: GPL-3.0-or-later
#include "waylanddecorations.h"

#include <QLoggingCategory>
#include <QVersionNumber>
#include <QtGlobal>

#include <wayland-util.h>

#include <cstring>
#include <dlfcn.h>
#include <type_traits>

namespace {

// QT_LOGGING_RULES="desktop.wayland.debug=true" says what was found.
Q_LOGGING_CATEGORY(lcWayland, "desktop.wayland", QtWarningMsg)

struct wl_display;
// Both types are handled only through pointers, so these bare declarations are enough;
// wayland-util.h supplies wl_interface and wl_message.
struct wl_proxy;

// libwayland-client, opened only on Wayland: linked, the dynamic loader would load it and libffi at every
// start-up on X11 too.
struct Client {
    wl_display* (*displayConnect)(const char*);
    void (*displayDisconnect)(wl_display*);
    int (*displayRoundtrip)(wl_display*);
    int (*displayGetError)(wl_display*);
    // Takes the object, the request's opcode, the interface of the object it creates (null if
    // none), version and flags, then the request's arguments in signature order, with nullptr in
    // the place of a new id.
    wl_proxy* (*marshalFlags)(wl_proxy*, uint32_t, const wl_interface*, uint32_t, uint32_t, ...);
    int (*addListener)(wl_proxy*, void (**)(void), void*);
    uint32_t (*getVersion)(wl_proxy*);
    void (*destroy)(wl_proxy*);
    const wl_interface* registryInterface;
    const wl_interface* compositorInterface;
    const wl_interface* surfaceInterface;
} wl;

// False when the library or one symbol is missing; the chain stops there and leaves the later
// pointers null, so wl is usable only after true. The handle is never closed, which keeps the
// pointers valid.
bool openClient()
{
    void* lib = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return false;
    // The target's own type decides the cast, so one lambda fills both the function pointers and
    // the addresses of the interface tables.
    const auto sym = [lib](auto& to, const char* name) {
        to = reinterpret_cast<std::remove_reference_t<decltype(to)>>(dlsym(lib, name));
        return to != nullptr;
    };
    return sym(wl.displayConnect, "wl_display_connect") && sym(wl.displayDisconnect, "wl_display_disconnect") &&
           sym(wl.displayRoundtrip, "wl_display_roundtrip") && sym(wl.displayGetError, "wl_display_get_error") &&
           sym(wl.marshalFlags, "wl_proxy_marshal_flags") && sym(wl.addListener, "wl_proxy_add_listener") &&
           sym(wl.getVersion, "wl_proxy_get_version") && sym(wl.destroy, "wl_proxy_destroy") &&
           sym(wl.registryInterface, "wl_registry_interface") && sym(wl.compositorInterface, "wl_compositor_interface") &&
           sym(wl.surfaceInterface, "wl_surface_interface");
}

constexpr uint32_t destroyFlag = 1; // WL_MARSHAL_FLAG_DESTROY

// The parts of xdg-shell (version 1) and xdg-decoration (unstable v1) the question needs, as
// wayland-scanner would write them: the requests sent here, and every event of the versions bound.
extern const wl_interface xdgSurfaceInterface;
// Declared ahead because the type arrays below take the addresses of these tables before their
// definitions.
extern const wl_interface xdgToplevelInterface;
extern const wl_interface toplevelDecorationInterface;

// The second is wl_surface's, from the library once it is open.
const wl_interface* getXdgSurfaceTypes[] = {&xdgSurfaceInterface, nullptr};
// A request's place in its array is its opcode: get_xdg_surface is 2 and pong is 3, as sent below.
// An entry that is never sent still has to hold its place.
const wl_message xdgWmBaseRequests[] = {
    {"destroy", "", nullptr},
    {"create_positioner", "n", nullptr},
    {"get_xdg_surface", "no", getXdgSurfaceTypes},
    {"pong", "u", nullptr},
};
const wl_message xdgWmBaseEvents[] = {{"ping", "u", nullptr}};
// Name, version, then the count and array of requests and of events; a count must change together
// with its array.
const wl_interface xdgWmBaseInterface = {"xdg_wm_base", 1, 4, xdgWmBaseRequests, 1, xdgWmBaseEvents};

const wl_interface* getToplevelTypes[] = {&xdgToplevelInterface};
const wl_message xdgSurfaceRequests[] = {
    {"destroy", "", nullptr},
    {"get_toplevel", "n", getToplevelTypes},
};
const wl_message xdgSurfaceEvents[] = {{"configure", "u", nullptr}};
const wl_interface xdgSurfaceInterface = {"xdg_surface", 1, 2, xdgSurfaceRequests, 1, xdgSurfaceEvents};

const wl_message xdgToplevelRequests[] = {{"destroy", "", nullptr}};
// libwayland looks an incoming event up here by opcode and reads its arguments by the signature,
// so unused events are listed too.
const wl_message xdgToplevelEvents[] = {{"configure", "iia", nullptr}, {"close", "", nullptr}};
const wl_interface xdgToplevelInterface = {"xdg_toplevel", 1, 1, xdgToplevelRequests, 2, xdgToplevelEvents};

// One entry for each argument of "no": the new decoration, then the existing toplevel.
const wl_interface* getDecorationTypes[] = {&toplevelDecorationInterface, &xdgToplevelInterface};
const wl_message decorationManagerRequests[] = {
    {"destroy", "", nullptr},
    {"get_toplevel_decoration", "no", getDecorationTypes},
};
const wl_interface decorationManagerInterface = {"zxdg_decoration_manager_v1", 1, 2, decorationManagerRequests, 0, nullptr};

const wl_message toplevelDecorationRequests[] = {
    {"destroy", "", nullptr},
    {"set_mode", "u", nullptr},
    {"unset_mode", "", nullptr},
};
const wl_message toplevelDecorationEvents[] = {{"configure", "u", nullptr}};
const wl_interface toplevelDecorationInterface = {"zxdg_toplevel_decoration_v1", 1, 3,
                                                  toplevelDecorationRequests,    1, toplevelDecorationEvents};

constexpr uint32_t serverSideMode = 2; // zxdg_toplevel_decoration_v1.mode.server_side

// The listeners' shared state, filled while round trips dispatch events. Mode 0 means that no
// decoration mode has arrived, and it never equals serverSideMode.
struct Probe {
    wl_proxy* compositor = nullptr;
    wl_proxy* wmBase = nullptr;
    wl_proxy* decorations = nullptr;
    bool configured = false;
    uint32_t mode = 0;
};

// Version 1 is given twice, for the local proxy and for the compositor, and the two must agree. It
// also keeps the compositor to the events the tables describe.
wl_proxy* bind(wl_proxy* registry, uint32_t name, const wl_interface* interface)
{
    // wl_registry.bind: the global's name, then the new object's interface, version and id.
    return wl.marshalFlags(registry, 0, interface, 1, 0, name, interface->name, 1u, nullptr);
}

// Runs once for each global announced. The first of each kind is bound and the rest are passed
// over; the advertised version is ignored, since version 1 is always covered.
void global(void* data, wl_proxy* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* p = static_cast<Probe*>(data);
    if (std::strcmp(interface, "wl_compositor") == 0 && !p->compositor)
        p->compositor = bind(registry, name, wl.compositorInterface);
    else if (std::strcmp(interface, "xdg_wm_base") == 0 && !p->wmBase)
        p->wmBase = bind(registry, name, &xdgWmBaseInterface);
    else if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0 && !p->decorations)
        p->decorations = bind(registry, name, &decorationManagerInterface);
}
// Nothing to do, but libwayland calls the listener's entry for each event that arrives, so it must
// not be null.
void globalRemoved(void*, wl_proxy*, uint32_t) {}
// libwayland reads a listener as an array of function pointers indexed by event opcode, so the
// members must keep the protocol's order.
struct {
    void (*global)(void*, wl_proxy*, uint32_t, const char*, uint32_t);
    void (*globalRemoved)(void*, wl_proxy*, uint32_t);
} const registryListener = {global, globalRemoved};

// Pong has to return the ping's serial; a compositor may treat a client that stays silent as hung.
void ping(void*, wl_proxy* wmBase, uint32_t serial)
{
    wl.marshalFlags(wmBase, 3, nullptr, 1, 0, serial);
}
struct {
    void (*ping)(void*, wl_proxy*, uint32_t);
} const wmBaseListener = {ping};

// xdg_surface.configure closes a batch of state events, so the decoration's mode has been stored
// by the time this is set.
void surfaceConfigure(void* data, wl_proxy*, uint32_t)
{
    static_cast<Probe*>(data)->configured = true;
}
struct {
    void (*configure)(void*, wl_proxy*, uint32_t);
} const xdgSurfaceListener = {surfaceConfigure};

void toplevelConfigure(void*, wl_proxy*, int32_t, int32_t, wl_array*) {}
void toplevelClose(void*, wl_proxy*) {}
struct {
    void (*configure)(void*, wl_proxy*, int32_t, int32_t, wl_array*);
    void (*close)(void*, wl_proxy*);
} const toplevelListener = {toplevelConfigure, toplevelClose};

void decorationConfigure(void* data, wl_proxy*, uint32_t mode)
{
    static_cast<Probe*>(data)->mode = mode;
}
struct {
    void (*configure)(void*, wl_proxy*, uint32_t);
} const decorationListener = {decorationConfigure};

// libwayland keeps the pointer and copies nothing: listener and data must outlive the dispatching
// of the proxy's events. The listeners here are namespace constants, the data is the caller's
// Probe.
template <class Listener> void listen(wl_proxy* proxy, const Listener& listener, void* data)
{
    wl.addListener(proxy, reinterpret_cast<void (**)(void)>(const_cast<Listener*>(&listener)), data);
}

// Whether the compositor puts a toplevel in server-side mode when the client leaves the mode to it, as Qt
// 6.4's xdg-shell does: a toplevel made, given no buffer, and gone again.
bool compositorDecorates(wl_display* display)
{
    Probe p;
    // wl_display.get_registry
    wl_proxy* registry = wl.marshalFlags(reinterpret_cast<wl_proxy*>(display), 1, wl.registryInterface, 1, 0, nullptr);
    // Added before the round trip that dispatches the globals, or their announcements would be
    // lost.
    listen(registry, registryListener, &p);
    bool serverSide = false;
    if (wl.displayRoundtrip(display) >= 0 && p.compositor && p.wmBase && p.decorations) {
        listen(p.wmBase, wmBaseListener, &p);
        // wl_compositor.create_surface, xdg_wm_base.get_xdg_surface, xdg_surface.get_toplevel,
        // zxdg_decoration_manager_v1.get_toplevel_decoration, then its unset_mode and wl_surface.commit.
        wl_proxy* surface = wl.marshalFlags(p.compositor, 0, wl.surfaceInterface, 1, 0, nullptr);
        wl_proxy* xdgSurface = wl.marshalFlags(p.wmBase, 2, &xdgSurfaceInterface, 1, 0, nullptr, surface);
        listen(xdgSurface, xdgSurfaceListener, &p);
        wl_proxy* toplevel = wl.marshalFlags(xdgSurface, 1, &xdgToplevelInterface, 1, 0, nullptr);
        listen(toplevel, toplevelListener, &p);
        wl_proxy* decoration = wl.marshalFlags(p.decorations, 1, &toplevelDecorationInterface, 1, 0, nullptr, toplevel);
        listen(decoration, decorationListener, &p);
        // Both go before any configure is awaited: unset_mode leaves the choice to the compositor,
        // and the first commit, without a buffer, is what makes it send the configure.
        wl.marshalFlags(decoration, 2, nullptr, 1, 0);
        wl.marshalFlags(surface, 6, nullptr, 1, 0);
        // The configure may come later than the reply to one round trip. If the second brings it,
        // the loop ends with i at 2; after four without it, the answer is false.
        for (int i = 0; i < 4 && !p.configured; ++i)
            if (wl.displayRoundtrip(display) < 0)
                break;
        // Configured with mode 2 and no connection error gives true; mode 1, or 0 for no mode
        // received, gives false.
        serverSide = p.configured && p.mode == serverSideMode && wl.displayGetError(display) == 0;
        // Each object's destroy request (opcode 0), the role objects before the surface.
        for (wl_proxy* object : {decoration, toplevel, xdgSurface, surface})
            wl.marshalFlags(object, 0, nullptr, 1, destroyFlag);
        qCDebug(lcWayland) << "xdg-decoration offered; configured" << p.configured << "in mode" << p.mode;
    } else {
        qCDebug(lcWayland) << "no xdg-decoration offered";
    }
    // Destroyed after the objects made through them, as xdg_wm_base must not go while its surfaces
    // exist. Opcode 0 is destroy in both tables; a global not offered is null and skipped.
    for (wl_proxy* global : {p.decorations, p.wmBase})
        if (global)
            wl.marshalFlags(global, 0, nullptr, 1, destroyFlag);
    // Version 1 of wl_compositor has no destroy request, its opcode 0 being create_surface, so
    // only the local proxy is freed; the registry likewise.
    if (p.compositor)
        wl.destroy(p.compositor);
    wl.destroy(registry);
    // Sends the queued destroy requests and waits for the compositor to process them while p still
    // exists. The result is already settled, so a failure here changes nothing.
    wl.displayRoundtrip(display);
    return serverSide;
}

} // namespace

// The environment is checked first, then the library is opened, and only then is the compositor
// asked. Every return but the last leaves the environment as it was.
TWaylandDecorations LeaveOutEglWhereTheCompositorDecorates()
{
    // Only Qt's Wayland plugin as Qt 6.4 picks it, and only where the user has said nothing of its buffer
    // integration, shell or decorations; wayland-egl asks for EGL by name.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // The match is exact: "wayland" passes, while "wayland;xcb" or "wayland-egl" does not.
    const bool wayland = platform.isEmpty() ? qgetenv("XDG_SESSION_TYPE") == "wayland" && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                            : platform == "wayland";
    // Tests the Qt loaded at run time, not the one compiled against: 6.4.2 goes on, 6.5.0 returns.
    if (!wayland || QVersionNumber::fromString(QLatin1StringView(qVersion())) >= QVersionNumber(6, 5))
        return TWaylandDecorations::NotAsked;
    // Set but empty counts as the user's choice too.
    for (const char* v : {"QT_WAYLAND_DISABLE_WINDOWDECORATION", "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "QT_WAYLAND_SHELL_INTEGRATION",
                          "QT_WAYLAND_DECORATION"})
        if (qEnvironmentVariableIsSet(v))
            return TWaylandDecorations::NotAsked;
    if (!openClient())
        return TWaylandDecorations::NotAsked;
    // The address is known only once the library is open, and get_xdg_surface needs it in its type
    // array before the probe sends that request.
    getXdgSurfaceTypes[1] = wl.surfaceInterface;
    wl_display* display = wl.displayConnect(nullptr);
    if (!display)
        return TWaylandDecorations::NotAsked;
    const bool serverSide = compositorDecorates(display);
    // The probe's connection is its own and is closed on both outcomes, before Qt opens one.
    wl.displayDisconnect(display);
    // A probe that failed or got no configure also ends here, leaving Qt to its own way.
    if (!serverSide)
        return TWaylandDecorations::ClientSide;
    // Takes effect only if set before QApplication is constructed. It overwrites no value of the
    // user's, as the loop above returned if one was set.
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    return TWaylandDecorations::ServerSide;
}
