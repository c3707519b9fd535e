/* exported init */
// For tests only (installed by scripts/test-env.d/gnome.sh into the test user's data folder):
// owns org.tessaryn.TestShell on the session bus, whose Windows() answers a JSON document
// with every window (stacking order, bottom first), the one with the keyboard focus, and
// whether the overview shows; FocusHistory() every change of the focused window since the
// shell started (a window that had the focus for a moment shows there, where polling would
// miss it). It also leaves the overview once the shell has started, as a person would after
// logging in.
const { Gio, GLib, Shell } = imports.gi;
const Main = imports.ui.main;

const IFACE = `<node><interface name="org.tessaryn.TestShell">
  <method name="Windows"><arg type="s" direction="out" name="json"/></method>
  <method name="FocusHistory"><arg type="s" direction="out" name="json"/></method>
</interface></node>`;

function describe(window, focus) {
    const rect = window.get_frame_rect();
    const app = Shell.WindowTracker.get_default().get_window_app(window);
    return {
        id: window.get_id(),
        title: window.get_title(),
        wm_class: window.get_wm_class(),
        app_id: app ? app.get_id() : null,
        gtk_application_id: window.get_gtk_application_id(),
        pid: window.get_pid(),
        client: window.get_client_type() === 0 ? 'wayland' : 'x11',
        type: window.get_window_type(),
        focus: window === focus,
        minimized: window.minimized,
        x: rect.x, y: rect.y, width: rect.width, height: rect.height,
    };
}

class Probe {
    constructor() {
        this.history = [];
    }

    recordFocus() {
        const focus = global.display.get_focus_window();
        const entry = focus ? describe(focus, focus) : { id: null };
        entry.time_ms = Math.round(GLib.get_monotonic_time() / 1000);
        this.history.push(entry);
    }

    FocusHistory() {
        return JSON.stringify(this.history);
    }

    Windows() {
        const focus = global.display.get_focus_window();
        const windows = global.get_window_actors().map(actor => describe(actor.meta_window, focus));
        const keyFocus = global.stage.get_key_focus();
        return JSON.stringify({
            windows,
            focus: focus ? focus.get_id() : null,
            // The shell's own UI (a menu, the overview's search) may hold the keys instead.
            stage_key_focus: keyFocus && keyFocus !== global.stage ? keyFocus.toString() : null,
            overview: Main.overview.visible,
            screen: [global.screen_width, global.screen_height],
            pointer: global.get_pointer().slice(0, 2),
        });
    }
}

class Extension {
    enable() {
        this._probe = new Probe();
        this._focus = global.display.connect('notify::focus-window', () => this._probe.recordFocus());
        this._dbus = Gio.DBusExportedObject.wrapJSObject(IFACE, this._probe);
        this._dbus.export(Gio.DBus.session, '/org/tessaryn/TestShell');
        this._name = Gio.DBus.session.own_name('org.tessaryn.TestShell', Gio.BusNameOwnerFlags.NONE, null, null);
        if (Main.layoutManager._startingUp)
            this._startup = Main.layoutManager.connect('startup-complete', () => Main.overview.hide());
        else
            Main.overview.hide();
    }

    disable() {
        global.display.disconnect(this._focus);
        if (this._startup)
            Main.layoutManager.disconnect(this._startup);
        Gio.DBus.session.unown_name(this._name);
        this._dbus.unexport();
    }
}

function init() {
    return new Extension();
}
