local n = 1500000
local flags = {}
for k = 0, n do flags[k] = 1 end
flags[0] = 0; flags[1] = 0
local i = 2
while i * i <= n do
  if flags[i] == 1 then
    local j = i * i
    while j <= n do flags[j] = 0; j = j + i end
  end
  i = i + 1
end
local count = 0
for k = 0, n do count = count + flags[k] end
print(string.format("sieve %d", count))
