local seed = 12345
local a = {}
for i = 1, 200000 do
  seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
  a[i] = seed % 1000000
end
table.sort(a, function(x, y) return x - y < 0 end)
local s = 0
for i = 1, #a, 1000 do s = s + a[i] end
print(string.format("qsort %d %d", a[1], s))
