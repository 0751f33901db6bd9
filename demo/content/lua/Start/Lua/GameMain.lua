-- The demo's main module. The host calls GameMain.Start once the content is current; it walks
-- what a lobby does at start: read its own assets, ask a web service, download a game on demand,
-- run the game's scripts and timers, and leave.
--
-- Any failure raises a Lua error: the player reports it and ends the run with a non-zero code.
local rapidjson = require("rapidjson")
local Lobby = require("Start.Lua.Lobby")

GameMain = {}

local Update = Tovela.UpdateManager.Instance
local RM = Tovela.ResourcesManager.Instance
local Sound = Tovela.SoundPlayerManager.Instance
local REQUESTER = "GameMain"
local GAME = "game_keno"
-- The keno game's bundles: its pieces and pay table, the draw's ball pictures, its sounds.
local KENO = "game_keno/main"

local function say(text)
    print("[GameMain] " .. text)
end

local function fail(text)
    error("GameMain: " .. text, 0)
end

-- A picture of the screen as this frame ends, for the demo's album: below the writable
-- directory, where a script may write (docs/rendering.md).
local function shot(name)
    local path = "shots/" .. name .. ".png"
    Engine.ScreenCapture.CaptureScreenshot(path)
    say("screenshot " .. path)
end

-- Steps run one after another; each calls `done` when its callbacks are done.
local steps = {}
local function run(i)
    if steps[i] then steps[i](function() run(i + 1) end) end
end

