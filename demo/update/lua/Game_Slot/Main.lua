-- The demo's slot game: a 5 x 3 board built from the game bundle's template by its
-- SlotCommonCreator, one spin whose result the script decides, the winning line shown with a
-- skeletal overlay on each winning symbol, and the win label flown to the balance.
--
-- The spin follows the creator's timing table: every symbol drops out of its reel
-- (disappearTimeLength, eased by disappearCurve, reels reelDisappearTimeInterval apart and
-- symbols disappearSymbolTimeInterval apart), takes its new picture and falls back in from
-- above (showTimeLength, eased by showCurve, reels reelTimeInterval apart, symbols
-- showSymbolTimeInterval apart); the pay table shows reelStopWaitShowPaytable seconds after the
-- last reel stops.
--
-- Slot.Play(done) runs it and calls `done` at the end; any failure raises a Lua error.
local Slot = {}

local RM = Tovela.ResourcesManager.Instance
local GAME = "game_slot"
local REQUESTER = "game_slot"
local BET = 10
local START_BALANCE = 1000

-- The result of the spin, reel by reel from the bottom cell up, and what three or more of a
-- symbol on the middle row pay per coin bet.
local RESULT = {
    { "bar", "seven", "cherry" },
    { "bell", "seven", "bar" },
    { "cherry", "seven", "wild" },
    { "wild", "bell", "cherry" },
    { "bar", "cherry", "bell" },
}
local PAYS = { seven = 5, bell = 3, bar = 2, cherry = 1 }

local function say(text)
    print("[Slot] " .. text)
end

local function fail(text)
    error("Game_Slot: " .. text, 0)
end

-- A function that calls `done` on its n-th call.
local function join(n, done)
    local left = n
    return function()
        left = left - 1
        if left == 0 then done() end
    end
end

local function round(x)
    return math.floor(x + 0.5)
end

local function asset(kind, name)
    local found = kind == "sprite" and RM:GetSprite(GAME, name, REQUESTER) or RM:GetSceneObject(GAME, name, REQUESTER)
    if found == nil then fail(GAME .. "/" .. name .. " is missing") end
    return found
end

