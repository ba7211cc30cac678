/*
 * Works out which keycodes and modifier masks a key grab needs, and undoes such grabs. A caller
 * allocates the key symbols, passes them to lockBits, expands the result with lockVariants and
 * grabs once per variant; ungrab needs that same list later. Nothing is stored here: connection
 * and symbols stay with the caller until release.
 */
#include "platform/linux/X11KeyGrabs.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstdlib>

namespace pierlane::X11KeyGrabs {

namespace {

constexpr xcb_keysym_t keysymNumLock = 0xff7f;
constexpr xcb_keysym_t keysymScrollLock = 0xff14;

// The modifier bit that carries `keysym` in the server's modifier mapping;
// 0 when no modifier carries it.
quint16 modifierCarrying(xcb_connection_t* xcb, xcb_key_symbols_t* symbols, xcb_keysym_t keysym)
{
    const std::vector<xcb_keycode_t> codes = keycodes(symbols, keysym);
    // A keysym missing from the keymap cannot be a modifier, so the round trip below is spared.
    if (codes.empty())
        return 0;
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(xcb, xcb_get_modifier_mapping(xcb), nullptr);
    if (!reply)
        return 0;
    quint16 mask = 0;
    const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    // The map holds eight rows of perModifier keycodes, Shift first. With 4 per row, a match at
    // index 17 is in row 4 and gives 1 << 4 = 0x10 (Mod2); a set mask also ends the outer loop.
    for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = map[modifier * perModifier + i];
            if (code != XCB_NO_SYMBOL && std::find(codes.begin(), codes.end(), code) != codes.end()) {
                mask = quint16(1u << modifier);
                break;
            }
        }
    }
    std::free(reply);
    return mask;
}

} // namespace

std::vector<xcb_keycode_t> keycodes(xcb_key_symbols_t* symbols, xcb_keysym_t keysym)
{
    std::vector<xcb_keycode_t> codes;
    xcb_keycode_t* found = xcb_key_symbols_get_keycode(symbols, keysym);
    // The array ends at XCB_NO_SYMBOL; a null one leaves the result empty.
    for (xcb_keycode_t* code = found; code && *code != XCB_NO_SYMBOL; ++code) {
        if (std::find(codes.begin(), codes.end(), *code) == codes.end())
            codes.push_back(*code);
    }
    std::free(found);
    return codes;
}

std::vector<quint16> lockBits(xcb_connection_t* xcb, xcb_key_symbols_t* symbols)
{
    std::vector<quint16> locks{XCB_MOD_MASK_LOCK};
    for (xcb_keysym_t keysym : {keysymNumLock, keysymScrollLock}) {
        const quint16 bit = modifierCarrying(xcb, symbols, keysym);
        // A zero or repeated bit would double the variants without adding a new mask.
        if (bit && std::find(locks.begin(), locks.end(), bit) == locks.end())
            locks.push_back(bit);
    }
    return locks;
}

std::vector<quint16> lockVariants(const std::vector<quint16>& locks)
{
    std::vector<quint16> variants;
    // Each bit of subset picks one lock: {0x02, 0x10} gives 0, 0x02, 0x10, 0x12.
    for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
        quint16 variant = 0;
        for (size_t i = 0; i < locks.size(); ++i) {
            if (subset & (1u << i))
                variant |= locks[i];
        }
        variants.push_back(variant);
    }
    return variants;
}

Qt::KeyboardModifiers qtModifiers(quint16 state)
{
    Qt::KeyboardModifiers modifiers;
    if (state & XCB_MOD_MASK_SHIFT)
        modifiers |= Qt::ShiftModifier;
    if (state & XCB_MOD_MASK_CONTROL)
        modifiers |= Qt::ControlModifier;
    if (state & XCB_MOD_MASK_1)
        modifiers |= Qt::AltModifier;
    if (state & XCB_MOD_MASK_4)
        modifiers |= Qt::MetaModifier; // Super
    return modifiers;
}

xcb_window_t rootOfScreen(xcb_connection_t* xcb, int screen)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(xcb));
    // A number past the last screen runs rem down to 0, which yields XCB_WINDOW_NONE below.
    for (int i = 0; i < screen && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

void ungrab(xcb_connection_t* xcb, xcb_window_t root, xcb_keycode_t keycode, quint16 modifiers,
            const std::vector<quint16>& lockVariants)
{
    // The server drops a grab only for the exact mask it was made with.
    for (quint16 lock : lockVariants)
        xcb_ungrab_key(xcb, keycode, root, modifiers | lock);
}

void release(std::unique_ptr<QSocketNotifier>& notifier, xcb_key_symbols_t* symbols, xcb_connection_t* owned)
{
    if (notifier) {
        notifier->setEnabled(false);
        // Giving up ownership first keeps the unique_ptr from deleting the notifier a second time.
        notifier.release()->deleteLater();
    }
    if (symbols)
        xcb_key_symbols_free(symbols);
    // Comes last, after the symbols allocated on this connection are freed; null leaves a borrowed
    // connection open.
    if (owned)
        xcb_disconnect(owned);
}

} // namespace pierlane::X11KeyGrabs
