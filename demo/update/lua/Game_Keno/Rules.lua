-- Keno rules of the demo game: the player picks spots, the house draws numbers, the pay table
-- (a text asset of the game's own bundle) pays by the number of hits.
local rapidjson = require("rapidjson")

local Rules = {}

local RM = Tovela.ResourcesManager.Instance
local REQUESTER = "game_keno"

function Rules.LoadPayTable()
    local asset = RM:GetText("game_keno/main", "paytable", REQUESTER)
    if asset == nil then
        error("game_keno: the pay table is missing from the game bundle game_keno/main")
    end
    Rules.payTable = rapidjson.decode(asset.text)
    return Rules.payTable
end

-- The number of hits and the pay of one round.
function Rules.Play(picks, drawn)
    local drawnSet = {}
    for _, n in ipairs(drawn) do drawnSet[n] = true end
    local hits = 0
    for _, n in ipairs(picks) do
        if drawnSet[n] then hits = hits + 1 end
    end
    local pay = Rules.payTable.pays[tostring(hits)] or 0
    return hits, pay
end

function Rules.Release()
    RM:ReleaseRequester(REQUESTER)
end

return Rules
