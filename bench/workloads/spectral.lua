local function A(i, j)
  return 1.0 / ((i + j) * (i + j + 1) / 2 + i + 1)
end
local function mulAv(n, v, out)
  for i = 0, n - 1 do
    local s = 0.0
    for j = 0, n - 1 do s = s + A(i, j) * v[j] end
    out[i] = s
  end
end
local function mulAtv(n, v, out)
  for i = 0, n - 1 do
    local s = 0.0
    for j = 0, n - 1 do s = s + A(j, i) * v[j] end
    out[i] = s
  end
end
local function mulAtAv(n, v, out, tmp) mulAv(n, v, tmp); mulAtv(n, tmp, out) end
local n = 250
local u, v, tmp = {}, {}, {}
for i = 0, n - 1 do u[i] = 1.0; v[i] = 0.0; tmp[i] = 0.0 end
for i = 1, 10 do mulAtAv(n, u, v, tmp); mulAtAv(n, v, u, tmp) end
local vBv, vv = 0.0, 0.0
for i = 0, n - 1 do vBv = vBv + u[i] * v[i]; vv = vv + v[i] * v[i] end
print(string.format("spectral %.9f", math.sqrt(vBv / vv)))
