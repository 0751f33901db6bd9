-- The lobby's greeting and its list of games. Content version 1 has no game yet.
local Lobby = {}

Lobby.greeting = "Lobby of content 1.0.0"
Lobby.games = {}

return Lobby
