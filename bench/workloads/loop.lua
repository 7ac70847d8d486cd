local s, i = 0, 0
while i < 4000000 do
  s = (s + i) & 0xFFFFFF
  i = i + 1
end
print(string.format("loop %d", s))
