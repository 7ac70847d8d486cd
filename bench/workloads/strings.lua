local count, total = 0, 0
for r = 0, 5999 do
  local s = ""
  for i = 0, 199 do
    s = s .. string.char(97 + (i + r) % 26)
  end
  local t = string.sub(s, 1, 100)
  if t < s then count = count + 1 end
  total = total + #s
end
print(string.format("strings %d %d", count, total))
