local n = 1000000
local a = {}
for i = 0, n - 1 do a[i] = i * 3 % 1000 end
local s = 0
for i = 0, n - 1 do s = s + a[i] end
local m = {}
for i = 0, 499 do
  local row = {}
  m[i] = row
  for j = 0, 499 do row[j] = i + j end
end
local t = 0
for i = 0, 499 do
  for j = 0, 499 do t = t + m[i][j] end
end
print(string.format("arrays %d %d", s, t))
