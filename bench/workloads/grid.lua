local n = 600
local g = {}
for i = 0, n - 1 do
  local row = {}
  g[i] = row
  for j = 0, n - 1 do row[j] = (i * 7 + j * 3) % 11 end
end
local s = 0
for k = 1, 3 do
  for i = 1, n - 1 do
    for j = 1, n - 1 do
      s = (s + g[i][j] * g[i - 1][j - 1] + g[n - i][j]) % 1000003
    end
  end
end
local m = 500
local p = {}
for i = 0, m - 1 do p[i] = {x = i * 0.5, dx = (i % 7) * 0.25 - 0.75} end
for step = 1, 400 do
  for i = 0, m - 1 do
    p[i].x = p[i].x + p[i].dx
    if p[i].x < 0.0 or p[i].x > 250.0 then p[i].dx = -p[i].dx end
  end
end
local sx = 0.0
for i = 0, m - 1 do sx = sx + p[i].x end
print(string.format("grid %d %.4f", s, sx))