-- The board: its creator builds the grid.
local function build(game)
    game.board = Engine.Object.Instantiate(asset("template", "board"))
    game.creator = game.board:GetComponent("SlotCommonCreator")
    game.creator:Create()
    local reels = game.board.transform:Find("Reels")
    game.reels = {}
    for i = 0, reels.childCount - 1 do
        game.reels[#game.reels + 1] = reels:GetChild(i).gameObject:GetComponent("CommonSlotSymbolList")
    end
    game.cellHeight = game.reels[1]:GetItem(0).transform.sizeDelta.y
    say(string.format("board built: %d reels x %d symbols, reel width %d, symbol height %d", #game.reels,
        game.reels[1]:GetLength(), round(game.reels[2].transform.localPosition.x), round(game.cellHeight)))
end

-- One reel: the symbols drop out, take their pictures from the result and fall back in.
local function spinReel(game, i, symbols, stopped)
    local c = game.creator
    local reel = game.reels[i]
    local n = reel:GetLength()
    local h = game.cellHeight
    local landed = join(n, function()
        local names = {}
        for j = 0, n - 1 do names[#names + 1] = reel:GetItem(j).name .. "=" .. symbols[j + 1] end
        say(reel.name .. " stopped: " .. table.concat(names, " "))
        stopped()
    end)
    for j = 0, n - 1 do
        local cell = reel:GetItem(j)
        local t = cell.transform
        local out = (i - 1) * c.reelDisappearTimeInterval + j * c.disappearSymbolTimeInterval
        t:DOLocalMoveY(-h * n, c.disappearTimeLength):SetEase(c.disappearCurve):SetDelay(out):OnComplete(function()
            cell:GetImage("icon").sprite = asset("sprite", symbols[j + 1])
            t.localPosition = Engine.Vector3(0, h * (j + n), 0)
            local back = (i - 1) * c.reelTimeInterval + j * c.showSymbolTimeInterval
            t:DOLocalMoveY(h * j, c.showTimeLength):SetEase(c.showCurve):SetDelay(back):OnComplete(landed)
        end)
    end
end

local function spin(game, done)
    game.balance = START_BALANCE - BET
    game.balanceLabel.text = tostring(game.balance)
    say(string.format("spin: bet %d, balance %d", BET, game.balance))
    local all = join(#game.reels, function()
        say(string.format("all reels stopped; the pay table shows in %.1f s", game.creator.reelStopWaitShowPaytable))
        Engine.ScreenCapture.CaptureScreenshot("shots/slot.png")
        say("screenshot shots/slot.png")
        Engine.TweenVirtual.DelayedCall(game.creator.reelStopWaitShowPaytable, done)
    end)
    for i, reel in ipairs(game.reels) do spinReel(game, i, RESULT[i], all) end
end

-- The middle row pays when its first three or more symbols are alike.
local function evaluate(game)
    local first = RESULT[1][2]
    local count = 1
    while count < #RESULT and RESULT[count + 1][2] == first do count = count + 1 end
    if count < 3 or not PAYS[first] then return nil end
    game.win = { symbol = first, count = count, pays = PAYS[first] * BET * (count - 2) }
    say(string.format("win: %d x %s on the middle row pays %d", count, first, game.win.pays))
    return game.win
end

-- A skeletal overlay on each winning symbol, under its "rig" part, playing "win" on track 1.
local function showOverlays(game)
    local fx = asset("template", "win_fx")
    for i = 1, game.win.count do
        local cell = game.reels[i]:GetItem(1)
        local overlay = Engine.Object.Instantiate(fx, cell:GetTransform("rig"))
        local util = overlay:GetComponent("SkelecionGraphicUtil")
        util:SetTimes("x" .. PAYS[game.win.symbol])
        util:PlayRigAnimation("win")
        local playing = util.skelecionGraphic:GetCurrent(1)
        say(string.format("overlay on %s/%s plays %s (track 1, looping %s)", game.reels[i].name, cell.name,
            playing.animationName, tostring(playing.loop)))
    end
end

-- The win label rises from the middle winning symbol and flies to the balance.
local function flyWin(game, done)
    local label = game.board.transform:Find("WinLabel")
    local balance = game.board.transform:Find("Balance")
    local from = game.reels[math.ceil(game.win.count / 2)]:GetItem(1).transform.position
    label.gameObject:SetActive(true)
    label.gameObject:GetComponent("RichLabel").text = "+" .. game.win.pays
    local tool = label.gameObject:GetComponent("FlyTool")
    tool:FlyPos(from, balance.position, 0.6, function()
        game.balance = game.balance + game.win.pays
        game.balanceLabel.text = tostring(game.balance)
        local at = label.localPosition
        say(string.format("win label landed on the balance at (%d, %d): balance %s", round(at.x), round(at.y),
            game.balanceLabel.text))
        label.gameObject:SetActive(false)
        done()
    end)
end

local function report(game)
    for _, reel in ipairs(game.reels) do
        local ys = {}
        for j = 0, reel:GetLength() - 1 do ys[#ys + 1] = tostring(round(reel:GetItem(j).transform.localPosition.y)) end
        say(string.format("%s at x=%d: symbols at y=%s", reel.name, round(reel.transform.localPosition.x),
            table.concat(ys, ",")))
    end
end

function Slot.Play(done)
    local game = {}
    build(game)
    game.balanceLabel = game.board.transform:Find("Balance").gameObject:GetComponent("RichLabel")
    spin(game, function()
        if not evaluate(game) then
            say("no win")
            report(game)
            done()
            return
        end
        showOverlays(game)
        flyWin(game, function()
            report(game)
            Engine.Object.Destroy(game.board)
            RM:ReleaseRequester(REQUESTER)
            say("done")
            done()
        end)
    end)
end

return Slot
