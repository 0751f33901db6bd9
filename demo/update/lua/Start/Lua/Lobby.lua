-- The lobby's greeting and its list of games. Content version 2 brings keno, downloaded on
-- demand: it is not part of the launch-time update.
local Lobby = {}

Lobby.greeting = "Lobby of content 1.0.1"
Lobby.games = { "game_keno" }

return Lobby
