-- A development-mode script that touches the script API across subsystems, then quits.
local json = require('rapidjson')
local helper = require('lib.helper')

local Main = {}

function Main.Start(param)
    local go = Engine.GameObject.Create('dev')
    go.transform.localPosition = Engine.Vector3(1, 2, 3) * 2
    local buf = Tovela.ByteBuffer()
    buf:WriteInt(7)
    buf:WriteString('hi')
    local text = json.encode({pos = go.transform.localPosition.y, len = #buf:ToBytes(), param = param,
                              twice = helper.twice(21)}, {sort_keys = true})
    Engine.Debug.Log('dev: ' .. text)
    local frames = 0
    Tovela.LuaManager.Instance:StartTask(function()
        coroutine.yield(Engine.WaitForSeconds(0.05))
        frames = Engine.Time.frameCount
        Tovela.LuaTimer.AddDelay(40, function()
            Engine.Debug.Log('dev: timer after task at frame ' .. frames)
            Engine.Application.Quit(0)
        end)
    end)
end

return Main
