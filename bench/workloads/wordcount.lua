local tally, names = {}, {}
local total = 0
for line in io.lines("words.txt") do
  for w in string.gmatch(line, "%S+") do
    local c = tally[w]
    if c then
      tally[w] = c + 1
    else
      tally[w] = 1
      names[#names + 1] = w
    end
    total = total + 1
  end
end
local most, top = 0, nil
for i = 1, #names do
  local c = tally[names[i]]
  if c > most then most, top = c, names[i] end
end
print(string.format("wordcount %d %d %s %d %s %s", total, #names, top, most, names[1], names[#names]))
