-- The demo's Plinko game: an 8-line board built from the game bundle's template by its
-- PlinkoCreator, and five balls dropped with outcomes as the game server would send them (the
-- slot each must land in, and whether it passes the bonus peg). The board's launcher turns each
-- outcome into a path; the script only watches: it lights the bonus peg when a ball meets it,
-- counts the pegs each ball touches and reads the slot from where the ball leaves the board.
--
-- Paths draw from the engine's seedable random source, seeded here, so every run drops the same
-- balls along the same paths. Plinko.Play(done) runs it and calls `done` at the end; any failure
-- raises a Lua error.
local Plinko = {}

local RM = Tovela.ResourcesManager.Instance
local GAME = "game_plinko"
local REQUESTER = "game_plinko"
local SEED = 20261224
-- Milliseconds between two drops: several balls are on the board at once.
local DROP_INTERVAL = 350

-- What the server answered for five rounds.
local OUTCOMES = {
    { slot = 3, bonus = true },
    { slot = 6, bonus = false },
    { slot = 1, bonus = false },
    { slot = 5, bonus = true },
    { slot = 4, bonus = false },
}

local function say(text)
    print("[Plinko] " .. text)
end

local function fail(text)
    error("Game_Plinko: " .. text, 0)
end

-- The slot below the board that a ball leaving it at x (board coordinates) falls into: the
-- last line's pegs are 2 x gapWidth apart, so the slots are too, from -lines x gapWidth.
local function slotAt(creator, x)
    return math.floor((x + creator.LineCount * creator.gapWidth) / (2 * creator.gapWidth) + 0.5)
end

local function ballById(launcher, id)
    for _, ball in ipairs(launcher.balls) do
        if ball.ballId == id then return ball end
    end
    fail("no ball has id " .. id)
end

function Plinko.Play(done)
    Engine.Random.InitState(SEED)
    local template = RM:GetSceneObject(GAME, "board", REQUESTER)
    if template == nil then fail(GAME .. "/board is missing") end
    local board = Engine.Object.Instantiate(template)
    local creator = board:GetComponent("PlinkoCreator")
    creator:Create()
    creator.specailNode:ShowNormal()
    local launcher = creator.ballCreator
    say(string.format("board built: %d lines, %d pegs, top peg %s, bonus peg %s", creator.LineCount,
        creator.ItemParent.childCount, creator:GetFirstNode().name, creator.special.name))

    local asked, touched, bonus, landed = {}, {}, {}, {}
    local function touch(id)
        touched[id] = touched[id] + 1
    end
    local function touchBonus(id)
        touch(id)
        bonus[id] = true
        creator.specailNode:ShowSpecial()
        say(string.format("ball %d touched the bonus peg", id))
    end
    local function arrive(id)
        local ball = ballById(launcher, id)
        local slot = slotAt(creator, ball.transform.localPosition.x)
        landed[#landed + 1] = slot
        say(string.format("ball %d landed in slot %d (asked %d) after %d pegs%s", id, slot, asked[id].slot, touched[id],
            bonus[id] and ", through the bonus peg" or ""))
        if #landed < #OUTCOMES then return end
        local through = 0
        for _ in pairs(bonus) do through = through + 1 end
        say(string.format("all %d balls landed: slots %s, %d through the bonus peg, %d balls in the pool", #landed,
            table.concat(landed, " "), through, #launcher.balls))
        Engine.Object.Destroy(board)
        RM:ReleaseRequester(REQUESTER)
        done()
    end

    for i, outcome in ipairs(OUTCOMES) do
        Tovela.LuaTimer.AddDelay((i - 1) * DROP_INTERVAL, function()
            local id = launcher:RunBall(creator.LineCount, creator, false, outcome.slot, outcome.bonus, touch, touchBonus,
                arrive)
            if id == 0 then fail("the launcher refused ball " .. i) end
            asked[id], touched[id] = outcome, 0
            say(string.format("ball %d dropped for slot %d%s", id, outcome.slot,
                outcome.bonus and " through the bonus peg" or ""))
            -- Three balls on the board, the first far down it.
            if i == 3 then
                Engine.ScreenCapture.CaptureScreenshot("shots/plinko.png")
                say("screenshot shots/plinko.png")
            end
        end)
    end
end

return Plinko
