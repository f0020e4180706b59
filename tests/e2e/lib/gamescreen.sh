# shellcheck shell=bash
# For scripts that begin on the game screen: source it after e2e.sh.

# Starts the game, ends the intro with a key and waits for the game screen;
# win_id, win_x and win_y are then the game screen's.
start_on_game_screen() {
  start_game
  find_window Brixel 400x400
  sleep 0.3
  xdotool key --clearmodifiers space
  find_window Brixel 800x600
  sleep 0.5
}
