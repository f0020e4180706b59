#pragma once
// A screen over the game screen (or over `parent`), built the way its opener
// builds it: the window size it asks for, its constructor (the game's narrow
// interface, or a parent and the player's store, or a parent alone), then
// `setup` hands over its inputs before the caller runs OnCreate.

#include <type_traits>

#include "engine/owindow.h"
#include "game/game.h"
#include "uikit/store.h"

namespace brixel::test {

template <typename W, typename Setup>
W* BuildScreen(OAssemblerWindow& game, PlayerStore& store, int width, int height, Setup setup,
               OWindow* parent = nullptr) {
    WindowWidth = width;
    WindowHeight = height;
    OWindow* const owner = parent ? parent : &game;
    W* w = nullptr;
    if constexpr (std::is_constructible_v<W, GameLink&>)
        w = new W(game);
    else if constexpr (std::is_constructible_v<W, OWindow*, PlayerStore&>)
        w = new W(owner, store);
    else
        w = new W(owner);
    setup(*w);
    return w;
}

}  // namespace brixel::test
