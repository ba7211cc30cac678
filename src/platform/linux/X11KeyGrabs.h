#pragma once

// What every passive key grab on the X server needs: the keycodes that make
// a keysym, and the lock modifiers (Caps Lock, Num Lock, Scroll Lock) under
// which a grab must be repeated so that it holds whatever locks are on; and
// the reading of a key event's modifier state; and the few steps every
// keyboard connection shares (its root window, its clean-up).

#include <QtGlobal>
#include <Qt>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <memory>
#include <vector>

class QSocketNotifier;

namespace pierlane::X11KeyGrabs {

// The root window of screen number `screen`; XCB_WINDOW_NONE when the
// server has no such screen.
xcb_window_t rootOfScreen(xcb_connection_t* xcb, int screen);

// Gives back the grab of `keycode` with `modifiers` on `root` under every
// one of `lockVariants` (not flushed).
void ungrab(xcb_connection_t* xcb, xcb_window_t root, xcb_keycode_t keycode, quint16 modifiers,
            const std::vector<quint16>& lockVariants);

// Ends a keyboard connection: the notifier stops at once and is deleted
// by the event loop (it may be inside its own signal), the key symbols are
// freed, and `owned`, when given, is disconnected.
void release(std::unique_ptr<QSocketNotifier>& notifier, xcb_key_symbols_t* symbols, xcb_connection_t* owned);

// Every distinct keycode that produces `keysym` in the current keymap.
std::vector<xcb_keycode_t> keycodes(xcb_key_symbols_t* symbols, xcb_keysym_t keysym);

// The lock modifier bits of the current modifier mapping: Caps Lock first,
// then the bits that carry Num Lock and Scroll Lock, each once.
std::vector<quint16> lockBits(xcb_connection_t* xcb, xcb_key_symbols_t* symbols);

// Every combination of `locks`, none (0) first: the modifier states a grab
// is made once for.
std::vector<quint16> lockVariants(const std::vector<quint16>& locks);

// The Shift, Control, Alt (Mod1) and Super (Mod4) keys held in an X modifier
// state or pointer mask; locks and the other bits are left out.
Qt::KeyboardModifiers qtModifiers(quint16 state);

} // namespace pierlane::X11KeyGrabs