-- 1. The lobby bundle: a text asset and a picture; the lobby's music starts (it streams from
-- its own bundle and loops on the sound player's music source until the app quits).
steps[#steps + 1] = function(done)
    say(Lobby.greeting)
    Sound:PlayMusic("lobby/music", "lobby_music")
    local music = Sound.bgAudioSource
    if not music.isPlaying then fail("the lobby music does not play") end
    say(string.format("lobby music: %s playing (%.1f s, looping)", music.clip.name, music.clip.length))
    RM:GetTextSync("lobby/main", "welcome", function(asset, name)
        if asset == nil then fail("lobby/main/" .. name .. " is missing") end
        say("lobby text: " .. asset.text:gsub("%s+$", ""))
        RM:GetRawImageSync("lobby/main", "banner.png", function(texture, picture)
            if texture == nil then fail("lobby/main/" .. picture .. " is missing") end
            say("lobby picture: " .. picture .. " loaded")
            done()
        end, REQUESTER)
    end, REQUESTER)
end

-- 2. A web request to the update server: the versions it offers per channel.
steps[#steps + 1] = function(done)
    local url = Update:GetRemotePlatformPath() .. "/version.txt"
    Tovela.HttpTool.Instance:HttpGet(url, function(_, text)
        local list = rapidjson.decode(text)
        for _, entry in ipairs(list) do
            say(string.format("server offers content %s to channel %d", entry.version, entry.channel))
        end
        done()
    end, function(_, err)
        fail("GET " .. url .. " failed: " .. tostring(err))
    end)
end

local function lobbyHasGame(game)
    for _, name in ipairs(Lobby.games) do
        if name == (game or GAME) then return true end
    end
    return false
end

-- A game downloaded on demand.
local function download(game, done)
    if not lobbyHasGame(game) then
        say("this content has no " .. game .. " to download")
        done()
        return
    end
    -- The check's callback stays with the game: it answers again after each download.
    local answered = false
    Update:StartCheckOneGameUpdate(game, function(name, bytes)
        if answered then return end
        answered = true
        if bytes == 0 then
            say(name .. " is installed and current")
            done()
            return
        end
        say(string.format("%s needs %d bytes: downloading", name, bytes))
        local shown = -1
        Update:StartDownLoadGame(name, function(_, got, total)
            local percent = total > 0 and math.floor(got * 100 / total) or 100
            if percent >= shown + 25 or (percent == 100 and shown < 100) then
                shown = percent
                say(string.format("%s %3d%% (%d/%d bytes)", name, percent, got, total))
            end
        end, function(_, success)
            if not success then fail(name .. " download failed") end
            say(name .. " downloaded")
            done()
        end)
    end)
end

-- The lobby's lucky wheel (content 1.0.1 brings it): it spins up, comes to rest at the prize
-- the server picked and calls back once. Segment i of the picture lies i x 45 degrees
-- anticlockwise from the pointer at the top, so the wheel turns clockwise by that angle.
steps[#steps + 1] = function(done)
    local wheelSetup = Lobby.wheel
    if wheelSetup == nil then
        done()
        return
    end
    local piece = Engine.Object.Instantiate(RM:GetSceneObject(wheelSetup.bundle, "wheel", REQUESTER))
    local wheel = piece:GetComponent("LuckyWheel")
    wheel:Init(720, 30, 0.5, 1.5)
    local prize = wheelSetup.prizes[wheelSetup.pick + 1]
    local angle = wheelSetup.pick * 360 / #wheelSetup.prizes
    say(string.format("lucky wheel: spinning to %d degrees for %s", angle, prize))
    Tovela.LuaTimer.AddDelay(600, function() shot("lobby") end)
    wheel:SwitchStart(angle, function()
        local rest = -wheel:GetCurClockwiseAngle()
        local segment = math.floor(rest / (360 / #wheelSetup.prizes) + 0.5) % #wheelSetup.prizes
        piece.transform:Find("Prize").gameObject:GetComponent("RichLabel").text = wheelSetup.prizes[segment + 1]
        say(string.format("lucky wheel: at rest %.1f degrees clockwise, state %d: prize %s", rest, wheel._state,
            wheelSetup.prizes[segment + 1]))
        shot("wheel")
        -- The prize shows a moment before the lobby moves on.
        Tovela.LuaTimer.AddDelay(500, function()
            Engine.Object.Destroy(piece)
            done()
        end)
    end)
end

-- 3. The keno game, downloaded on demand.
steps[#steps + 1] = function(done)
    download(GAME, done)
end

-- The win of a round, shown by the game's animated piece "Win" (docs/animation.md walks
-- through its files): the animator's trigger pops the piece in and lets the sparks fly, the
-- skeletal ball spins once and then bounces.
local function celebrate(done)
    local piece = Engine.Object.Instantiate(RM:GetSceneObject(KENO, "Win", GAME))
    local animator = piece:GetComponent("Animator")
    local ball = piece.transform:Find("Ball").gameObject:GetComponent("SkeletonView")
    local spin = ball:SetAnimation(0, "spin", false)
    spin.onComplete = function(track) say("keno win: the ball's " .. track.animationName .. " is done") end
    ball:AddAnimation(0, "bounce", true, 0)
    animator:SetTrigger("win")
    Tovela.LuaTimer.AddDelay(500, function()
        local sparks = piece.transform:Find("Sparkle").gameObject:GetComponent("ParticleSystem")
        say(string.format("keno win: %d sparks in the air", sparks.particleCount))
        Tovela.LuaTimer.AddDelay(500, function()
            local shown = animator:GetCurrentAnimatorStateInfo(0):IsName("show")
            say(string.format("keno win: piece %s, ball %s", shown and "shown" or "hidden", ball:GetCurrent(0).animationName))
            Engine.Object.Destroy(piece)
            done()
        end)
    end)
end

-- The draw of the round's numbers: the game's BallController releases one ball per number,
-- 0.3 s apart, each with the sound "ballout" of "game_keno/music"; each ball travels to its slot
-- in the row and calls back. The pool's sources are watched every frame to count the sounds.
local function draw(numbers, done)
    local piece = Engine.Object.Instantiate(RM:GetSceneObject(KENO, "Draw", GAME))
    local keno = piece:GetComponent("BallController")
    say(string.format("keno draw: %d ball pictures", #keno.sprites))
    local heard, sounds, watching = {}, 0, true
    Tovela.LuaTimer.Add(0, 10, function()
        for i, source in ipairs(Sound.gameSourceList) do
            local now = source.isPlaying and source.clip ~= nil and source.clip.name == "ballout"
            local at = now and source.time or 0
            local last = heard[i]
            if now and (last == nil or not last.playing or at < last.time) then sounds = sounds + 1 end
            heard[i] = { playing = now, time = at }
        end
        return watching
    end)
    local arrived = {}
    local pictures = {}
    for i = 1, #numbers do pictures[i] = (i - 1) % #keno.sprites end
    keno:RunALottery(numbers, function(number)
        arrived[#arrived + 1] = number
        local at = "?"
        for i = 0, keno.ballParent.childCount - 1 do
            local ball = keno.ballParent:GetChild(i)
            if ball.gameObject:GetComponent("BallMovement")._num == number then
                at = string.format("%s at x=%d", ball.name, math.floor(ball.localPosition.x + 0.5))
            end
        end
        say(string.format("keno ball %d in its slot: %s", number, at))
        if #arrived == math.ceil(#numbers / 2) then shot("keno") end
        if #arrived < #numbers then return end
        watching = false
        say(string.format("keno draw: %d balls in their slots, %d \"ballout\" sounds", #arrived, sounds))
        Engine.Object.Destroy(piece)
        RM:ReleaseRequester("UIKeno")
        done()
    end, false, pictures)
end

-- 4. The game's own scripts and assets.
steps[#steps + 1] = function(done)
    if not lobbyHasGame() then
        done()
        return
    end
    RM:LoadLuaModule("Game_Keno")
    local Rules = require("Game_Keno.Rules")
    Rules.LoadPayTable()
    local picks, drawn = { 3, 17, 42, 61 }, { 5, 17, 23, 42, 61, 70 }
    local hits, pay = Rules.Play(picks, drawn)
    say(string.format("keno round: %d hits, pays %d", hits, pay))
    draw(drawn, function()
        RM:GetRawImageSync(KENO, "ball", function(texture, picture)
            if texture == nil then fail(KENO .. "/" .. picture .. " is missing") end
            say("keno picture: " .. picture .. " loaded")
            celebrate(function()
                Rules.Release()
                done()
            end)
        end, GAME)
    end)
end

-- 5. Further games, each downloaded on demand and then played by its own module's Play(done):
-- its Lua bundle is opened and the module required. One line per game.
local GAMES = {
    { name = "game_slot", lua = "Game_Slot", module = "Game_Slot.Main" },
    { name = "game_plinko", lua = "Game_Plinko", module = "Game_Plinko.Main" },
}
for _, game in ipairs(GAMES) do
    steps[#steps + 1] = function(done)
        download(game.name, done)
    end
    steps[#steps + 1] = function(done)
        if not lobbyHasGame(game.name) then
            done()
            return
        end
        RM:LoadLuaModule(game.lua)
        say("playing " .. game.name)
        require(game.module).Play(function()
            say(game.name .. " played")
            done()
        end)
    end
end

-- 6. Timers: a repeating one three times, each tick with the lobby's click sound (the bundle
-- of the buttons' click sound), then a one-shot that quits.
steps[#steps + 1] = function(done)
    local count = 0
    Tovela.LuaTimer.Add(0, 500, function()
        count = count + 1
        Sound:PlayGameSound("lobby/uiclicksound", "click")
        say("timer tick " .. count .. ": click")
        if count < 3 then return true end
        -- A moment more of the lobby music before leaving, for whoever listens to the run.
        Tovela.LuaTimer.AddDelay(1500, function() done() end)
        return false
    end)
end

steps[#steps + 1] = function()
    RM:ReleaseRequester(REQUESTER)
    say("all done, quitting")
    Update:QuitApp()
end

-- The launcher leaves its loading screen up when it hands over to the scripts; the lobby is
-- what shows from here on, so it closes the screen (the launcher's restart shows it again).
local function closeLoadingScreen()
    local launcher = Engine.GameObject.Find("GameLaunch")
    local launch = launcher and launcher:GetComponent("GameLaunch")
    local loading = launch and launch.uiLoading
    if loading == nil then fail("the launcher has no loading screen to close") end
    loading.gameObject:SetActive(false)
    say("loading screen closed")
end

function GameMain.Start(updateMode)
    say("Start: update mode = " .. updateMode)
    closeLoadingScreen()
    run(1)
end

function GameMain.OnApplicationQuit()
    say("OnApplicationQuit")
end

function GameMain.OnApplicationFocus(focused)
end

function GameMain.OnReceivedMessage(message)
    say("message: " .. message)
end
