-- The lobby's greeting and its list of games. Content version 2 brings keno and a slot game,
-- downloaded on demand: they are not part of the launch-time update.
local Lobby = {}

Lobby.greeting = "Lobby of content 1.0.1"
Lobby.games = { "game_keno", "game_slot" }

return Lobby
