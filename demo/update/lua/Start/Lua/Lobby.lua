-- The lobby's greeting, its list of games and its lucky wheel. Content version 2 brings keno, a
-- slot game and Plinko, downloaded on demand: they are not part of the launch-time update. The
-- wheel's bundle is lobby content and comes with the update.
local Lobby = {}

Lobby.greeting = "Lobby of content 1.0.1"
Lobby.games = { "game_keno", "game_slot", "game_plinko" }

-- The wheel's prizes by segment, segment i drawn i x 45 degrees anticlockwise from the top, and
-- the segment the server picked for this player.
Lobby.wheel = {
    bundle = "lobby/wheel",
    prizes = { "100 coins", "free spin", "250 coins", "500 coins", "50 coins", "1000 coins", "2 free spins", "jackpot" },
    pick = 3,
}

return Lobby
