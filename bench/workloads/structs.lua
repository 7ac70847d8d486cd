local n = 1000
local ps = {}
for i = 0, n - 1 do
  ps[i] = {x = i, y = 2 * i, vx = i % 7 - 3, vy = i % 5 - 2}
end
for step = 1, 2000 do
  for i = 0, n - 1 do
    local p = ps[i]
    p.x = p.x + p.vx
    p.y = p.y + p.vy
    if p.x < 0 or p.x > 10000 then p.vx = -p.vx end
    if p.y < 0 or p.y > 10000 then p.vy = -p.vy end
  end
end
local sx, sy = 0, 0
for i = 0, n - 1 do sx = sx + ps[i].x; sy = sy + ps[i].y end
print(string.format("structs %d %d", sx, sy))
