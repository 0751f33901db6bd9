Broken = {}
function Broken.Start()
    Tovela.LuaTimer.AddDelay(0, function() local t = nil; return t.field end)
end
